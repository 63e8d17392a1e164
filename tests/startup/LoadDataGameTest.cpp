// The start-up sequence: the splash, then the managers of "Gameplay" woken in stages.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "audio/MUSIC.h"
#include "audio/SFX.h"
#include "menu/MENUGAME.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "startup/LoadDataGame.h"
#include "startup/OPENGAME.h"
#include "startup/StartupFixture.h"

using namespace zuv;

namespace {

// What the game looked like when a manager's object woke up: its creation step runs after the
// manager's own, inside the same activation.
struct Sighting {
    double t = -1;
    bool storeReady = false;   // the first-run defaults are in the store
    size_t levels = 0;         // catalogue records parsed so far
    std::string starLabel;     // the menu's star total as shown
    bool effects = false, music = false;
};

std::map<std::string, Sighting> sightings;
Text* starLabel = nullptr;

struct WakeProbe : Component {
    std::string name;
    void Awake() override {
        Sighting s;
        s.t = Time::time();
        s.storeReady = KeyValueStore::Instance().GetInt("KEY_OPENGAME") == 1001 &&
                       KeyValueStore::Instance().GetInt("KEY_LEVEL1") == 1;
        s.levels = DATA::listLevels.size();
        s.starLabel = starLabel ? starLabel->text() : "";
        s.effects = SFX::instance != nullptr;
        s.music = MUSIC::instance != nullptr;
        sightings[name] = s;
    }
};

class LoadDataGameTest : public StartupFixture {
protected:
    // Runs into "Gameplay" and puts a probe on each object the sequence wakes (a stand-in object
    // where the scene holds no such manager yet).
    double EnterGameplay() {
        sightings.clear();
        EXPECT_TRUE(RunUntil([] { return LoadDataGame::instance != nullptr; }, 1));
        double start = Time::time();
        LoadDataGame& s = *LoadDataGame::instance;
        Probe(s.GAMEMANAGER_OBJ, "GAMEMANAGER");
        Probe(s.DATA_OBJ, "DATA");
        Probe(s.ADS_OBJ, "ADS");
        Probe(s.MENUGAME_OBJ, "MENUGAME");
        Probe(s.SFX_OBJ, "SFX");
        Probe(s.MUSIC_OBJ, "MUSIC");
        DATA& data = *s.DATA_OBJ->GetComponent<DATA>();
        if (!data.txtStarMenu) data.txtStarMenu = GameObject::Create("txtStarMenu")->AddComponent<Text>();
        if (!data.txtDiamondMenu) data.txtDiamondMenu = GameObject::Create("txtDiamondMenu")->AddComponent<Text>();
        starLabel = data.txtStarMenu.get();
        starLabel->SetText("-");  // so that writing the total shows as a change, also of "0" to "0"
        return start;
    }
    void Probe(ObjectRef<GameObject>& field, const std::string& name) {
        if (!field) {
            field = GameObject::Create(name);
            field->SetActive(false);
        }
        ASSERT_FALSE(field->activeSelf()) << name << " must sleep until its stage";
        field->AddComponent<WakeProbe>()->name = name;
    }
};

TEST_F(LoadDataGameTest, SplashCapsTheFrameRateAndSwitchesToGameplayAfterAFifthOfASecond) {
    Engine::Get().settings.targetFrameRate = 144;
    Launch();
    EXPECT_EQ(Engine::Get().activeSceneName(), scene::kSplashScene);
    EXPECT_EQ(Engine::Get().settings.targetFrameRate, 60);
    ASSERT_TRUE(RunUntil([] { return Engine::Get().activeSceneName() == OPENGAME::kMainScene; }, 1));
    // 0.2 s from the splash's build, not from its first frame; the switch ends that frame.
    EXPECT_NEAR(Time::time(), 0.2, 1e-6);
    EXPECT_EQ(Engine::Get().settings.targetFrameRate, 60);
}

TEST_F(LoadDataGameTest, StagesWakeTheManagersInOrderWithTheirWaits) {
    double start = EnterGameplay();
    ASSERT_TRUE(RunUntil([] { return sightings.count("MUSIC") > 0; }, 3));
    Headless::RunSeconds(0.5);

    for (const char* name : {"GAMEMANAGER", "DATA", "ADS", "MENUGAME", "SFX", "MUSIC"})
        ASSERT_EQ(sightings.count(name), 1u) << name;
    const Sighting &links = sightings["GAMEMANAGER"], &store = sightings["DATA"], &ads = sightings["ADS"],
                   &menu = sightings["MENUGAME"], &effects = sightings["SFX"], &music = sightings["MUSIC"];
    const double frame = 1 / 60.0;
    // Stage 1 in the scene's first frame: links, the store (whose creation step wrote the
    // defaults), then the catalogue, then the ads.
    EXPECT_NEAR(links.t, start + frame, 1e-6);
    EXPECT_FALSE(links.storeReady);
    EXPECT_TRUE(store.storeReady);
    EXPECT_EQ(store.levels, 0u);
    EXPECT_EQ(ads.levels, DATA::listLevels.size());
    EXPECT_GT(ads.levels, 0u);
    EXPECT_NEAR(ads.t, links.t, 1e-9);
    // Stage 2 after 0.1 s; its labels are written after the menu wakes and before the effects
    // and the music player exist.
    EXPECT_NEAR(menu.t - links.t, 0.1, frame + 1e-6);
    EXPECT_FALSE(menu.effects);
    EXPECT_EQ(menu.starLabel, "-");
    EXPECT_EQ(effects.starLabel, "0");
    EXPECT_FALSE(effects.music);
    // Stages 3 and 4 after a further 1.2 s and 0.2 s.
    EXPECT_NEAR(effects.t - menu.t, 1.2, frame + 1e-6);
    EXPECT_TRUE(effects.effects);
    EXPECT_NEAR(music.t - effects.t, 0.2, frame + 1e-6);
    EXPECT_TRUE(music.music);
}

// A long frame (the menu's first picture-making, a busy machine) that ends a wait late makes
// that stage late, and only that one: the later stages keep to the timetable.
TEST_F(LoadDataGameTest, ALongFrameDelaysOneStageAndNotTheOnesAfterIt) {
    double start = EnterGameplay();
    ASSERT_TRUE(RunUntil([] { return sightings.count("MENUGAME") > 0; }, 1));
    const double menuWoke = sightings["MENUGAME"].t;
    ASSERT_TRUE(RunUntil([&] { return Time::time() >= menuWoke + 1.1; }, 2));
    Engine::Get().Frame(0.25);  // over the end of the 1.2 s wait
    ASSERT_TRUE(RunUntil([] { return sightings.count("MUSIC") > 0; }, 2));
    const double frame = 1 / 60.0;
    EXPECT_GT(sightings["SFX"].t - menuWoke, 1.2 + 0.1);
    // Due 1.4 s after the menu woke, as if no frame had been long.
    EXPECT_NEAR(sightings["MUSIC"].t - menuWoke, 1.4, frame + 1e-6);
    EXPECT_NEAR(sightings["MUSIC"].t - start, frame + 0.1 + 1.4, frame + 1e-6);
}

// Frames that end the splash and the last stage late (a slow first picture, a busy machine) do not
// push the menu back: it takes input 2.4 s after the splash was built, as designed.
TEST_F(LoadDataGameTest, LateFramesAtTheSplashAndTheLastStageDoNotDelayTheMenu) {
    auto overlayGone = [] {
        return MENUGAME::instance && MENUGAME::instance->Loading &&
               !MENUGAME::instance->Loading->gameObject()->activeSelf();
    };
    ASSERT_TRUE(RunUntil([] { return Time::time() >= 0.19; }, 1));
    Engine::Get().Frame(0.045);  // over the splash's end
    ASSERT_EQ(Engine::Get().activeSceneName(), OPENGAME::kMainScene);
    ASSERT_TRUE(RunUntil([] { return Time::time() >= 1.88; }, 2));
    Engine::Get().Frame(0.045);  // over the last stage's end
    ASSERT_TRUE(RunUntil(overlayGone, 1));
    const double frame = 1 / 60.0;
    EXPECT_GE(Time::time() + 1e-6, 2.4);
    EXPECT_LE(Time::time(), 2.4 + frame + 1e-6);
}

TEST_F(LoadDataGameTest, AFreshInstallShowsNoStarsAndNoDiamonds) {
    EnterGameplay();
    ASSERT_TRUE(RunUntil([] { return sightings.count("SFX") > 0; }, 3));
    DATA& data = *DATA::instance;
    EXPECT_EQ(data.txtStarMenu->text(), "0");
    EXPECT_EQ(data.txtDiamondMenu->text(), "0");
    EXPECT_EQ(DATA::listLevels.size(), 12u);  // the catalogue the game ships with
}

TEST_F(LoadDataGameTest, ASecondStartReadsTheStoreAsTheFirstLeftIt) {
    EnterGameplay();
    ASSERT_TRUE(RunUntil([] { return DATA::instance != nullptr; }, 1));
    DATA::instance->UpDiamondMenu(70);
    Launch();
    EnterGameplay();
    ASSERT_TRUE(RunUntil([] { return sightings.count("SFX") > 0; }, 3));
    EXPECT_EQ(DATA::instance->txtDiamondMenu->text(), "70");
    EXPECT_EQ(DATA::listLevels.size(), 12u);  // parsed once per start, not added to
}

}  // namespace
