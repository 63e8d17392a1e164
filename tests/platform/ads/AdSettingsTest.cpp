// The ad network's settings: fields over a base, bad values refused with the field's name.
#include <gtest/gtest.h>

#include "platform/ads/AdSettings.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "platform/io/SettingsLayers.h"
#include "support/TestSupport.h"

namespace zuv::test {
namespace {

// Gives the settings read from text over base, or plain defaults once a refusal is recorded as a
// failure. The checks are EXPECTs because googletest's ASSERT macros return without a value and
// cannot stand in a function that returns one.
AdSettings Parse(const std::string& text, const AdSettings& base = AdSettings{}) {
    auto json = Json::Parse(text);
    EXPECT_TRUE(json.ok()) << text;
    auto s = AdSettings::FromJson(*json, base);
    EXPECT_TRUE(s.ok()) << text << ": " << (s.ok() ? "" : s.error().message);
    return s.ok() ? *s : AdSettings{};
}

TEST(AdSettings, FieldsPresentReplaceTheBaseAndTheOthersStay) {
    AdSettings base;
    // Set in the base and absent from the object below, so the 7 has to be carried over from the
    // base.
    base.latency = 7;
    // The order is one string of names between commas. Repeats and sequence are kept:
    // closed,earned,earned must give three events in that order.
    AdSettings s = Parse(R"({"fill":0.25,"show":2,"viewer":"close-early","order":"closed,earned,earned",
                            "failToShow":true,"hang":true,"seed":4000000,"rewardedUnit":"pub-1/2"})", base);
    EXPECT_FLOAT_EQ(static_cast<float>(s.fill), 0.25f);
    EXPECT_EQ(s.show, 2);
    EXPECT_EQ(s.latency, 7);  // not in the object
    EXPECT_EQ(s.viewer, AdViewer::CloseEarly);
    EXPECT_EQ(s.order, (std::vector<AdEndEvent>{AdEndEvent::Closed, AdEndEvent::Earned, AdEndEvent::Earned}));
    EXPECT_TRUE(s.failToShow);
    EXPECT_TRUE(s.hang);
    EXPECT_EQ(s.seed, 4000000u);
    EXPECT_EQ(s.rewardedUnit, "pub-1/2");
    EXPECT_EQ(s.interstitialUnit, base.interstitialUnit);
}

// Each row has a single fault, and its second column must occur in the error message. A fill of
// 1.5 or -0.1 is out of range, and the empty name in earned,,closed is refused rather than
// skipped. The array has no field to blame, so its message must speak of an object.
TEST(AdSettings, BadValuesAreRefusedNamingTheField) {
    struct Case {
        const char* json;
        const char* field;
    } cases[] = {
        {R"({"fill":1.5})", "fill"},          {R"({"fill":-0.1})", "fill"},
        {R"({"fill":"all"})", "fill"},        {R"({"latency":-1})", "latency"},
        {R"({"show":1e9})", "show"},          {R"({"viewer":"sleep"})", "viewer"},
        {R"({"viewer":3})", "viewer"},        {R"({"order":"earned,,closed"})", "order"},
        {R"({"order":"opened"})", "order"},   {R"({"hang":"yes"})", "hang"},
        {R"({"seed":-4})", "seed"},           {R"({"appId":12})", "appId"},
        {R"([1,2])", "object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto json = Json::Parse(c.json);
        ASSERT_TRUE(json.ok());
        auto s = AdSettings::FromJson(*json, AdSettings{});
        ASSERT_FALSE(s.ok());
        EXPECT_NE(s.error().message.find(c.field), std::string::npos) << s.error().message;
    }
}

TEST(AdSettings, AFileOverTheBaseAndABrokenFileSaysWhere) {
    TempDir dir;
    ASSERT_TRUE(Files::WriteText(dir.File("good.json"), R"({"viewer":"player"})").ok());
    // Cut off after the colon, so this one fails as JSON before a field can be judged.
    ASSERT_TRUE(Files::WriteText(dir.File("broken.json"), R"({"viewer":)").ok());
    auto good = AdSettings::FromFile(dir.File("good.json"), AdSettings{});
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good->viewer, AdViewer::Player);
    auto broken = AdSettings::FromFile(dir.File("broken.json"), AdSettings{});
    ASSERT_FALSE(broken.ok());
    EXPECT_NE(broken.error().message.find("broken.json"), std::string::npos);
    // A missing file is an error too; the base is not handed back in its place.
    EXPECT_FALSE(AdSettings::FromFile(dir.File("missing.json"), AdSettings{}).ok());
}

TEST(AdSettings, ThePackagedSettingsReadWithoutComplaint) {
    LogCapture log;
    AdSettings s = AdSettings::FromSettings();
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_EQ(s.viewer, AdViewer::Watch);
    EXPECT_EQ(s.testDevice.size(), 32u);
}

// Each layer's "ads" over the ones before it; a layer with a wrong field is left out whole, and told.
TEST(AdSettings, EachLayersAdsApplyInTurnAndAWrongOneIsLeftOutNamingItsFile) {
    TempDir dir;
    ASSERT_TRUE(Files::WriteText(dir.File("defaults.json"), R"({"ads":{"fill":1,"latency":0.8,"show":4}})").ok());
    ASSERT_TRUE(Files::WriteText(dir.File("system.json"), R"({"ads":{"fill":0.5}})").ok());
    ASSERT_TRUE(Files::WriteText(dir.File("user.json"), R"({"ads":{"show":2,"fill":"all"}})").ok());
    LogCapture log;
    // Defaults give fill 1, latency 0.8 and show 4; the system layer lowers fill to 0.5. The user
    // layer's show of 2 would be valid, but its fill is not a number, so both are dropped and show
    // stays 4.
    AdSettings s = AdSettings::FromLayers(
        SettingsLayers::Read(dir.File("defaults.json"), {dir.File("system.json"), dir.File("user.json")}));
    EXPECT_EQ(s.fill, 0.5);
    EXPECT_FLOAT_EQ(static_cast<float>(s.latency), 0.8f);
    EXPECT_EQ(s.show, 4) << "nothing is taken from the wrong layer";
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(dir.File("user.json")), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("fill"), std::string::npos) << log.lines[0];
}

}  // namespace
}  // namespace zuv::test
