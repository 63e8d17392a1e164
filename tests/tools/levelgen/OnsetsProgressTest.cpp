// The onset detector reports how far it has got, for levelgen's progress bar on a long song.
#include <gtest/gtest.h>

#include <string>
#include <filesystem>
#include <string>
#include <vector>

#include "Onsets.h"

TEST(Onsets, ReportProgressFromStartToEndAtMostAHundredTimes) {
    std::vector<double> seen;
    const std::string song = (std::filesystem::path(ZUV_BINARY_DIR) / "content" / "songs" / "song_1.ogg").string();
    auto onsets = levelgen::DetectOnsets(song, 0.25,
                                         [&seen](double done) { seen.push_back(done); });
    ASSERT_TRUE(onsets.ok()) << onsets.error().message;
    ASSERT_FALSE(seen.empty());
    EXPECT_DOUBLE_EQ(seen.front(), 0.0);
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
    EXPECT_LE(seen.size(), 101u);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
}
