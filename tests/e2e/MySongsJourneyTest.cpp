// The player's own song from start to finish: imported on the command line, found under "My songs"
// in the menu, played with autoplay to the results, its best stars on its entry; a file dropped on
// the window, a path typed into the add-a-song field, and removal with the entry's button.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>

#include "e2e/GameRun.h"

using e2e::GameRun;
using e2e::PlayGame;

namespace {

constexpr int kFirstSong = 100001;

std::string Song() { return std::string(ZUV_BINARY_DIR) + "/content/songs/song_1.ogg"; }

// Scrolls the level list to its end: three drags of a finger upwards.
constexpr const char* kScrollToTheEnd = R"({"pointer":"down","x":540,"y":450}
{"pointer":"move","x":540,"y":1000}
{"pointer":"move","x":540,"y":1500}
{"pointer":"up","x":540,"y":1500}
{"pointer":"down","x":540,"y":450}
{"pointer":"move","x":540,"y":1000}
{"pointer":"move","x":540,"y":1500}
{"pointer":"up","x":540,"y":1500}
{"pointer":"down","x":540,"y":450}
{"pointer":"move","x":540,"y":1000}
{"pointer":"move","x":540,"y":1500}
{"pointer":"up","x":540,"y":1500}
)";

class MySongsJourneyTest : public ::testing::Test {
protected:
    std::string data() const { return scratch.File("data"); }
    zuv::test::TempDir scratch;
};

}  // namespace

TEST_F(MySongsJourneyTest, ImportedOnTheCommandLineItIsPlayedFromTheMenuAndKeepsItsStars) {
    std::string out = scratch.File("import.txt");
    std::string cmd = "'" + e2e::Binary() + "' import '" + Song() + "' --data-dir '" + data() + "' >'" + out + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << std::ifstream(out).rdbuf();
    GameRun run = PlayGame(scratch, data(), std::string(R"({"after":{"ev":"ready","screen":"menu"}}
)") + kScrollToTheEnd + R"({"click":"Level_100001/ButtonPlay"}
{"after":{"ev":"panel","name":"WINNER","open":true},"delay":0.5}
{"click":"WINNER/ButtonXWin"}
{"after":{"ev":"panel","name":"ENDGAME","open":true},"delay":0.5}
{"click":"ENDGAME/ButtonHome"}
{"after":{"ev":"ready","screen":"menu"}}
{"quit":true}
)", "--autoplay --ads-fill 0");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.First({{"ev", "log"}, {"text", "WIN"}}).is_null());
    EXPECT_FALSE(run.First({{"ev", "music"}, {"action", "play"}, {"clip", "song_100001.ogg"}}).is_null()) << run.output;
    nlohmann::json stars = run.First({{"ev", "store"}, {"key", "KEY_LEVEL_STAR" + std::to_string(kFirstSong)}});
    ASSERT_FALSE(stars.is_null());
    EXPECT_EQ(stars["value"], 3);
    nlohmann::json entry = run.First({{"ev", "entry"}, {"level", kFirstSong}});
    ASSERT_FALSE(entry.is_null());
    EXPECT_EQ(entry["stars"], "menu_stars_3");
    // No catalogue level was touched by it.
    EXPECT_TRUE(run.First({{"ev", "store"}, {"key", "KEY_LEVEL_STAR1"}}).is_null());
}

TEST_F(MySongsJourneyTest, ADroppedTextIsRefusedATypedPathIsAddedAndTheRemoveButtonDeletesIt) {
    std::string text = scratch.File("lyrics.mp3");
    std::ofstream(text) << "not a song\n";
    GameRun run = PlayGame(scratch, data(), std::string(R"({"after":{"ev":"ready","screen":"menu"}}
{"drop":")") + text + R"("}
{"after":{"ev":"panel","name":"MYSONGS","open":true}}
{"after":{"ev":"ready","screen":"menu"}}
{"click":"ButtonXMySongs"}
)" + kScrollToTheEnd + R"({"click":"ButtonMySongs"}
{"type":")" + Song() + R"("}
{"click":"ButtonHard"}
{"click":"ButtonImport"}
{"after":{"ev":"status","text":"Added: song_1"}}
{"after":{"ev":"ready","screen":"menu"}}
)" + kScrollToTheEnd + R"({"click":"Level_100001/ButtonRemove"}
{"click":"Level_100001/ButtonRemove"}
{"after":{"ev":"removed","level":100001},"quit":true}
)");
    ASSERT_EQ(run.exitCode, 0) << run.output << run.First({{"ev", "script-error"}}).dump();
    // The text file was refused with its reason, the song analysed with its progress shown.
    bool refused = false;
    for (const auto& s : run.Events("status"))
        refused |= s["text"].get<std::string>().find("Not added: the file cannot be read as a song") == 0;
    EXPECT_TRUE(refused) << run.output;
    EXPECT_FALSE(run.First({{"ev", "status"}, {"text", "Analysing the song: 0%"}}).is_null());
    // Which steps the player sees depends on how the analysis and the frames fall on a busy
    // machine; they only ever rise, and end at 100 %.
    std::vector<int> percents;
    for (const auto& s : run.Events("status")) {
        const std::string t = s["text"].get<std::string>();
        if (t.rfind("Analysing the song: ", 0) == 0) percents.push_back(std::stoi(t.substr(20)));
    }
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.empty() ? 0 : percents.back(), 100);
    EXPECT_FALSE(std::filesystem::exists(data() + "/mysongs/song_100001.ogg"));
    std::ifstream index(data() + "/mysongs/index.json");
    EXPECT_EQ(nlohmann::json::parse(index)["songs"].size(), 0u);
}

// Once the song is added the list shows its entry, scrolled to where the player can press it: its
// play button starts it without any scrolling by hand.
TEST_F(MySongsJourneyTest, AfterAddingTheListShowsTheNewEntryAndItsPlayButtonWorks) {
    GameRun run = PlayGame(scratch, data(), std::string(R"({"after":{"ev":"ready","screen":"menu"}}
)") + kScrollToTheEnd + R"({"click":"ButtonMySongs"}
{"type":")" + Song() + R"("}
{"click":"ButtonImport"}
{"after":{"ev":"status","text":"Added: song_1"}}
{"after":{"ev":"ready","screen":"menu"}}
{"click":"Level_100001/ButtonPlay"}
{"after":{"ev":"music","action":"play","clip":"song_100001.ogg"},"quit":true}
)", "--autoplay --ads-fill 0");
    ASSERT_EQ(run.exitCode, 0) << run.output << run.First({{"ev", "script-error"}}).dump();
}

// An imported song is laid again at the next difficulty from its entry, without a new import: the
// entry says so, the index lists the song once at its new difficulty, and the new level plays.
TEST_F(MySongsJourneyTest, TheEntrysDifficultyButtonLaysTheSongAgain) {
    std::string out = scratch.File("import.txt");
    std::string cmd = "'" + e2e::Binary() + "' import '" + Song() + "' --difficulty easy --data-dir '" + data() +
                      "' >'" + out + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << std::ifstream(out).rdbuf();
    GameRun run = PlayGame(scratch, data(), std::string(R"({"after":{"ev":"ready","screen":"menu"}}
)") + kScrollToTheEnd + R"({"click":"Level_100001/ButtonDifficulty"}
{"after":{"ev":"status","text":"Laid again: song_1, normal"}}
{"after":{"ev":"ready","screen":"menu"}}
{"click":"Level_100001/ButtonPlay"}
{"after":{"ev":"panel","name":"WINNER","open":true},"quit":true}
)", "--autoplay --ads-fill 0");
    ASSERT_EQ(run.exitCode, 0) << run.output << run.First({{"ev", "script-error"}}).dump();
    std::ifstream index(data() + "/mysongs/index.json");
    const nlohmann::json songs = nlohmann::json::parse(index)["songs"];
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0]["difficulty"], "normal");
    EXPECT_EQ(songs[0]["id"], kFirstSong);
}
