// Publishing a 13th song as a designer does: the designers' tools make its song, map and archive,
// pack adds it to the game's song manifest, and the game downloads and plays it from the content
// server, while the levels published before it still play against the same manifest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/ContentServer.h"
#include "e2e/GameRun.h"
#include "platform/io/Files.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kBuild = ZUV_BINARY_DIR;

// The game's content in one folder, as an install lays it out: what the build made over what is
// committed, without the archives that only the content server hands out.
void CopyContent(const std::string& to) {
    fs::copy(std::string(ZUV_SOURCE_DIR_FOR_TESTS) + "/content", to, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(kBuild + "/content"))
        if (entry.path().filename() != "server")
            fs::copy(entry.path(), to + "/" + entry.path().filename().string(),
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// A short song: ten bars at 100 beats a minute, then room for the win flight: 27.5 seconds.
const char* const kSong = R"({"title": "Harbour Lights", "bpm": 100, "key": "E", "mode": "minor", "length": 27.5,
    "seed": 1313, "groove": "house", "progression": [0, 5, 3, 4, 0, 5, 3, 4],
    "progressionB": [3, 4, 0, 5, 3, 4, 6, 4], "lead": "saw", "bass": "square",
    "sections": [{"bars": 2, "drums": "intro", "bass": "none", "chords": "pad", "lead": "none"},
                 {"bars": 8, "drums": "groove", "bass": "groove", "chords": "pluck", "lead": "hook"}]})";

TEST(PublishSong, AThirteenthSongIsDownloadedAndPlayedAndThePublishedLevelsStillPlay) {
    zuv::test::TempDir scratch;
    const std::string content = scratch.File("content"), songs = scratch.File("songs"), server = scratch.File("server");
    CopyContent(content);
    fs::create_directories(songs);
    fs::create_directories(server);

    // The song, and its map from the onsets found in it at the speed of its catalogue entry.
    std::ofstream(scratch.File("song_13.json")) << kSong;
    e2e::GameRun synth = e2e::RunCommand(kBuild + "/songsynth song '" + scratch.File("song_13.json") + "' --ogg '" + songs +
                        "/song_13.ogg' --notes '" + scratch.File("song_13.notes.json") + "'",
                    scratch.File("songsynth.log"));
    ASSERT_EQ(synth.exitCode, 0) << synth.output;
    e2e::GameRun mapped = e2e::RunCommand(kBuild + "/levelgen --song '" + songs + "/song_13.ogg' --speed 900 --level 13 --out '" +
                           content + "/LevelData/Level_13.json'",
                       scratch.File("levelgen.log"));
    ASSERT_EQ(mapped.exitCode, 0) << mapped.output;
    nlohmann::json catalogue = nlohmann::json::parse(*zuv::Files::ReadText(content + "/Level.json"));
    catalogue["Level"].push_back({{"id", 13}, {"name", "Harbour Lights"}, {"singer", "The Designer"}, {"speed", 900},
                                  {"type", 2}, {"price", 0}, {"ishot", true}});
    ASSERT_TRUE(zuv::Files::WriteText(content + "/Level.json", catalogue.dump(2)));

    // The archives published before, on the server with the new one beside them; the manifest
    // that ships with the game gains level 13.
    for (int id = 2; id <= 12; ++id)
        fs::copy_file(kBuild + "/content/server/song_" + std::to_string(id), server + "/song_" + std::to_string(id));
    e2e::GameRun packed = e2e::RunCommand(kBuild + "/pack --level 13 --songs-dir '" + songs + "' --out-dir '" + server + "' --manifest '" +
                         content + "/SongArchives.json'",
                     scratch.File("pack.log"));
    ASSERT_EQ(packed.exitCode, 0) << packed.output;

    e2e::ContentServer contentServer(scratch.File("port"), "", server);
    ASSERT_TRUE(contentServer.up()) << "the content server did not start";
    for (int level : {13, 2}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string trace = scratch.File("trace_" + std::to_string(level) + ".jsonl");
        e2e::GameRun played = e2e::RunCommand("'" + kBuild + "/zuvstepper' --content-dir '" + content + "' play-map --level " +
                             std::to_string(level) + " --autoplay --headless --data-dir '" + scratch.File("data") +
                             "' --content-url " + contentServer.url() + " --trace '" + trace + "'",
                         scratch.File("play.log"));
        EXPECT_EQ(played.exitCode, 0) << played.output;  // won
        // Downloaded from this server (the data folder held no copy), and its own song played.
        const std::string clip = "song_" + std::to_string(level) + ".ogg";
        bool downloaded = false, heard = false;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);) {
            nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
            if (e.is_discarded()) continue;
            downloaded |= e["ev"] == "download" && e["id"] == level && e["state"] == "done";
            heard |= e["ev"] == "music" && e["action"] == "play" && e["clip"] == clip;
        }
        EXPECT_TRUE(downloaded);
        EXPECT_TRUE(heard);
    }
}

}  // namespace
