/*
 * Presses the settings tab's buttons and the notices' close buttons through the pointer, then
 * reads the outcome from the switch flags, the sprites, the trace and the list of opened links.
 * Launch empties the events and these tests do not clear them again, so sound counts and panel
 * lists run from the latest launch. A settings button can be pressed only once OpenTab has shown
 * its tab.
 */
#include "ShopScene.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"

using zuv::Headless;

namespace {

class SettingManagerTest : public ShopScene {
protected:
    // The result of the search is dereferenced unchecked, so the path must name an existing object
    // that carries an Image.
    zuv::Image& Status(const char* button) { return *Find(button)->GetComponent<zuv::Image>(); }

    // The samples are made at the device's own rate, so the clip lasts the seconds asked for: 30
    // gives 30 x rate samples. Their value is constant because the tests look at play state and
    // time, not at the sound itself.
    static std::shared_ptr<zuv::AudioClip> Song(double seconds) {
        const int rate = zuv::AudioDevice::Frequency();
        return zuv::AudioClip::FromSamples(std::vector<float>(static_cast<size_t>(seconds * rate), 0.1f), 1, rate, "song_3");
    }
};

}  // namespace

// The click plays before the switch flips: it is heard when effects go off, and not when they
// come back on.
TEST_F(SettingManagerTest, EffectsSwitchClicksOnlyOnTheWayOff) {
    OpenTab(settingsTab);
    ASSERT_TRUE(SFX::isOnAudio);
    // The clicks are a running total, not a count for each press: the second press adds none, so
    // it stays at 1, and the third brings it to 2.
    const struct {
        bool on;
        const char* sprite;
        size_t clicks;
    } steps[] = {{false, "switch_off", 1}, {true, "switch_on", 1}, {false, "switch_off", 2}};
    for (const auto& step : steps) {
        Press("ButtonSFX");
        EXPECT_EQ(SFX::isOnAudio, step.on);
        EXPECT_EQ(Status("ButtonSFX").sprite, step.sprite);
        EXPECT_EQ(Sounds().size(), step.clicks);
    }
    // With effects off, every other effect is silent too.
    SFX::instance->Sound_ClickBall();
    SFX::instance->Sound_Play();
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Sound_Click", "Sound_Click"}));
}

TEST_F(SettingManagerTest, MusicSwitchStopsThePreviewAndRestartsItFromTheBeginning) {
    OpenTab(settingsTab);
    zuv::AudioSource& source = *MUSIC::instance->auSource;
    MUSIC::instance->PlayMainMusic_L1(Song(30));
    // Far enough into the song to tell a restart from a resume: a resumed source would report
    // about 4 s, not less than 0.1.
    Headless::RunSeconds(4);
    ASSERT_TRUE(source.IsPlaying());

    Press("ButtonMusic");
    EXPECT_FALSE(MUSIC::isOnMusic);
    EXPECT_FALSE(source.IsPlaying()) << "stopped at once";
    EXPECT_EQ(Status("ButtonMusic").sprite, "switch_off");
    // A while with music off, to show that the preview does not come back by itself.
    Headless::RunSeconds(3);
    EXPECT_FALSE(source.IsPlaying());

    Press("ButtonMusic");
    EXPECT_TRUE(MUSIC::isOnMusic);
    EXPECT_EQ(Status("ButtonMusic").sprite, "switch_on");
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_LT(source.GetTime(), 0.1) << "from the song's beginning";
    // Unlike the effects switch, this one is heard both ways.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Sound_Click", "Sound_Click"}));
}

TEST_F(SettingManagerTest, EveryLaunchStartsWithBothSwitchesOn) {
    OpenTab(settingsTab);
    Press("ButtonSFX");
    Press("ButtonMusic");
    ASSERT_FALSE(SFX::isOnAudio);
    ASSERT_FALSE(MUSIC::isOnMusic);
    Launch();
    EXPECT_TRUE(SFX::isOnAudio);
    EXPECT_TRUE(MUSIC::isOnMusic);
    // Launch has replaced the panel and left its tab hidden, so LoadSetting is called directly on
    // the new one.
    settings->LoadSetting();
    EXPECT_EQ(Status("ButtonSFX").sprite, "switch_on");
    EXPECT_EQ(Status("ButtonMusic").sprite, "switch_on");
}

TEST_F(SettingManagerTest, CreditsOpenWithTheirTextInTwoLinesAndClose) {
    OpenTab(settingsTab);
    EXPECT_FALSE(Shown("CREDIT"));
    Press("ButtonCreadit");
    ASSERT_TRUE(Shown("CREDIT"));
    EXPECT_EQ(settings->ContentCredit->text(),
              "Exploring <color=\"green\"> TARVEN</color> design collaboration\n"
              "with <color=\"green\"> ZUV</color> music content!");
    ASSERT_EQ(Events("panel").size(), 1u);
    EXPECT_EQ(Events("panel")[0]["name"], "CREDIT");
    EXPECT_EQ(Events("panel")[0]["open"], true);

    // The label shows the names in green and the rest in its own colour.
    std::vector<zuv::TextRun> runs;
    // Each run holds begin and end positions in the tagged source text, so the visible piece is
    // cut from text() itself.
    zuv::RichText::Parse(settings->ContentCredit->text(), true, runs);
    std::string green;
    for (const auto& run : runs)
        if (run.colored) green += settings->ContentCredit->text().substr(run.begin, run.end - run.begin) + "|";
    // The bar closes each green run, which shows that there are two of them and that the blank
    // before each name lies inside its colour tag.
    EXPECT_EQ(green, " TARVEN| ZUV|");

    Press("CREDIT/Box/ButtonCreditHide");
    EXPECT_FALSE(Shown("CREDIT"));
    EXPECT_EQ(Events("panel").back()["open"], false);

    // The text is written afresh each time the panel opens.
    manager->nameStudio_Setting = "STUDIO";
    Press("ButtonCreadit");
    // The search includes the bracket, the blank and the closing tag, so the new name has to stand
    // in the coloured slot and not just anywhere in the text.
    EXPECT_NE(settings->ContentCredit->text().find("> STUDIO</color>"), std::string::npos);
    // Open, close and open again: one click each.
    EXPECT_EQ(Sounds().size(), 3u);
}

TEST_F(SettingManagerTest, RatingAndPrivacyOpenTheirPages) {
    OpenTab(settingsTab);
    Press("RateUs");
    Press("Policy");
    // SetUp turned this off, so the first RateUs press went to the web page; now the same button
    // opens the market link.
    zuv::Links::SetStoreLinksHandled(true);  // a phone with the store app
    Press("RateUs");
    EXPECT_EQ(zuv::Links::Opened(), (std::vector<std::string>{
                                        "https://play.google.com/store/apps/details?id=com.tarven.zuvstepper",
                                        "https://tarven.games/zuvstepper/privacy",
                                        "market://details?id=com.tarven.zuvstepper",
                                    }));
    std::vector<std::string> traced;
    for (const auto& e : Events("link")) traced.push_back(e["url"]);
    // Each opened link leaves one trace event with the same address, in the same order.
    EXPECT_EQ(traced, zuv::Links::Opened());
    EXPECT_EQ(Sounds().size(), 3u);
}

TEST_F(SettingManagerTest, ADoctoredLinkSettingIsRefusedWithALogLine) {
    OpenTab(settingsTab);
    // The entries include a blank, a line break, a control character, schemes other than https and
    // a dash before the scheme. Each must be refused as a whole, not trimmed or repaired and then
    // opened.
    const char* doctored[] = {
        "",
        "https://tarven.games/privacy page",
        "https://tarven.games/privacy\n--flag",
        "https://tarven.games/\x01privacy",
        "http://tarven.games/privacy",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "-https://tarven.games",
    };
    for (const char* url : doctored) {
        // A new capture for each address, so a line logged for an earlier one cannot satisfy the
        // check.
        zuv::test::LogCapture log;
        manager->urlPrivacy = url;
        Press("Policy");
        EXPECT_TRUE(log.Heard("privacy policy link was not opened")) << url;
    }
    zuv::test::LogCapture log;
    // The market scheme alone is not enough: a link without an app id is refused too.
    manager->urlRate = "market://details?id=";
    Press("RateUs");
    EXPECT_TRUE(log.Heard("rating page link was not opened"));
    // Checked once after all nine presses: none of them opened a page or left a link event.
    EXPECT_TRUE(zuv::Links::Opened().empty());
    EXPECT_TRUE(Events("link").empty());
}

TEST_F(SettingManagerTest, EachNoticeOpensSilentlyAndClosesWithAClickOnItsOwn) {
    manager->Auto_ConnectFail_Menu_Show();
    manager->Auto_ConnectFail_Menu_Show();  // shown already: nothing changes
    EXPECT_TRUE(Shown("CONNECTFAIL_MENU"));
    EXPECT_FALSE(Shown("CONNECTFAIL_PLAY"));
    manager->Auto_ConnectFail_Play_Show();
    EXPECT_TRUE(Shown("CONNECTFAIL_PLAY"));
    EXPECT_TRUE(Sounds().empty());
    Headless::RunSeconds(30);
    EXPECT_TRUE(Shown("CONNECTFAIL_MENU")) << "no timer closes a notice";

    // The two notices sit on different canvases and are independent: closing this one leaves the
    // menu's open.
    Press("CONNECTFAIL_PLAY/Box/Button_ConnectFail_Play_Hide");
    EXPECT_FALSE(Shown("CONNECTFAIL_PLAY"));
    EXPECT_TRUE(Shown("CONNECTFAIL_MENU"));
    Press("CONNECTFAIL_MENU/Box/Button_ConnectFail_Menu_Hide");
    EXPECT_FALSE(Shown("CONNECTFAIL_MENU"));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Sound_Click", "Sound_Click"}));

    std::vector<std::string> panels;
    for (const auto& e : Events("panel")) panels.push_back(e["name"].get<std::string>() + (e["open"] ? "+" : "-"));
    // The second call to show the menu notice left no event, so its plus sign appears once.
    EXPECT_EQ(panels, (std::vector<std::string>{"CONNECTFAIL_MENU+", "CONNECTFAIL_PLAY+", "CONNECTFAIL_PLAY-", "CONNECTFAIL_MENU-"}));
}

TEST_F(SettingManagerTest, ANoticeOverTheShopTakesThePressesMeantForIt) {
    OpenTab(shopTab);
    manager->Auto_ConnectFail_Menu_Show();
    // Press checks only that the button is laid out on screen, not that it receives the pointer,
    // so the silence below is the proof. Uncovered, this button plays Sound_Click.
    Press("Ball_4/ButtonAds");
    EXPECT_TRUE(Sounds().empty()) << "the entry under the notice is not pressed";
}
