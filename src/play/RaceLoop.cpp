/*
 * Fades a road strip up to alpha 0.8 and drops it to 0.1 when the fade ends. FirtsRaceHide times
 * the first fade and sets timeHide for the recycled ones, so it must follow Start and a nonzero
 * speedMove.
 */
#include "play/RaceLoop.h"

#include "platform/core/GameObject.h"
#include "platform/core/Tween.h"
#include "play/PlayerController.h"

using namespace zuv;

void RaceLoop::Start() {
    SR = GetComponent<SpriteRenderer>();
    oldPos = transform().position();
    aOldColor = SR ? SR->color.a : 0.0f;
}

void RaceLoop::GetPosTarget(Transform* PosSpawn) {
    PosTarget = PosSpawn;
}

void RaceLoop::FirtsRaceHide() {
    timeHide = 10000.0f / PlayerController::speedMove;
    // At y 2000 and speed 1000 the fade lasts 2 x 0.95 = 1.9 s.
    FadeUp(oldPos.y / PlayerController::speedMove * 9.5f / 10.0f);
}

void RaceLoop::OnTriggerEnter(GameObject* other) {
    (void)other;  // any body recycles the segment
    if (!PosTarget) return;
    Vector3 local = transform().localPosition();
    transform().SetLocalPosition({transform().position().x, PosTarget->position().y, local.z});
    FadeUp(timeHide * 9.5f / 10.0f);
}

void RaceLoop::FadeUp(float duration) {
    if (!SR) return;
    Tween::Fade(*SR, 0.8f, duration).OnComplete([this] { SR->color = Color{1, 1, 1, 0.1f}; });
}

void RaceLoop::ResetRace() {
    if (!SR) return;
    // Killed first, or a running fade would overwrite the restored alpha.
    Tween::Kill(SR, true);
    transform().SetPosition(oldPos);
    Tween::Fade(*SR, aOldColor, 0);
}

void RaceLoop::RacePause() {
    Tween::Pause(SR);
}

void RaceLoop::RacePlay() {
    Tween::Play(SR);
}
