// A note tile: its sway, its slide into place when revealed, the strike (press, release, vanish) and
// the star pickup of a star tile.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Transform.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"

class InfoNode : public zuv::Component {
public:
    zuv::ObjectRef<zuv::Transform> NodeOn;            // the top part, pressed down by a strike
    zuv::ObjectRef<zuv::SpriteRenderer> NodeShake;    // the flash of a strike
    zuv::ObjectRef<zuv::ParticleSystem> ParHit;       // the hit particles
    bool isMove = false;                              // sways sideways while active
    bool isPlusStar = false;                          // a star tile
    float oldPos = 0;                                 // the y the tile was placed at
    zuv::ObjectRef<zuv::GameObject> StarLine;         // star line shown on a star tile
    zuv::ObjectRef<zuv::ParticleSystem> ParStarLine;  // played when a star tile is struck
    bool isShakeDown = false;                         // false: the next strike half is the press
    zuv::Transform* tranF = nullptr;                  // own transform, cached on first activation

    void Start() override;
    void Update() override;

    void GetDataNote(bool isMove, float oldPos);
    void LoadDataStarLine(zuv::GameObject* StarLine, zuv::ParticleSystem* ParStarLine);
    void SlideNote();
    void OldSlideNote();
    void OldNote();
    void ShakeDown();
    void ShakeDone();
    void CheckSharkStar();
    void HideParStarLine();
    void RestarStars();
    void NoteContinues(zuv::Transform& Player, float zPosBall);
    // A restart shows the tile as the level load made it: no strike under way, the flash ready to
    // show again, the sway of a moving tile back even after a continue centred it.
    void RestartNote();

private:
    bool startMove = false;     // isMove when the tile first became active
    float startShakeAlpha = 1;  // the flash's alpha and scale before any strike
    zuv::Vector3 startShakeScale{1, 1, 1};
    float startOnZ = 0;  // the top's world z before any strike
};
