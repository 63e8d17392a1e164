// The staged start of the main scene: wakes the managers one group at a time, in the order the
// progress store, the catalogue and the menu need, and finally has the menu build its level list.
#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Routine.h"
#include "platform/render/MeshRenderer.h"

class LoadDataGame : public zuv::Component {
public:
    static LoadDataGame* instance;
    std::vector<zuv::Material> lstBall;               // set in the scene; nothing reads it
    zuv::ObjectRef<zuv::GameObject> GAMEMANAGER_OBJ;  // links and notices
    zuv::ObjectRef<zuv::GameObject> MENUGAME_OBJ;     // the menu screen
    zuv::ObjectRef<zuv::GameObject> GAMEPLAY_OBJ;     // the gameplay screen; left alone
    zuv::ObjectRef<zuv::GameObject> DATA_OBJ;         // the progress store
    zuv::ObjectRef<zuv::GameObject> MUSIC_OBJ;        // the music player
    zuv::ObjectRef<zuv::GameObject> SFX_OBJ;          // the sound effects
    zuv::ObjectRef<zuv::GameObject> ADS_OBJ;          // the ad manager
    zuv::ObjectRef<zuv::GameObject> ASSETBUNDLE_OBJ;  // the song delivery; left alone

    // Game time the timetable counts from: the splash's designed end, which the frame that
    // switched scenes may have passed. Negative: from the moment the scene was built.
    static double timetableStart;
    // The stages' waits, seconds: the menu is built their sum (1.7 s) after the scene starts.
    static constexpr float kAfterStore = 0.1f;
    static constexpr float kAfterMenu = 1.0f;
    static constexpr float kAfterMenuSettle = 0.2f;
    static constexpr float kAfterEffects = 0.2f;
    static constexpr float kAfterMusic = 0.2f;

    void Awake() override;
    void Start() override;
    ~LoadDataGame() override;

private:
    zuv::Routine LoadData();
    static void Activate(zuv::ObjectRef<zuv::GameObject>& object);
};
