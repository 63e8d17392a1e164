// The finished screens, headless, read back as pictures and label reports (every label's box,
// size and contrast against the pixels behind it, and every active button's box): the gallery's
// runs of scripts/screens pass the legibility bar on every screen, the popups keep their title
// clear of the close button, the continue ring drains, the win card stands whole after its bonus
// and the download error panel is a centred card.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/GameRun.h"
#include "platform/render/PixelBuffer.h"
#include "support/PixelCount.h"
#include "support/TestSupport.h"

using namespace zuv;
using zuv::test::CountPixels;
using zuv::test::TempDir;

namespace {

constexpr double kLegible = 4.5;  // WCAG AA for body text
constexpr double kSmallest = 30;  // canvas units: the smallest text a phone player reads at arm's length

// Edges in picture pixels with y growing downward; x1 and y1 act as exclusive ends, so a width is
// x1 - x0.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Strict comparisons, so boxes that only share an edge do not meet: one ending at x = 100 and
    // one starting at x = 100 are clear of each other.
    bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    int CentreX() const { return (x0 + x1) / 2; }
};

struct Report {
    // Entries keep the order of the report's lines, which decides what Find returns when several
    // paths share an ending.
    std::vector<nlohmann::json> labels, buttons;
    // Returns the first entry whose path ends with the given text, or nullptr. The match is on
    // plain characters, not whole path parts, so "Title" would also match "SubTitle". The pointer
    // aims into this report's vectors, so the Report must outlive it and not grow meanwhile.
    const nlohmann::json* Find(const std::vector<nlohmann::json>& in, const std::string& key,
                               const std::string& end) const {
        for (const auto& e : in) {
            std::string path = e[key];
            // The size check comes first: for a path shorter than the ending, the subtraction
            // would wrap round and compare would throw out_of_range.
            if (path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0) return &e;
        }
        return nullptr;
    }
    const nlohmann::json* Label(const std::string& end) const { return Find(labels, "label", end); }
    const nlohmann::json* Button(const std::string& end) const { return Find(buttons, "button", end); }
};

Box BoxOf(const nlohmann::json& e) {
    return {e["box"][0], e["box"][1], e["box"][2], e["box"][3]};
}

Report ReadReport(const std::string& path) {
    Report r;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // Parsing without exceptions turns a broken line into a discarded value, for which
        // contains is false, so the line is skipped. A file that cannot be opened gives an empty
        // report, so callers have to check that they found something.
        auto e = nlohmann::json::parse(line, nullptr, false);
        if (e.contains("label")) r.labels.push_back(e);
        if (e.contains("button")) r.buttons.push_back(e);
    }
    return r;
}

struct Shot {
    PixelBuffer picture;
    Report report;
};

// One scripted headless run; its last frame as a picture and a label report.
Shot Take(const TempDir& scratch, const std::string& name, const std::string& script,
          const std::string& extra = "") {
    std::string png = scratch.File(name + ".png"), labels = scratch.File(name + ".labels.jsonl");
    // The data folder is named after the shot, so two shots with different names in one scratch
    // folder do not share progress.
    e2e::GameRun run = e2e::PlayGame(scratch, scratch.File("data_" + name), script,
                                     "--screenshot '" + png + "' --label-report '" + labels + "' " + extra);
    // Exit codes 0 and 1 are both accepted here. These are EXPECT checks because ASSERT needs a
    // function returning void, so after a failure the caller still gets a Shot, perhaps with a
    // default picture or an empty report.
    EXPECT_LE(run.exitCode, 1) << name << ": " << run.output;
    Shot shot;
    auto loaded = PixelBuffer::LoadPng(png);
    EXPECT_TRUE(loaded.ok()) << name;
    if (loaded.ok()) shot.picture = std::move(*loaded);
    shot.report = ReadReport(labels);
    return shot;
}

// [SECTION] Every screen of the gallery

TEST(ScreenGallery, EveryLabelOnEveryScreenIsLegible) {
    TempDir scratch;
    std::string command = std::string(ZUV_SOURCE_DIR) + "/scripts/screens --build '" + ZUV_BINARY_DIR + "' --out '" +
                          scratch.File("shots") + "' --labels --png";
    // The script runs once for the whole gallery; the loop below only reads the reports it left in
    // the shots folder.
    e2e::GameRun run = e2e::RunCommand(command, scratch.File("screens.txt"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const char* screens[] = {"splash",          "menu",       "level_list_scrolled", "locked_level",
                             "run",             "continue_offer", "results",         "win_panel",
                             "shop",            "settings",   "credits",             "rate_prompt",
                             "download_progress", "download_error", "advertisement", "my_songs"};
    for (const char* screen : screens) {
        SCOPED_TRACE(screen);
        Report report = ReadReport(scratch.File(std::string("shots/") + screen + ".labels.jsonl"));
        int read = 0;
        for (const auto& label : report.labels) {
            if (label["covered"]) continue;  // under a popup's backdrop: not meant to be read
            ++read;
            std::string what = label["label"].get<std::string>() + " \"" + label["text"].get<std::string>() + "\"";
            EXPECT_GE(label["contrast"].get<double>(), kLegible) << what;
            EXPECT_GE(label["px"].get<double>(), kSmallest) << what;
        }
        // Without this count, a missing or empty report would pass, since the loop above would
        // have nothing to check.
        EXPECT_GT(read, 0) << "a screen with no label to read";
    }
}

// [SECTION] The popups

struct TitledPopup {
    // Serves as the test's name suffix, which gtest requires to be unique and free of spaces and
    // punctuation, and as the stem of the files Take writes.
    const char* name;
    const char* script;
    // Further command line flags for the game, or an empty string for none.
    const char* extra;
    const char* title;  // the end of the title's path, and its text
    const char* text;
    const char* close;  // the end of the close button's path
};

// gtest finds this overload by argument lookup and prints the popup's name in its messages instead
// of the struct's raw bytes.
void PrintTo(const TitledPopup& p, std::ostream* os) { *os << p.name; }

class PopupTitle : public ::testing::TestWithParam<TitledPopup> {};

TEST_P(PopupTitle, StaysClearOfTheCloseButtonAndCentred) {
    const TitledPopup& c = GetParam();
    TempDir scratch;
    Shot shot = Take(scratch, c.name, c.script, c.extra);
    const nlohmann::json* title = shot.report.Label(c.title);
    const nlohmann::json* close = shot.report.Button(c.close);
    // Stops the test here if either path was not found, as both pointers are dereferenced below.
    ASSERT_TRUE(title && close);
    EXPECT_EQ((*title)["text"], c.text);
    EXPECT_FALSE(BoxOf(*title).Meets(BoxOf(*close)));
    // 540 is half the canvas width of 1080. The tolerance of 4 also covers CentreX dropping a
    // half: edges 300 and 781 give 540.
    EXPECT_NEAR(BoxOf(*title).CentreX(), 540, 4) << "the title stays centred on the card";
}

INSTANTIATE_TEST_SUITE_P(
    Popups, PopupTitle,
    ::testing::Values(TitledPopup{"NotEnoughDiamonds", R"({"after":{"ev":"ready","screen":"menu"}}
{"click":"Level_4/ButtonDiamond"}
{"after":{"ev":"panel","name":"NotDiamondObj","open":true},"delay":1.5,"quit":true}
)",
                                  "", "NotDiamondObj/NoDiamondMove/Title", "Not enough diamonds",
                                  "NoDiamondMove/ButtonXNotDiamond"},
                      TitledPopup{"AddASong", R"({"after":{"ev":"ready","screen":"menu"}}
{"click":"MySongs/ButtonMySongs"}
{"t":4.5,"quit":true}
)",
                                  "", "MYSONGS/MySongsMove/Title", "Add a song", "MySongsMove/ButtonXMySongs"},
                      TitledPopup{"Win", R"({"after":{"ev":"ready","screen":"menu"}}
{"click":"Level_1/ButtonPlay"}
{"after":{"ev":"panel","name":"WINNER","open":true},"delay":1.5,"quit":true}
)",
                                  "--autoplay", "WINNER/WinScale/Title", "LEVEL COMPLETE!", "WINNER/ButtonXWin"}),
    [](const auto& info) { return std::string(info.param.name); });

bool Pink(int r, int g, int b) { return r > 200 && g < 140 && b > 100 && b < 190; }

TEST(ScreenPanels, TheContinueRingDrainsWithTheCountdownAndBetweenItsNumbers) {
    // The ring (420 units wide, 100 above the card's centre at 40) and the seconds after the offer opens.
    const float x0 = (540 - 215) / 1080.0f, x1 = (540 + 215) / 1080.0f;
    // The ring's centre lies at 960 - 40 - 100 = 820 from the top, so the box runs from 605 to
    // 1035, which leaves 5 units around the ring. Dividing by the canvas size gives the fractions
    // CountPixels takes.
    const float y0 = (960 - 140 - 215) / 1920.0f, y1 = (960 - 140 + 215) / 1920.0f;
    // The pair 5.0 and 5.5 falls within one number of the countdown, so a ring that moved only
    // when the number changes would fail. The last time lies past the end of the ten seconds.
    const double at[] = {0.2, 5.0, 5.5, 8.0, 10.5};
    std::vector<int> arc;
    for (double seconds : at) {
        // Take keeps only a run's last frame, so each time needs its own run. A new scratch folder
        // per pass lets them all use the name "ring" without sharing data.
        TempDir scratch;
        Shot shot = Take(scratch, "ring", R"({"after":{"ev":"ready","screen":"menu"}}
{"click":"Level_1/ButtonPlay"}
{"after":{"ev":"ready","screen":"run"},"pointer":"down","x":540,"y":600}
{"after":{"ev":"panel","name":"CONTINUES","open":true},"delay":)" + std::to_string(seconds) +
                                                 R"(,"quit":true}
)");
        arc.push_back(CountPixels(shot.picture, x0, y0, x1, y1, Pink));
    }
    EXPECT_GT(arc[0], 20000) << "a full ring at \"10\"";
    // Compares samples 1 to 3 with the one before, asking for a drop of over 3%. From 5.0 to 5.5 s
    // an even drain goes from 50% to 45% of the ring, a drop of a tenth. The last sample has its
    // own check below.
    for (size_t k = 1; k < arc.size() - 1; ++k) EXPECT_LT(arc[k], arc[k - 1] * 0.97) << "at " << at[k] << " s";
    // The margin is a tenth of the full ring: with 30000 pixels at the start, 12000 to 18000 pass.
    EXPECT_NEAR(arc[1], arc[0] / 2, arc[0] / 10) << "half the ring at \"5\"";
    EXPECT_LT(arc.back(), 50) << "an empty ring at \"0\"";
}

// Blue has to lead both other channels by a margin, which keeps greys and near blacks out.
bool Navy(int r, int g, int b) { return b >= 50 && b > r + 25 && b > g + 20; }

TEST(ScreenPanels, TheWinCardStandsWholeOnceTheBonusIsTaken) {
    TempDir scratch;
    Shot shot = Take(scratch, "won", R"({"after":{"ev":"ready","screen":"menu"}}
{"click":"Level_1/ButtonPlay"}
{"after":{"ev":"panel","name":"WINNER","open":true},"delay":1.5}
{"click":"WINNER/ButonAdsRewardWin"}
{"after":{"ev":"reward","id":7},"delay":1.5,"quit":true}
)",
                     "--autoplay");
    // The report lists active buttons only, so a null result means the button has gone.
    EXPECT_EQ(shot.report.Button("WINNER/ButonAdsRewardWin"), nullptr) << "the bonus is taken";
    const nlohmann::json* total = shot.report.Label("WINNER/WinScale/txtDiamondWin");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ((*total)["text"], "50");
    // Down the card's middle from the total: the card's navy ends within a margin, not a half card.
    int y = BoxOf(*total).y1 + 20, card = 0;
    // Steps down one pixel row at a time through a band 108 pixels wide (0.45 to 0.55 of 1080) and
    // stops at the first row with 80 navy pixels or fewer. Dividing by 1920 relies on the headless
    // picture having the canvas height.
    while (y < shot.picture.height &&
           CountPixels(shot.picture, 0.45f, y / 1920.0f, 0.55f, (y + 1) / 1920.0f, Navy) > 80) ++y, ++card;
    EXPECT_GT(card, 20);
    EXPECT_LT(card, 200) << "empty card under the total";
}

// The lead over red matters for lighter shades: with red at 130, blue must exceed 190, not just
// 150.
bool Cyan(int r, int g, int b) { return b > 150 && g > 110 && r < 140 && b > r + 60; }

TEST(ScreenPanels, TheDownloadErrorIsACentredCardWithThePopupsButtons) {
    TempDir scratch;
    // Level 2 has to be downloaded, and the content address names a local port where no server is
    // expected to answer, so the download fails and the panel opens.
    Shot shot = Take(scratch, "error", R"({"after":{"ev":"ready","screen":"menu"}}
{"click":"Level_2/ButtonPlay"}
{"after":{"ev":"panel","name":"ErrorNetwork","open":true},"delay":1.5,"quit":true}
)",
                     "--content-url http://127.0.0.1:9/song_");
    for (const char* name : {"ErrorNetwork/RetryButton", "ErrorNetwork/ButtonHome"}) {
        SCOPED_TRACE(name);
        const nlohmann::json* button = shot.report.Button(name);
        // A missing button ends the whole test here, not just this pass, so code after the loop
        // may rely on both buttons being present.
        ASSERT_NE(button, nullptr);
        Box b = BoxOf(*button);
        EXPECT_NEAR(b.CentreX(), 540, 2);
        EXPECT_EQ(b.x1 - b.x0, 640) << "the popups' pill";
        EXPECT_EQ(b.y1 - b.y0, 170);
        EXPECT_GT(b.y0, 500) << "in the middle of the screen, not at its bottom edge";
        EXPECT_LT(b.y1, 1300);
    }
    // The card's light border on both sides at the height of the buttons.
    EXPECT_GT(CountPixels(shot.picture, 0.05f, 0.4f, 0.12f, 0.5f, Cyan), 300);
    // This strip mirrors the left one (0.88 = 1 - 0.12, 0.95 = 1 - 0.05), so an off-centre card
    // would lose its border from one of them.
    EXPECT_GT(CountPixels(shot.picture, 0.88f, 0.4f, 0.95f, 0.5f, Cyan), 300);
    EXPECT_NE(shot.report.Label("Loading/txtLoading"), nullptr) << "\"Download Error!\" still shows under the card";
    const nlohmann::json* status = shot.report.Label("txtLoading");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ((*status)["text"], "Download Error!");
    // The gallery test skips covered labels, so this one has to be uncovered for its contrast to
    // count.
    EXPECT_FALSE((*status)["covered"]) << "read at full strength, so its contrast is measured";
    EXPECT_GE((*status)["contrast"].get<double>(), kLegible);
    // The label must start more than 90 pixels below the home button: if the button ends at 1100,
    // the text may start at 1191 at the earliest.
    EXPECT_GT(BoxOf(*status).y0, BoxOf(*shot.report.Button("ErrorNetwork/ButtonHome")).y1 + 90);
}

}  // namespace
