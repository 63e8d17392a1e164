/*
 * Runs the ball through a level, from the tap that starts it to the win or the miss. Forward
 * motion comes from FixedUpdate and sideways motion from the drag in Update, while the height
 * belongs to tweens: the end of the up half calls PlayerJump for the down half, whose end calls
 * CheckNotes, which tests the landing and starts the next jump. idNote, the tile aimed at, ties
 * these steps together and moves on only after a hit. isStartGame, isRunGame and isContinues
 * decide what a tap does and whether the ball moves. LoadData has to supply the tiles and a speed
 * other than zero before a run, since jump times divide by it.
 */
#include "play/PlayerController.h"

#include <cmath>  // std::fabs for the landing test

#include "audio/MUSIC.h"
#include "audio/SFX.h"
#include "gameplay/GAMEPLAY.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/io/Trace.h"
#include "play/InfoNode.h"
#include "play/RaceLoop.h"

using namespace zuv;

PlayerController* PlayerController::instance = nullptr;
float PlayerController::speedMove = 0;

void PlayerController::Awake() {
    if (!instance) instance = this;
}

PlayerController::~PlayerController() {
    // Only the registered object clears the pointer, so destroying a second controller leaves the
    // first one reachable.
    if (instance == this) instance = nullptr;
}

// Takes the resting place and size that Restart and Home put back. Height is negative z, so adding
// 300 sets the fall depth below the ground.
void PlayerController::Start() {
    posJumpDown = transform().position().z;
    posDownLose = posJumpDown + 300;
    oldPosBall = transform().position();
    oldScale = transform().localScale();
}

// [SECTION] Taking a level

void PlayerController::LoadRace(const std::vector<ObjectRef<RaceLoop>>& races) {
    lstRace = races;
}

// Both lists are indexed by the same tile number, so they must have equal length and order.
void PlayerController::LoadData(const std::vector<ObjectRef<Transform>>& notes,
                                const std::vector<ObjectRef<InfoNode>>& infos, float speedMoves) {
    lstNote = notes;
    lstInfoNode = infos;
    numNode = static_cast<int32_t>(lstNote.size());
    speedMove = speedMoves;
    idNote = 0;
    oldSpeed = speedMove;
    if (meshBall) meshBall->material = GAMEPLAY::instance->GetMatBall();
}

// [SECTION] Ticks

void PlayerController::FixedUpdate() {
    PlayMove();
}

// The tap check comes first, so the tap that starts or resumes a run also sets the drag anchor in
// the same frame.
void PlayerController::Update() {
    CheckStartGame();
    PlayDrag();
}

void PlayerController::PlayMove() {
    if (!isRunGame) return;
    angleBall += speedMove / 100.0f;
    Transform& t = transform();
    Vector3 p = t.position();
    Vector3 along = t.up();
    float forward = Vector3::Dot(p, along);
    if (forward != lastForward || moved == 0) {  // placed anew: start, continue, restart
        moveBase = forward;
        moved = 0;
    }
    moved += static_cast<double>(Time::deltaTime()) * speedMove;
    lastForward = static_cast<float>(moveBase + moved);
    // Only the part along the forward axis changes; the rest of the position is left as the drag
    // and the height tween set it.
    t.SetPosition(p + along * (lastForward - forward));
    // Read back from the transform because the stored position may round differently from the sum;
    // a mismatch would look like a new placement on the next tick and throw away the distance
    // summed so far.
    lastForward = Vector3::Dot(t.position(), along);
    if (SpherePlayer) SpherePlayer->SetEulerAngles({angleBall, 0, 90});
}

void PlayerController::CheckStartGame() {
    bool tap = Input::GetMouseButtonDown(0);
    if (isStartGame && tap && !isRunGame) {
        StartGame();
        RaceStart();
    }
    if (isContinues && tap) {
        // The tile the miss revealed goes back ahead: the repeated landing reveals it again.
        if (idNote + 5 < numNode) lstInfoNode[static_cast<size_t>(idNote + 5)]->OldSlideNote();
        MUSIC::instance->ContinuesMusic();
        GAMEPLAY::instance->HideTutorial();
        yJumpFrom = transform().position().y;
        PlayerJump();  // a jump of zero length onto the missed tile
        RacePlay();
        isStartGame = true;
        isRunGame = true;
        isContinues = false;
    }
}

float PlayerController::PointerWorldX() const {
    Vector2 p = Input::mousePosition();
    return Cam->ScreenToWorldPoint({p.x, p.y, speedDrag}).x;
}

void PlayerController::PlayDrag() {
    if (!isRunGame) return;
    Transform& t = transform();
    if (Input::GetMouseButtonDown(0)) {
        // The anchor is chosen so that the ball does not jump when touched. With the pointer at
        // 100 and the ball at 27, it is 100 - 27 / 1.35 = 80; moving the pointer to 110 puts the
        // ball at 30 x 1.35 = 40.5.
        posDown = PointerWorldX() - t.position().x / PlayReach::kDragGain;
        isDragNow = true;
    } else if (Input::GetMouseButton(0)) {
        posDrag = PointerWorldX() - posDown;
        if (isDragNow) {
            Vector3 p = t.position();
            t.SetPosition({posDrag * PlayReach::kDragGain, p.y, p.z});
        }
    } else if (Input::GetMouseButtonUp(0)) {
        isDragNow = false;
    }
}

// [SECTION] The run

void PlayerController::StartGame() {
    idNote = 0;
    // The run's clock: tile k's note time is this frame's time + (its y - this y) / speed.
    if (Trace::On()) Trace::Emit("start", {{"y", transform().position().y}, {"speed", speedMove}});
    lstInfoNode[0]->ShakeDown();
    GAMEPLAY::instance->HideTutorial();
    yJumpFrom = transform().position().y;
    PlayerJump();  // aims at tile 0 itself
    isRunGame = true;
    MUSIC::instance->PlayMusic();
}

void PlayerController::PlayerJump() {
    // Each call switches between the halves, so a new jump needs this flag false beforehand; a
    // landing leaves it so, and Restart and Home reset it.
    isJumpUp = !isJumpUp;
    if (isJumpUp) {
        // From the tile just landed on (or where the run started or resumed), not from the ball:
        // the jump starts at that tile's note, which the frame that saw the landing has already
        // overrun, and the tween engine carries that overrun into this jump.
        float dy = lstNote[static_cast<size_t>(idNote)]->position().y - yJumpFrom;
        // A gap of 500 gives an apex of -200; 1000 would give -400 and is held at -350, and 40
        // would give -16 and is raised to -22. At speed 1000 the gap of 500 takes 0.5 s, a quarter
        // second for each half.
        float apex = Mathf::Clamp(-dy / hesoChia, minJump, maxJump);
        timeJump = dy / speedMove;  // the ball comes down level with the tile
        Tween::MoveZ(transform(), apex, timeJump * 0.5f).SetEase(Ease::OutSine).OnComplete([this] {
            PlayerJump();
        });
    } else {
        Tween::MoveZ(transform(), posJumpDown, timeJump * 0.5f).SetEase(Ease::InQuad).OnComplete([this] {
            CheckNotes();
        });
    }
}

void PlayerController::CheckNotes() {
    int32_t k = idNote;
    // The tile five ahead is revealed before the landing is judged, so a miss reveals it too.
    // Landing on tile 0 brings in tile 5, the first one that starts hidden.
    if (k + 5 < numNode) {
        InfoNode* ahead = lstInfoNode[static_cast<size_t>(k + 5)].get();
        ahead->gameObject()->SetActive(true);
        ahead->SlideNote();
    }
    if (k >= numNode) {
        StartEffWin();
        return;
    }
    float dx = lstNote[static_cast<size_t>(k)]->position().x - transform().position().x;
    // The limit is exclusive: 119.9 to either side is a hit, 120 a miss.
    bool hit = std::fabs(dx) < static_cast<float>(distanceFalse);
    ReportLanding(k, hit, dx);
    if (!hit) {
        RacePause();
        MUSIC::instance->MusicPause();
        SFX::instance->Sound_Die();
        // A fall after a very short or long jump stays between 0.35 and 0.75 s. idNote is left on
        // the missed tile, which is where a continue resumes.
        float d = Mathf::Clamp(timeJump, 0.35f, 0.75f);
        Tween::MoveZ(transform(), posDownLose, d).OnComplete([] { GAMEPLAY::instance->ShowContinues(); });
        Tween::Scale(transform(), Vector3{0, 0, 0}, d);
        isStartGame = false;
        isRunGame = false;
        return;
    }
    if (k != 0) GAMEPLAY::instance->ScoreUp();
    lstInfoNode[static_cast<size_t>(k)]->ShakeDown();
    // Has to move on before PlayerJump, which reads idNote as its target; yJumpFrom still takes
    // the tile just struck.
    idNote = k + 1;
    yJumpFrom = lstNote[static_cast<size_t>(k)]->position().y;
    if (k + 1 < numNode)
        PlayerJump();
    else
        StartEffWin();
}

// Every landing as the test above decided it, hits and misses alike, even several in one frame.
void PlayerController::ReportLanding(int32_t k, bool hit, float dx) {
    if (!Trace::On()) return;
    Trace::Emit("landing", {{"i", k},
                            {"hit", hit},
                            {"dx", dx},
                            {"ball_y", transform().position().y},
                            {"tile_y", lstNote[static_cast<size_t>(k)]->position().y}});
}

// [SECTION] The win

void PlayerController::StartEffWin() {
    Log::Quiet("WIN");  // a moment for the trace and the tests, not for the console
    isStartGame = false;
    // Stops PlayMove, which would otherwise add its own forward steps to the win flight.
    isRunGame = false;
    Transform& t = transform();
    // The win effects hang on this 2 s tween. The height tween is set for 3 s, so EffectWinDoning
    // ends it early.
    Tween::LocalMoveY(t, t.localPosition().y + speedMove * 10.0f + 500.0f, 2.0f)
        .SetEase(easeEndMap)
        .OnComplete([this] { EffectWinDoning(); });
    Tween::LocalMoveZ(t, 100, 3.0f).SetEase(Ease::OutCirc);
    Tween::LocalMoveX(t, 0, 2.0f).SetEase(Ease::Linear);
    if (SpherePlayer) {
        SpherePlayer->SetLocalEulerAngles({0, 0, 90});
        Tween::LocalRotate(*SpherePlayer, {180, 0, 90}, Mathf::Clamp(200.0f / speedMove, 0.2f, 0.5f),
                           RotateMode::Fast)
            .SetEase(Ease::Linear)
            .SetLoops(-1, LoopType::Incremental);
    }
}

void PlayerController::EffectWinDoning() {
    if (SpherePlayer) Tween::Kill(SpherePlayer.get(), true);
    Tween::Kill(&transform(), true);
    if (ParWin) {
        ParWin->transform().SetPosition(transform().position());
        ParWin->gameObject()->SetActive(true);
        ParWin->Play();
    }
    if (ParWinEnd) {
        ParWinEnd->Play();
        Tween::Scale(ParWinEnd->transform(), Vector3{1, 1, 1}, 0.25f).OnComplete([this] {
            Invoke("ShowWin", 1.5f, [this] { ShowWin(); });
        });
    } else {
        Invoke("ShowWin", 1.5f, [this] { ShowWin(); });
    }
    if (SpherePlayer) SpherePlayer->gameObject()->SetActive(false);
}

// Comes 1.5 s after the burst, or 1.75 s when the second effect first grows for 0.25 s.
void PlayerController::ShowWin() {
    if (ParWin) ParWin->Stop();
    if (ParWinEnd) ParWinEnd->Stop();
    if (ParWin) ParWin->gameObject()->SetActive(false);
    GAMEPLAY::instance->WinDone();
}

// [SECTION] Road control

void PlayerController::RaceStart() {
    for (auto& race : lstRace)
        if (race) race->FirtsRaceHide();
}

void PlayerController::RacePause() {
    // The fades are paused, not killed, so that RacePlay can take them up where they stood.
    for (auto& race : lstRace)
        if (race) Tween::Pause(race->SR);
}

void PlayerController::RacePlay() {
    for (auto& race : lstRace)
        if (race) Tween::Play(race->SR);
}

void PlayerController::ResetRace() {
    // The win hides the sphere, so both ways back into play, Restart and Home, show it again here.
    if (SpherePlayer) SpherePlayer->gameObject()->SetActive(true);
    for (auto& race : lstRace)
        if (race) race->ResetRace();
}

// [SECTION] Continue, restart, home

void PlayerController::Continues() {
    transform().SetLocalScale(oldScale);
    lstInfoNode[static_cast<size_t>(idNote)]->NoteContinues(transform(), oldPosBall.z);
    isContinues = true;
}

void PlayerController::Restart() {
    Tween::Kill(&transform());  // a jump or fall under way belongs to the run that ended
    isJumpUp = false;
    idNote = 0;
    transform().SetLocalScale(oldScale);
    transform().SetPosition(oldPosBall);
    speedMove = oldSpeed;
    ResetRace();
    for (size_t i = 0; i < lstInfoNode.size(); ++i) {
        InfoNode* tile = lstInfoNode[i].get();
        if (!tile) continue;
        tile->RestartNote();
        tile->OldNote();
        // The first five tiles show and the others hide, as the spawner left them.
        tile->gameObject()->SetActive(i < 5);
    }
    isStartGame = true;
}

// Unlike Restart, leaves the tiles and the speed alone and disarms the start, so a tap begins no
// run.
void PlayerController::Home() {
    Tween::Kill(&transform());
    isJumpUp = false;
    ResetRace();
    idNote = 0;
    transform().SetLocalScale(oldScale);
    transform().SetPosition(oldPosBall);
    isStartGame = false;
}
