// The camera part: installs a level's background set and follows the ball every frame.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Transform.h"
#include "platform/render/SpriteRenderer.h"

class CameraFollow : public zuv::Component {
public:
    static CameraFollow* instance;
    zuv::ObjectRef<zuv::Transform> Character;    // the ball
    zuv::ObjectRef<zuv::Transform> RaceMap;      // travels 2700 ahead of the camera
    zuv::ObjectRef<zuv::Transform> GamePlay;     // parent of the road-segment group
    zuv::ObjectRef<zuv::Transform> PosSpawn;     // where a recycled segment goes
    zuv::ObjectRef<zuv::SpriteRenderer> SrBG;    // background sprite
    zuv::ObjectRef<zuv::SpriteRenderer> SrRoad;  // road sprite
    std::vector<std::string> lstBG;              // background image per set
    std::vector<std::string> lstRaceMap;         // road-segment group template per set
    std::vector<std::string> lstRoad;            // road image per set
    zuv::Vector3 oldPos;                         // local position on first activation
    zuv::ObjectRef<zuv::GameObject> RacingMap;   // the current road-segment group

    void Awake() override;
    void Start() override;
    void Update() override;
    ~CameraFollow() override;

    void LoadBG(int iRan);
    void CamFollowV2();
    void ResetCam();
};
