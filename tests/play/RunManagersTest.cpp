// The managers as the scene makes them: the progress store gets its catalogue there.
#include "PlayFixture.h"

using namespace zuv;

using RunManagersTest = PlayFixture;

TEST_F(RunManagersTest, TheProgressStoreGetsItsCatalogueFromTheScene) {
    const std::string catalogue = R"({"Level":[{"id":1,"name":"One","singer":"S","speed":900,"type":0,"price":0}]})";
    std::ofstream(dir + "/content/Level.json") << catalogue;
    Engine::Get().Reset();
    Headless::Install();
    DATA::strData.clear();
    scene::BuildRunManagers(true);
    EXPECT_EQ(DATA::instance->AssetData, catalogue);
    EXPECT_EQ(DATA::strData, catalogue);  // what the start-up parses
}
