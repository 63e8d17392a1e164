/*
 * Runs the onset detector on a built song whose note times are listed in a JSON file beside it,
 * then on input that is no song, so the song content must be built before these tests run.
 */
#include "Onsets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace {

std::string Built(const std::string& name) { return std::string(ZUV_BINARY_DIR) + "/content/songs/" + name; }

std::vector<double> ReferenceNotes(const std::string& name) {
    std::ifstream in(Built(name));
    return nlohmann::json::parse(in)["notes"].get<std::vector<double>>();
}

}  // namespace

// The synthesizer knows where its notes are; the detector, which does not, must find nearly all of them.
TEST(Onsets, FindTheNotesOfASynthesizedSong) {
    auto onsets = levelgen::DetectOnsets(Built("song_1.ogg"), 0.25);
    ASSERT_TRUE(onsets.ok()) << onsets.error().message;
    EXPECT_TRUE(std::is_sorted(onsets->begin(), onsets->end()));
    // 0.25 s is the gap asked of the detector; 1e-9 allows for rounding.
    for (size_t i = 1; i < onsets->size(); ++i) EXPECT_GE((*onsets)[i] - (*onsets)[i - 1], 0.25 - 1e-9);

    std::vector<double> notes = ReferenceNotes("song_1.notes.json");
    size_t found = 0;
    for (double t : notes) {
        // The search needs the sorted order checked above. It gives the earliest onset that could
        // match: a note at 1.00 s is found by one from 0.97 to 1.03.
        auto it = std::lower_bound(onsets->begin(), onsets->end(), t - 0.03);
        if (it != onsets->end() && std::fabs(*it - t) <= 0.03) ++found;
    }
    EXPECT_GE(static_cast<double>(found), 0.9 * static_cast<double>(notes.size()));
}

TEST(Onsets, AFileThatIsNotASongIsAnError) {
    zuv::Log::SetEcho(false);
    std::string path = std::string(ZUV_BINARY_DIR) + "/onsets-not-a-song.ogg";
    std::ofstream(path) << "this is not an Ogg Vorbis file";
    EXPECT_FALSE(levelgen::DetectOnsets(path, 0.25).ok());
    EXPECT_FALSE(levelgen::DetectOnsets(path + ".missing", 0.25).ok());
    zuv::Log::SetEcho(true);
}
