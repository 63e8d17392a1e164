// The twelve songs as a listener tells them apart: each its own groove and chords, a hook in the
// menu's sixteen-second preview, a lead with phrases that answer one another, and breakdowns that
// drop away before the drops hit.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "Loudness.h"
#include "Song.h"
#include "platform/audio/AudioClip.h"

namespace {

constexpr int kSongs = 12;

// Reads from the source tree, not the build. If the file is missing or malformed, parse throws and
// the calling test fails.
songsynth::SongDescription Description(int id) {
    std::ifstream in(std::string(ZUV_SOURCE_DIR) + "/content/songs/song_" + std::to_string(id) + ".json");
    return songsynth::SongDescription::FromJson(nlohmann::json::parse(in));
}

}  // namespace

TEST(SongArrangement, NoTwoSongsShareAGrooveOrAProgression) {
    std::vector<songsynth::SongDescription> songs;
    std::vector<songsynth::Score> scores;
    for (int id = 1; id <= kSongs; ++id) {
        songs.push_back(Description(id));
        scores.push_back(songsynth::ComposeSong(songs.back()));
    }
    // One set takes both progressions of every song, so all 24 must differ, across songs and
    // within one. The second value insert returns is false for a repeat.
    std::set<std::vector<int>> progressions;
    for (size_t a = 0; a < scores.size(); ++a) {
        EXPECT_EQ(songs[a].progressionA.size(), 8u) << "song " << a + 1;
        EXPECT_EQ(songs[a].progressionB.size(), 8u) << "song " << a + 1;
        EXPECT_NE(songs[a].progressionA, songs[a].progressionB) << "song " << a + 1 << ": the B section changes";
        EXPECT_TRUE(progressions.insert(songs[a].progressionA).second) << "song " << a + 1 << " repeats a progression";
        EXPECT_TRUE(progressions.insert(songs[a].progressionB).second) << "song " << a + 1 << " repeats a progression";
        // Starting at a + 1 compares each pair once, 66 pairs for twelve songs, and never a song
        // with itself, which would score 1.
        for (size_t b = a + 1; b < scores.size(); ++b) {
            EXPECT_LT(songsynth::GrooveSimilarity(scores[a], scores[b]), 0.9) << "songs " << a + 1 << " and " << b + 1;
            EXPECT_LT(songsynth::ChordSimilarity(scores[a], scores[b]), 0.9) << "songs " << a + 1 << " and " << b + 1;
        }
    }
}

// Shows that the 0.9 limit in the test above means something: the measures reach 1 for equal
// scores and fall below the limit when the music changes.
TEST(SongArrangement, SimilarityMeasuresSeeTheDifference) {
    // A song against itself is the same; against one with another groove and chords it is not.
    const songsynth::Score one = songsynth::ComposeSong(Description(1));
    EXPECT_NEAR(songsynth::GrooveSimilarity(one, one), 1.0, 1e-9);
    EXPECT_NEAR(songsynth::ChordSimilarity(one, one), 1.0, 1e-9);
    songsynth::SongDescription other = Description(1);
    // Picks a groove that differs from the song's own, whatever the description says, so the test
    // survives an edit to song 1.
    other.groove = other.groove == "halftime" ? "house" : "halftime";
    // The chords stay the same and only trade sections, so the chord measure has to notice where
    // they fall.
    std::swap(other.progressionA, other.progressionB);
    const songsynth::Score changed = songsynth::ComposeSong(other);
    EXPECT_LT(songsynth::GrooveSimilarity(one, changed), 0.9);
    EXPECT_LT(songsynth::ChordSimilarity(one, changed), 0.5);
}

class SongStory : public testing::TestWithParam<int> {};

// Works from two sources: the score, composed here from the description, and the built .ogg.
// Section bars from the description locate the audio to measure, so both must come from the same
// description.
TEST_P(SongStory, HookInThePreviewPhrasesAndBreakdownsBeforeDrops) {
    const songsynth::SongDescription song = Description(GetParam());
    const songsynth::Score score = songsynth::ComposeSong(song);
    EXPECT_GE(score.firstLead, 0.0);
    EXPECT_LE(score.hookEnd, 16.0) << "the hook is heard whole in the preview";
    EXPECT_GE(score.leadPhrases, 4);

    const std::string path =
        std::string(ZUV_BINARY_DIR) + "/content/songs/song_" + std::to_string(GetParam()) + ".ogg";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path << " missing: build the content_audio target";
    auto clip = zuv::AudioClip::FromOgg({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()},
                                        path, false);
    ASSERT_TRUE(clip.ok()) << clip.error().message;
    const std::vector<float>& samples = (*clip)->Samples();

    // Every breakdown has no kick and sits at least 6 LU under the drop that follows it.
    const double bar = 4 * song.Beat();
    // Sections store only their lengths, so firstBar adds them up: lengths of 8, 8 and 4 bars
    // start at 0, 8 and 16.
    int firstBar = 0, breakdowns = 0;
    for (size_t i = 0; i < song.sections.size(); ++i) {
        const songsynth::Section& s = song.sections[i];
        const int endBar = firstBar + s.bars;
        if (s.drums == "break") {
            ++breakdowns;
            // The range leaves out endBar, because a kick there already belongs to the next
            // section.
            for (const songsynth::ScoreEvent& e : score.events)
                EXPECT_FALSE(e.part == songsynth::Part::Kick && e.bar >= firstBar && e.bar < endBar)
                    << "a kick in the breakdown at bar " << e.bar;
            int dropBar = endBar;
            size_t k = i + 1;
            // Passes over whatever lies between the breakdown and the next section with full
            // drums. A breakdown over bars 16 to 23 and then a 4-bar build put dropBar at 28.
            for (; k < song.sections.size() && song.sections[k].drums != "full"; ++k) dropBar += song.sections[k].bars;
            // Has to stop the test here: with no drop left, k is past the end and sections[k]
            // below would read outside the vector.
            ASSERT_LT(k, song.sections.size()) << "a drop follows the breakdown";
            const double down = songsynth::LoudnessBetween(samples, (*clip)->Frequency(), firstBar * bar, endBar * bar);
            const double drop = songsynth::LoudnessBetween(samples, (*clip)->Frequency(), dropBar * bar,
                                                           (dropBar + song.sections[k].bars) * bar);
            // A drop at -12 needs its breakdown at -18 or lower.
            EXPECT_LE(down, drop - 6.0) << "breakdown at bar " << firstBar;
            // A later breakdown replaces the value under the same key, so the report keeps the
            // last one.
            RecordProperty("breakdown_lu_below_drop", std::to_string(drop - down));
        }
        // Runs for every section, not just breakdowns, or the later start bars would be wrong.
        firstBar = endBar;
    }
    // Without this, a song with no breakdown would pass with nothing compared.
    EXPECT_GE(breakdowns, 1);
}

// Range leaves out its end, hence the + 1 to reach song 12.
INSTANTIATE_TEST_SUITE_P(EverySong, SongStory, testing::Range(1, kSongs + 1),
                         [](const testing::TestParamInfo<int>& info) {
                             return "song_" + std::to_string(info.param);
                         });
