// A road segment: a sprite strip whose alpha fades up as the ball approaches; a body entering its
// trigger volume sends it ahead to the spawn target, so that a few segments make an endless road.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Transform.h"
#include "platform/render/SpriteRenderer.h"

class RaceLoop : public zuv::Component {
public:
    zuv::ObjectRef<zuv::Transform> PosTarget;  // the spawn target
    zuv::SpriteRenderer* SR = nullptr;         // own sprite, found on first activation
    zuv::Vector3 oldPos;                       // world position on first activation
    float timeHide = 0;                        // 10000 / speedMove: time base of a recycled fade
    float aOldColor = 0;                       // sprite alpha on first activation

    void Start() override;
    void OnTriggerEnter(zuv::GameObject* other) override;

    void GetPosTarget(zuv::Transform* PosSpawn);
    void FirtsRaceHide();
    void ResetRace();
    void RacePause();
    void RacePlay();

private:
    void FadeUp(float duration);
};
