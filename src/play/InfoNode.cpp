/*
 * Runs one tile: its sway, its slides, its reaction to a strike and its return to the starting
 * state. Start records the values that RestartNote later puts back. A strike goes through
 * ShakeDown twice: the first call moves NodeOn out and has the end of that tween call it again,
 * the second moves NodeOn back and schedules ShakeDone to hide the tile. Because tweens and
 * delayed calls carry this sequence, RestartNote stops them before it restores anything.
 */
#include "play/InfoNode.h"

#include <cmath>  // std::sin for the sway

#include "audio/SFX.h"
#include "gameplay/GAMEPLAY.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "play/PlayReach.h"
#include "play/PlayerController.h"

using namespace zuv;

void InfoNode::Start() {
    tranF = &transform();
    startMove = isMove;
    if (NodeShake) {
        // The flash ends at alpha 0 and scale 1.5, so its original look has to be remembered for
        // the next run.
        startShakeAlpha = NodeShake->GetAlpha();
        startShakeScale = NodeShake->transform().localScale();
    }
    if (NodeOn) startOnZ = NodeOn->position().z;
}

void InfoNode::Update() {
    if (!isMove) return;
    Transform& t = tranF ? *tranF : transform();
    Vector3 p = t.position();
    // All moving tiles share one phase: the sway depends only on the game time.
    float x =
        static_cast<float>(std::sin(Time::time() * PlayerController::speedMove / PlayReach::kSwayLength)) *
        PlayReach::kSwayAmplitude;
    // x is replaced, not added to, so a moving tile sways around world x = 0 by at most
    // kSwayAmplitude to either side.
    t.SetPosition({x, p.y, p.z});
}

void InfoNode::GetDataNote(bool move, float pos) {
    isMove = move;
    oldPos = pos;
}

void InfoNode::LoadDataStarLine(GameObject* starLine, ParticleSystem* parStarLine) {
    isPlusStar = true;
    StarLine = starLine;
    ParStarLine = parStarLine;
}

void InfoNode::SlideNote() {
    Tween::LocalMoveY(transform(), transform().localPosition().y - 2000, 0.25f);
}

void InfoNode::OldSlideNote() {
    Tween::Kill(&transform(), true);  // a slide under way finishes at its target first
    // Takes back the 2000 units of SlideNote: a tile at 300 slides to -1700 and returns to 300.
    // Without finishing the slide first, the sum would start from a point on the way.
    Tween::LocalMoveY(transform(), transform().localPosition().y + 2000, 0);
}

void InfoNode::OldNote() {
    Vector3 p = transform().localPosition();
    transform().SetLocalPosition({p.x, oldPos, p.z});
}

void InfoNode::ShakeDown() {
    // The state before the toggle: false on the press, true on the call made by the end of the
    // press tween.
    bool wasReleaseNext = isShakeDown;
    isShakeDown = !isShakeDown;
    if (!wasReleaseNext) {
        // The press: flash and particles only when no flash is showing yet.
        if (NodeShake && !NodeShake->gameObject()->activeSelf()) {
            if (ParHit) ParHit->Play();
            NodeShake->gameObject()->SetActive(true);
            Tween::Fade(*NodeShake, 0, 0.5f).SetEase(Ease::InCirc);
            Tween::Scale(NodeShake->transform(), {1.5f, 1.5f, 1.5f}, 0.5f);
        }
        Tween::MoveZ(*NodeOn, 50, 0.15f).OnComplete([this] { ShakeDown(); });
        CheckSharkStar();
    } else {
        Tween::MoveZ(*NodeOn, 0, 0.15f).OnComplete([this] {
            // The tile disappears about 0.15 + 0.15 + 0.5 = 0.8 seconds after the strike, by which
            // time the flash of 0.5 seconds is over.
            Invoke("ShakeDone", 0.5f, [this] { ShakeDone(); });
        });
    }
}

void InfoNode::ShakeDone() {
    if (NodeShake) NodeShake->gameObject()->SetActive(false);
    gameObject()->SetActive(false);
}

void InfoNode::CheckSharkStar() {
    // Only a tile that was given a star line through LoadDataStarLine goes further.
    if (!isPlusStar) return;
    if (ParStarLine) {
        ParStarLine->gameObject()->SetActive(true);
        ParStarLine->Play();
        Invoke("HideParStarLine", 2.0f, [this] { HideParStarLine(); });
        GAMEPLAY::instance->StarPlus();
        SFX::instance->Sound_StarLine();
    }
    // With particles, HideParStarLine shows the line again after 2 seconds; without them nothing
    // is scheduled and it stays hidden until RestarStars.
    if (StarLine) StarLine->SetActive(false);
}

void InfoNode::HideParStarLine() {
    if (ParStarLine) ParStarLine->gameObject()->SetActive(false);
    if (StarLine) StarLine->SetActive(true);
}

void InfoNode::RestarStars() {
    if (isPlusStar && StarLine) StarLine->SetActive(true);
}

void InfoNode::NoteContinues(Transform& Player, float zPosBall) {
    Vector3 p = transform().position();
    if (isMove) {
        isMove = false;  // a continued moving tile stays centred for the rest of this level load
        transform().SetPosition({0, p.y, p.z});
        // The ball takes the tile's x and y but keeps the z passed in, so it is lined up without
        // changing its height above the road.
        Player.SetPosition({0, p.y, zPosBall});
    } else {
        Player.SetPosition({p.x, p.y, zPosBall});
    }
}

void InfoNode::RestartNote() {
    Tween::Kill(&transform());  // a slide under way: OldNote places the tile instead
    // A ShakeDone still pending from the last run would hide the tile in the new one.
    CancelInvoke("ShakeDone");
    CancelInvoke("HideParStarLine");
    // A restart may fall between the two calls of a strike; clearing the flag makes the next
    // ShakeDown a press again.
    isShakeDown = false;
    isMove = startMove;
    if (NodeOn) {
        // Stopped before the position is set, or the tween would go on moving the top away from
        // it.
        Tween::Kill(NodeOn.get());
        Vector3 p = NodeOn->position();  // the strike moves the top along world z
        NodeOn->SetPosition({p.x, p.y, startOnZ});
    }
    if (NodeShake) {
        Tween::Kill(NodeShake.get());
        Tween::Kill(&NodeShake->transform());
        NodeShake->SetAlpha(startShakeAlpha);
        NodeShake->transform().SetLocalScale(startShakeScale);
        // ShakeDown flashes only while this object is inactive, so leaving it on would suppress
        // the next flash.
        NodeShake->gameObject()->SetActive(false);
    }
    if (ParStarLine) ParStarLine->gameObject()->SetActive(false);
    RestarStars();
}
