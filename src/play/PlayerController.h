// The ball: the player's piece and the clock of a run. It rolls forward every physics tick, jumps
// from tile to tile timed to land level with each, tests each landing and drives tiles and road.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Transform.h"
#include "platform/core/Tween.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "play/PlayReach.h"

class InfoNode;
class RaceLoop;

class PlayerController : public zuv::Component {
public:
    static PlayerController* instance;
    zuv::ObjectRef<zuv::Camera> Cam;                // converts pointer positions to world points
    zuv::ObjectRef<zuv::Transform> SpherePlayer;    // the visible sphere, a child of the ball
    zuv::ObjectRef<zuv::ParticleSystem> ParWin;     // the win burst
    zuv::ObjectRef<zuv::ParticleSystem> ParWinEnd;  // the second win effect
    zuv::AnimationCurve easeEndMap;                 // easing of the win flight
    std::vector<zuv::Material> lstSkinBall;         // not read: the skin comes from the gameplay screen
    std::vector<zuv::ObjectRef<RaceLoop>> lstRace;  // road segments of the current set
    zuv::ObjectRef<zuv::MeshRenderer> meshBall;     // the ball's mesh
    static float speedMove;                         // run speed, units per second
    float oldSpeed = 0;                             // speed of the last LoadData
    float angleBall = 0;                            // spin of the sphere, degrees
    bool isStartGame = false;                       // armed: the next tap starts a run
    bool isRunGame = false;                         // running: motion, spin and drag
    const float speedDrag = PlayReach::kDragDepth;  // depth at which pointer points are converted
    float posDrag = 0;                              // last drag offset
    float posDown = 0;                              // drag anchor
    bool isDragNow = false;                         // a drag anchor is held
    const float minJump = -350;                     // highest apex (most negative z)
    const float maxJump = -22;                      // lowest apex
    const float hesoChia = 2.5f;                    // forward distance / apex height
    bool isJumpUp = false;                          // the current half jump is the up half
    float timeJump = 0;                             // duration of the current jump, seconds
    float posJumpDown = 0;                          // ground height
    float posDownLose = 0;                          // fall depth
    const int32_t distanceFalse = PlayReach::kHitDistance;  // landing tolerance, exclusive
    std::vector<zuv::ObjectRef<InfoNode>> lstInfoNode;      // tiles' components
    std::vector<zuv::ObjectRef<zuv::Transform>> lstNote;    // tiles' transforms
    int32_t idNote = 0;                                     // the tile the current jump aims at
    zuv::Vector3 oldPosBall;                                // world position on first activation
    zuv::Vector3 oldScale;                                  // local scale on first activation
    bool isContinues = false;                               // a continue was granted
    int32_t numNode = 0;                                    // number of tiles

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    ~PlayerController() override;

    void LoadRace(const std::vector<zuv::ObjectRef<RaceLoop>>& lstRace);
    void LoadData(const std::vector<zuv::ObjectRef<zuv::Transform>>& lstNote,
                  const std::vector<zuv::ObjectRef<InfoNode>>& lstInfoNode, float speedMoves);
    void PlayMove();
    void CheckStartGame();
    void PlayDrag();
    void StartGame();
    void PlayerJump();
    void CheckNotes();
    void StartEffWin();
    void EffectWinDoning();
    void ShowWin();
    void RaceStart();
    void RacePause();
    void RacePlay();
    void ResetRace();
    void Continues();
    void Restart();
    void Home();

private:
    float PointerWorldX() const;
    void ReportLanding(int32_t k, bool hit, float dx);

    // The forward motion summed in double from where the ball was last placed, so that a long run
    // does not gather float rounding of a step each physics tick (the ball would drift off the beat).
    double moveBase = 0;    // forward coordinate where the ball was last placed
    double moved = 0;       // distance moved since
    float lastForward = 0;  // forward coordinate after the last tick
    float yJumpFrom = 0;    // y at which the coming jump begins: the last tile, or the ball at a (re)start
};
