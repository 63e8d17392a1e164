// The player's own songs in the level list: after the catalogue, under their heading, always open,
// each with a remove button that takes the entry, the files and the stars away.
#include <filesystem>

#include "import/MySongs.h"
#include "menu/MenuFixture.h"

using namespace zuv;

namespace {

class MySongsMenuTest : public menu_test::MenuFixture {
protected:
    void SetUp() override {
        Files::SetDataDir(dir.File("data"));
        for (const char* title : {"Mine", "Also mine"}) {
            MySong song;
            song.title = title;
            song.speed = 850;
            song.difficulty = "hard";
            ASSERT_TRUE(MySongs::Save(song, {1, 2, 3}, "{\"ListNote\":[]}\n").ok());
        }
        MySongs::Load();
        Start();
    }
    void TearDown() override {
        MenuFixture::TearDown();
        DATA::listMySongs.clear();
    }
};

}  // namespace

TEST_F(MySongsMenuTest, TheSongsFollowTheirHeadingAfterTheCatalogueOpenAndRemovable) {
    Transform& content = *menu().ContentLevel;
    ASSERT_EQ(content.childCount(), 15);
    EXPECT_EQ(content.GetChild(12)->gameObject()->name(), "MySongs");
    EXPECT_TRUE(content.GetChild(12)->gameObject()->activeSelf());
    EXPECT_EQ(content.GetChild(13)->gameObject()->name(), "Level_100001");
    EXPECT_EQ(content.GetChild(14)->gameObject()->name(), "Level_100002");
    ASSERT_EQ(menu().entries().size(), 14u);
    InfoLevel& mine = *menu().entries()[12];
    EXPECT_EQ(mine.NAMESONG->text(), "Mine");
    EXPECT_EQ(mine.SINGER->text(), "My song, hard");
    EXPECT_EQ(mine.ID->text(), "\u266A");
    EXPECT_TRUE(mine.isUnlock);  // free: no price, no unlock buttons
    EXPECT_TRUE(mine.BUTTONPLAY->activeSelf());
    EXPECT_FALSE(bool(mine.BUTTONDIAMOND));
    EXPECT_TRUE(mine.BUTTONREMOVE->activeSelf());
    EXPECT_FALSE(entry(1).BUTTONREMOVE->activeSelf()) << "catalogue levels cannot be removed";

    store().SetInt("KEY_LEVEL_STAR100001", 2);
    store().SetInt("KEY_STAR", 2);
    // One press only asks, and the question lapses after 3 s; a second press in time removes.
    mine.ButtonRemove_Click();
    EXPECT_TRUE(mine.REMOVEASK->activeSelf());
    RunSeconds(3.1);
    EXPECT_FALSE(mine.REMOVEASK->activeSelf());
    mine.ButtonRemove_Click();
    EXPECT_EQ(menu().entries().size(), 14u);
    EXPECT_TRUE(std::filesystem::exists(MySongs::SongPath(100001)));
    mine.ButtonRemove_Click();
    Headless::Frame();
    EXPECT_EQ(menu().entries().size(), 13u);
    EXPECT_EQ(content.childCount(), 14);
    EXPECT_EQ(content.GetChild(13)->gameObject()->name(), "Level_100002");
    EXPECT_FALSE(std::filesystem::exists(MySongs::SongPath(100001)));
    EXPECT_FALSE(store().HasKey("KEY_LEVEL_STAR100001"));
    EXPECT_EQ(store().GetInt("KEY_STAR"), 0);
    EXPECT_EQ(screen.txtStarMenu->text(), "0");
}
