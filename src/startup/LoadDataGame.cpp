#include "startup/LoadDataGame.h"

#include "import/MySongs.h"
#include "menu/MENUGAME.h"
#include "progress/DATA.h"

using namespace zuv;

LoadDataGame* LoadDataGame::instance = nullptr;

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

Routine LoadDataGame::LoadData() {
    // The store's creation step applies the first-run defaults inside this activation, so the
    // catalogue and the menu below read a store that is ready.
    Activate(GAMEMANAGER_OBJ);
    Activate(DATA_OBJ);
    DATA::getJsonDataLevel();
    MySongs::Load();
    Activate(ADS_OBJ);
    co_await WaitSeconds{kAfterStore};

    Activate(MENUGAME_OBJ);
    if (DATA::instance) DATA::instance->GetDiamondMenu();
    co_await WaitSeconds{kAfterMenu};
    co_await WaitSeconds{kAfterMenuSettle};

    Activate(SFX_OBJ);
    co_await WaitSeconds{kAfterEffects};

    Activate(MUSIC_OBJ);
    co_await WaitSeconds{kAfterMusic};

    // The level list, the menu music of the last selected level, and the overlay fading out.
    if (MENUGAME::instance) MENUGAME::instance->LoadDataLevel();
}
