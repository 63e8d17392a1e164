#include "startup/LoadDataGame.h"

#include "import/MySongs.h"
#include "menu/MENUGAME.h"
#include "platform/core/Time.h"
#include "progress/DATA.h"

using namespace zuv;

LoadDataGame* LoadDataGame::instance = nullptr;
double LoadDataGame::timetableStart = -1;

void LoadDataGame::Awake() {
    if (!instance) instance = this;
}

LoadDataGame::~LoadDataGame() {
    if (instance == this) instance = nullptr;
}

void LoadDataGame::Start() {
    StartRoutine("LoadData", LoadData());
}

// A manager the scene does not hold is skipped; the others still start in order.
void LoadDataGame::Activate(ObjectRef<GameObject>& object) {
    if (object) object->SetActive(true);
}

// The stages keep to one timetable, which starts where the splash was due to end: each wait counts
// from there, not from the frame the previous stage happened to run in, so a long frame (a screen
// being woken) or a frame that ends a wait late does not push every later stage, and the menu, back.
Routine LoadDataGame::LoadData() {
    const double built = Time::time() - Time::timeSinceLevelLoad();
    // A splash's end from an earlier session of the engine (tests) would lie after this build.
    double due = timetableStart >= 0 && timetableStart <= built ? timetableStart : built;
    timetableStart = -1;
    auto after = [&due](float seconds) {
        due += seconds;
        return WaitSeconds{static_cast<float>(due - Time::time())};
    };
    // The store's creation step applies the first-run defaults inside this activation, so the
    // catalogue and the menu below read a store that is ready.
    Activate(GAMEMANAGER_OBJ);
    Activate(DATA_OBJ);
    DATA::getJsonDataLevel();
    MySongs::Load();
    Activate(ADS_OBJ);
    co_await after(kAfterStore);

    Activate(MENUGAME_OBJ);
    if (DATA::instance) DATA::instance->GetDiamondMenu();
    co_await after(kAfterMenu);
    co_await after(kAfterMenuSettle);

    Activate(SFX_OBJ);
    co_await after(kAfterEffects);

    Activate(MUSIC_OBJ);
    co_await after(kAfterMusic);

    // The level list, the menu music of the last selected level, and the overlay fading out.
    if (MENUGAME::instance) MENUGAME::instance->LoadDataLevel(static_cast<float>(Time::time() - due));
}
