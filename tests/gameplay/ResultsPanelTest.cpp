/*
 * Opens the results panel in a headless play world and checks what it pays, stores, shows and
 * plays. Most tests set a score and star count by hand and call ShowEndGame, while the restart
 * test gets there through a missed tile and a declined continue. Time moves only when a test runs
 * the headless clock, so a check made right after opening sees the panel before its animations.
 * The trace supplies sounds, store writes and panel events, and `mark` is set just before a step
 * so that earlier events are left out.
 */
#include "PanelFixture.h"

#include <algorithm>
#include <ostream>

using namespace zuv;

namespace {

struct Payout {
    int score, stars;
    // The division comes first and drops the remainder: 57 points and 2 stars give 5 + 20 = 25.
    int diamonds;  // score / 10 + stars * 10, truncated
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Payout; without it a failing case would print the parameter as raw bytes.
void PrintTo(const Payout& p, std::ostream* os) {
    *os << p.score << " points, " << p.stars << " stars -> " << p.diamonds << " diamonds";
}

class PayoutTest : public PanelFixture, public ::testing::WithParamInterface<Payout> {};

}  // namespace

TEST_P(PayoutTest, IsBookedAtOnceAndCountedUp) {
    const Payout p = GetParam();
    ShowResults(p.score, p.stars);
    EXPECT_EQ(screen().iDiamondPlus, p.diamonds);
    EXPECT_EQ(Balance(), p.diamonds);
    auto payout = Events("payout", mark);
    ASSERT_EQ(payout.size(), 1u);
    EXPECT_EQ(payout[0]["diamonds"], p.diamonds);
    EXPECT_EQ(payout[0]["stars"], p.stars);
    EXPECT_EQ(payout[0]["score"], p.score);
    // The store already holds the full payout here while the labels still start from the old
    // figures, so the animation is display only.
    EXPECT_EQ(screen().txtDiamondPlusEG->text(), "0");
    EXPECT_EQ(screen().txtScoreEG->text(), "0");
    EXPECT_EQ(DATA::instance->txtDiamondEnd->text(), "0");  // the balance before the payout
    EXPECT_TRUE(Showing(screen().ButtonX2Diamond));

    // The slowest row is the one with three stars: its count-up starts at 1.5 s and takes 1 s for
    // a score below 200, so it is done by about 2.5 s.
    Headless::RunSeconds(6);  // stars and count-up are over
    EXPECT_EQ(screen().txtScoreEG->text(), std::to_string(p.score));
    // An empty payout keeps a bare "0" without the plus sign, and its diamond sound is left out
    // too.
    EXPECT_EQ(screen().txtDiamondPlusEG->text(), p.diamonds ? "+" + std::to_string(p.diamonds) : "0");
    EXPECT_EQ(DATA::instance->txtDiamondEnd->text(), std::to_string(p.diamonds));
    std::vector<std::string> sounds = Sounds(mark);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Sound_DiamondBuy"), p.diamonds ? 1 : 0);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Sound_StarEnd"), p.stars);
    EXPECT_EQ(Balance(), p.diamonds);  // counting the label up adds nothing
}

// The rows sit at the edges of the truncation: 9 points pay nothing, 10 and 19 both pay 1, and 8
// points with 3 stars pay 0 + 30.
INSTANTIATE_TEST_SUITE_P(Table, PayoutTest,
                         ::testing::Values(Payout{0, 0, 0}, Payout{9, 0, 0}, Payout{10, 0, 1}, Payout{19, 0, 1},
                                           Payout{57, 2, 25}, Payout{8, 3, 30}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them unique; the fifth row becomes
                             // "57Points2Stars".
                             return std::to_string(info.param.score) + "Points" + std::to_string(info.param.stars) +
                                    "Stars";
                         });

using ResultsPanelTest = PanelFixture;

TEST_F(ResultsPanelTest, OpensWithTheSongNameAndEmptiesTheRunScore) {
    WriteMap(1, MapJson(StraightMap(6)));
    DATA::listLevels[0].nameLevel = "Neon Rain";
    SpawnAndArm(1);
    // A visible score goes in first, since a label that was already blank would pass the check
    // below without being cleared.
    screen().txtScoreOnGame->SetText("12");
    screen().ShowEndGame();
    EXPECT_EQ(screen().txtNameSongEG->text(), "Neon Rain");
    EXPECT_EQ(screen().txtScoreOnGame->text(), "");
    auto panels = Events("panel");
    ASSERT_FALSE(panels.empty());
    EXPECT_EQ(panels.back()["name"], "ENDGAME");
    EXPECT_EQ(panels.back()["open"], true);
}

// Longer counts for larger scores: the score label runs for d seconds, then shows the score.
TEST_F(ResultsPanelTest, CountUpTakesOneTwoOrThreeSeconds) {
    struct Case {
        int score;
        double seconds;
    };
    WriteMap(1, MapJson(StraightMap(6)));
    SpawnAndArm(1);
    // The scores stand on both sides of each step: 199 still takes one second and 200 takes two,
    // 299 takes two and 300 takes three.
    for (Case c : {Case{0, 1}, Case{199, 1}, Case{200, 2}, Case{299, 2}, Case{300, 3}, Case{5000, 3}}) {
        SCOPED_TRACE(c.score);
        screen().iScore = c.score;
        screen().iStar = 0;  // no stars: the count-up starts at once
        screen().ShowEndGame();
        Text& label = *screen().txtScoreEG;
        // The two checks bracket the end of the count: still running 0.05 s before it, finished
        // 0.05 s after it.
        Headless::RunSeconds(c.seconds - 0.05);
        EXPECT_TRUE(Tween::IsTweening(&label));
        Headless::RunSeconds(0.1);
        EXPECT_FALSE(Tween::IsTweening(&label));
        EXPECT_EQ(label.text(), std::to_string(c.score));
    }
}

// Each earned star fades in and pulses half a second after the one before, with its sound when
// the fade ends; the count-up follows at 1.25 s (one or two stars) or with the third star.
TEST_F(ResultsPanelTest, StarsPopInOnTheirBeatAndTheCountUpFollows) {
    struct Case {
        int stars;
        std::vector<double> starSounds;  // seconds after the panel opened
        double countUp;
    };
    WriteMap(1, MapJson(StraightMap(6)));
    SpawnAndArm(1);
    // Sounds can only fall on a frame, so a time may be off by one frame, plus a little for
    // rounding.
    const double frame = Headless::frameSeconds();
    for (const Case& c : {Case{0, {}, 0}, Case{1, {0.5}, 1.25}, Case{2, {0.5, 1.0}, 1.25},
                          Case{3, {0.5, 1.0, 1.5}, 1.5}}) {
        SCOPED_TRACE(c.stars);
        screen().iScore = 42;
        screen().iStar = c.stars;
        mark = trace.size();
        // Trace times are game times, so the opening time is subtracted to compare them with the
        // table.
        const double opened = Time::time();
        screen().ShowEndGame();
        Image* stars[3] = {screen().Star_1.get(), screen().Star_2.get(), screen().Star_3.get()};
        Headless::RunSeconds(0.15 + frame / 2);  // the first star's peak
        if (c.stars > 0) {
            EXPECT_NEAR(stars[0]->transform().localScale().x, 2.5f, 0.1f);
        }
        // This brings the clock to about 2.15 s after opening, past the third star's sound at 1.5
        // s.
        Headless::RunSeconds(2);

        std::vector<double> got;
        for (double t : SoundTimes("Sound_StarEnd", mark)) got.push_back(t - opened);
        ASSERT_EQ(got.size(), c.starSounds.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.starSounds[i], frame + 1e-9) << "star " << i;
        std::vector<double> countUp = SoundTimes("Sound_UpScore", mark);
        ASSERT_EQ(countUp.size(), 1u);
        EXPECT_NEAR(countUp[0] - opened, c.countUp, frame + 1e-9);
        for (int k = 0; k < 3; ++k) {
            // Stars that were not earned stay fully transparent, yet all three must be back at
            // normal scale once the pulses are over.
            EXPECT_FLOAT_EQ(stars[k]->color.a, k < c.stars ? 1.0f : 0.0f) << "star " << k;
            EXPECT_FLOAT_EQ(stars[k]->transform().localScale().x, 1.0f) << "star " << k;
        }
        // A score of 42 counts for one second and starts no later than 1.5 s, so nothing is left
        // running when the panel is opened again.
        Headless::RunSeconds(1.5);  // the count-up ends before the next case
    }
}

// The run is booked before the first animation frame: leaving at once keeps it.
TEST_F(ResultsPanelTest, PayoutAndBestStarsAreStoredBeforeAnyAnimation) {
    ShowResults(57, 2);
    {
        // A second store opened on the same path reads what was written to disk, not the values
        // the running game holds in memory.
        KeyValueStore reopened(KeyValueStore::Instance().Path());
        EXPECT_EQ(reopened.GetInt("KEY_DIAMOND"), 25);
        EXPECT_EQ(reopened.GetInt("KEY_LEVEL_STAR1"), 2);
        EXPECT_EQ(reopened.GetInt("KEY_STAR"), 2);
    }
    std::vector<std::pair<std::string, int>> writes;
    for (const auto& e : Events("store", mark)) writes.emplace_back(e["key"], e["value"]);
    // The comparison is exact: three writes, in this order, with no key written twice.
    EXPECT_EQ(writes, (std::vector<std::pair<std::string, int>>{{"KEY_DIAMOND", 25}, {"KEY_LEVEL_STAR1", 2},
                                                                {"KEY_STAR", 2}}));
    // No frame has run since the panel opened, so this leaves before any star or count-up has
    // moved. The second that follows would expose a late animation changing the balance.
    Click("ENDGAME/ButtonHome");
    Headless::RunSeconds(1);
    EXPECT_FALSE(screen().gameObject()->activeSelf());
    EXPECT_EQ(Balance(), 25);
    EXPECT_EQ(DATA::instance->Get_Level_Star(1), 2);
}

TEST_F(ResultsPanelTest, DoublePayoutPaysTheRunOnceMorePerPanel) {
    ShowResults(57, 2);
    // With two stars the count-up ends at about 2.25 s, so its sounds fall before the mark set
    // next.
    Headless::RunSeconds(4);
    mark = trace.size();
    Click("ENDGAME/Buttonx2Diamond");  // no ad manager: nothing is shown, nothing paid
    EXPECT_EQ(Sounds(mark), std::vector<std::string>{"Sound_Click"});
    EXPECT_EQ(Balance(), 25);

    // The reward callback is called directly because no ad manager is there to do it; it adds the
    // run's 25 again, giving 50.
    screen().AdsDone_x2Diamond();
    EXPECT_EQ(Balance(), 50);
    EXPECT_FALSE(Showing(screen().ButtonX2Diamond));
    EXPECT_EQ(Sounds(mark).back(), "Sound_RewardDiamond");
    screen().AdsDone_x2Diamond();  // the button has gone: once per results panel
    EXPECT_EQ(Balance(), 50);
    Headless::RunSeconds(0.5);
    EXPECT_EQ(DATA::instance->txtDiamondEnd->text(), "50");
    EXPECT_EQ(screen().txtDiamondPlusEG->text(), "+25");  // the run's figure stays

    screen().ShowEndGame();  // the next results bring the button back
    EXPECT_TRUE(Showing(screen().ButtonX2Diamond));
}

TEST_F(ResultsPanelTest, AnEmptyRunStillOffersTheDoublingAndItPaysNothing) {
    // Three points and no stars come to 0 + 0, so doubling adds nothing although the button is
    // offered.
    ShowResults(3, 0);
    EXPECT_TRUE(Showing(screen().ButtonX2Diamond));
    screen().AdsDone_x2Diamond();
    EXPECT_EQ(Balance(), 0);
}

TEST_F(ResultsPanelTest, RestartPlaysAgainAndHomeLeavesTheScreen) {
    PlayToMiss(3);
    Click("CONTINUES/Button_Nothank");
    ASSERT_TRUE(Showing(screen().ENDGAME));
    mark = trace.size();
    Click("ENDGAME/ButtonRestart");
    EXPECT_FALSE(Showing(screen().ENDGAME));
    EXPECT_TRUE(ball().isStartGame);
    EXPECT_EQ(screen().iScore, 0);
    EXPECT_EQ(Sounds(mark).front(), "Sound_Click");
    auto panels = Events("panel", mark);
    // Restarting closes the results and must open no other panel, so a single event is expected.
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]["open"], false);

    // Cleared so that the comparison below sees only the second run, which misses the same tile of
    // the same map.
    results.clear();
    Tap();
    RunToEnd(10);
    ASSERT_EQ(results, std::vector<std::string>{"miss"});
    Click("CONTINUES/Button_Nothank");
    Click("ENDGAME/ButtonHome");
    Headless::RunSeconds(0.5);
    EXPECT_FALSE(Showing(screen().ENDGAME));
    EXPECT_FALSE(screen().gameObject()->activeSelf());
    EXPECT_EQ(levelRoot(1), nullptr);
    // The balance is checked after both payouts: 2 / 10 truncates to 0 each time, and the points
    // of the two runs are not added together.
    EXPECT_EQ(Balance(), 0);  // two runs of 2 points each pay nothing
}
