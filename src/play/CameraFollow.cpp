/*
 * Installs a level's background set and moves the camera after the ball. LoadBG replaces the
 * road-segment group, gives each RaceLoop in it the spawn point and hands the segments to
 * PlayerController. Update runs CamFollowV2, which uses the height recorded by Start as its offset
 * above the target.
 */
#include "play/CameraFollow.h"

#include "platform/core/Prefabs.h"
#include "platform/core/Time.h"
#include "play/PlayReach.h"
#include "play/PlayerController.h"
#include "play/RaceLoop.h"

using namespace zuv;

CameraFollow* CameraFollow::instance = nullptr;

void CameraFollow::Awake() {
    // The first camera to wake keeps the slot, and the destructor clears it only if it belongs to
    // the camera being destroyed.
    if (!instance) instance = this;
}

CameraFollow::~CameraFollow() {
    if (instance == this) instance = nullptr;
}

void CameraFollow::Start() {
    oldPos = transform().localPosition();
}

void CameraFollow::Update() {
    CamFollowV2();
}

void CameraFollow::LoadBG(int iRan) {
    if (RacingMap) GameObject::Destroy(RacingMap.get());
    // A negative number becomes a huge size_t, so it fails the size checks below like any other
    // set out of range; the sprites then stay as they are.
    size_t set = static_cast<size_t>(iRan);
    if (SrBG && set < lstBG.size()) SrBG->sprite = lstBG[set];
    if (SrRoad && set < lstRoad.size()) SrRoad->sprite = lstRoad[set];
    GameObject* group = set < lstRaceMap.size() ? Prefabs::Instantiate(lstRaceMap[set]) : nullptr;
    RacingMap = group;
    std::vector<ObjectRef<RaceLoop>> segments;
    if (group) {
        group->transform().SetParent(GamePlay.get(), true);
        group->transform().SetLocalPosition({0, 0, 0});
        for (int i = 0; i < group->transform().childCount(); ++i) {
            RaceLoop* segment = group->transform().GetChild(i)->gameObject()->GetComponent<RaceLoop>();
            if (!segment) continue;
            segments.emplace_back(segment);
            segment->GetPosTarget(PosSpawn.get());
        }
    }
    // Called even when no group was created, in which case the list is empty.
    PlayerController::instance->LoadRace(segments);
}

void CameraFollow::CamFollowV2() {
    if (!Character) return;
    Vector3 t = Character->position() - Character->forward() * 500.0f;
    Vector3 current = transform().position();
    // Sideways movement is divided down, the height keeps its starting offset and z stays where it
    // is.
    Vector3 goal{t.x / PlayReach::kCameraDivisor, t.y + oldPos.y, current.z};
    Vector3 velocity{};  // starts at zero on every frame tick
    transform().SetPosition(Mathf::SmoothDamp(current, goal, velocity, 0.01f, Time::deltaTime()));
    transform().SetEulerAngles({-71, 0, 0});
    // Done after the camera has moved, so that RaceMap follows this frame's position and not the
    // last one's.
    if (RaceMap) {
        Vector3 r = RaceMap->position();
        RaceMap->SetPosition({r.x, transform().position().y + 2700.0f, r.z});
    }
}

void CameraFollow::ResetCam() {
    transform().SetLocalPosition(oldPos);
}
