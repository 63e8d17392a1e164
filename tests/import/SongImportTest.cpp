// Importing the player's own songs: songs made here by the synthesizer, written in each format
// libsndfile writes, are imported and played; files that are no song are refused and add nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Mastering.h"
#include "Song.h"
#include "authoring/MapCheck.h"
#include "import/MySongs.h"
#include "import/SongImport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundFile.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "support/TestSupport.h"

using namespace zuv;

namespace {

// A 33-second song: four sparse bars, then eight bars with the lead; at 90 beats a minute its
// eighths (hats and lead) come at the hard level's cap of three tiles a second.
const songsynth::RenderedSong& TestSong() {
    static const songsynth::RenderedSong song = [] {
        songsynth::RenderedSong made = songsynth::RenderSong(songsynth::SongDescription::FromJson(
            nlohmann::json::parse(R"({"title": "Test Tune", "bpm": 90, "key": "D", "mode": "minor", "length": 33.5,
                "seed": 77, "groove": "house", "progression": [0, 5, 3, 4, 0, 5, 3, 4],
                "progressionB": [3, 4, 0, 5, 3, 4, 6, 4], "lead": "saw", "bass": "saw",
                "sections": [{"bars": 4, "drums": "intro", "bass": "none", "chords": "pad", "lead": "none"},
                             {"bars": 8, "drums": "groove", "bass": "groove", "chords": "pad", "lead": "hook"}]})")));
        songsynth::MasterLoudness(made.stereo, songsynth::kRate, {});  // as the game's songs are
        return made;
    }();
    return song;
}

std::vector<float> Slice(const std::vector<float>& stereo, double seconds) {
    size_t n = std::min(stereo.size(), 2 * static_cast<size_t>(seconds * songsynth::kRate));
    return {stereo.begin(), stereo.begin() + static_cast<std::ptrdiff_t>(n)};
}

// Tile times of a level map at its speed.
std::vector<double> TileTimes(const std::string& map, int speed) {
    std::vector<double> times;
    Result<Json> doc = Json::Parse(map);
    if (!doc) return times;
    Json list = doc->Get("ListNote");
    for (size_t i = 0; i < list.Size(); ++i) times.push_back(list.At(i).Get("pos").At(1).AsFloat() / speed);
    return times;
}

int RunCommand(const std::string& cmd) {
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Binary() { return std::string(ZUV_BINARY_DIR) + "/zuvstepper"; }

struct FormatCase {
    SoundFile::Format format;
    const char* extension;
};

class SongImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        Files::SetDataDir(data.path);
        Log::SetEcho(false);
    }
    void TearDown() override { Log::SetEcho(true); }

    std::string Write(const std::string& name, SoundFile::Format format, const std::vector<float>& stereo,
                      const std::string& title = {}) {
        std::string path = scratch.File(name);
        Status written = SoundFile::Write(path, format, stereo, 2, songsynth::kRate, title);
        EXPECT_TRUE(written.ok()) << name << ": " << (written ? "" : written.error().message);
        return path;
    }
    bool NothingAdded() const {
        return MySongs::Read().empty() && !std::filesystem::exists(MySongs::SongPath(MySongs::kFirstId));
    }

    test::TempDir data, scratch;
};

}  // namespace

// Each format libsndfile writes here: the song is listed with its title tag, its level keeps the
// song's notes, passes the map check, and the game's own run wins it with autoplay.
TEST_F(SongImportTest, EachFormatImportsToAPlayableLevelOnTheSongsNotes) {
    const songsynth::RenderedSong& song = TestSong();
    std::vector<FormatCase> formats = {{SoundFile::Format::Wav, "wav"}, {SoundFile::Format::Flac, "flac"},
                                       {SoundFile::Format::Mp3, "mp3"}, {SoundFile::Format::Ogg, "ogg"}};
    int expectedId = MySongs::kFirstId;
    for (const FormatCase& f : formats) {
        SCOPED_TRACE(f.extension);
        if (!SoundFile::CanWrite(f.format)) {
            std::printf("libsndfile here cannot write .%s; not tested\n", f.extension);
            continue;
        }
        std::string path = Write(std::string("tune.") + f.extension, f.format, song.stereo,
                                 std::string("Test Tune ") + f.extension);
        Result<MySong> imported = SongImport::Import(path, "hard");
        ASSERT_TRUE(imported.ok()) << imported.error().message;
        EXPECT_EQ(imported->id, expectedId++);
        EXPECT_EQ(imported->title, std::string("Test Tune ") + f.extension);
        EXPECT_NEAR(imported->seconds, 33.5, 0.1);

        Result<std::string> map = Files::ReadText(MySongs::MapPath(imported->id));
        ASSERT_TRUE(map.ok());
        MapCheck check;
        check.speed = static_cast<float>(imported->speed);
        check.songSeconds = static_cast<float>(imported->seconds);
        MapReport report = check.CheckText(*map);
        EXPECT_FALSE(report.Unplayable());
        for (const MapFinding& finding : report.findings) ADD_FAILURE() << finding.Line();

        // The song's notes on its beats that a level can hold (none in the win flight at the end). The
        // notes between the beats, on the lead, are more than the level's cap of tiles a second
        // leaves room for once every hat is found too.
        std::vector<double> tiles = TileTimes(*map, imported->speed);
        size_t notes = 0, found = 0;
        const double beat = 60.0 / 90;
        for (double t : song.score.notes) {
            if (t > imported->seconds - MapCheck::kWinFlight - 0.2) continue;
            if (std::fabs(t / beat - std::round(t / beat)) > 1e-3) continue;
            ++notes;
            auto near = std::lower_bound(tiles.begin(), tiles.end(), t - 0.03);
            if (near != tiles.end() && std::fabs(*near - t) <= 0.03) ++found;
        }
        EXPECT_GE(static_cast<double>(found), 0.9 * static_cast<double>(notes)) << found << " of " << notes;
        EXPECT_TRUE(Files::Exists(MySongs::SongPath(imported->id)));
    }
    // The game plays the first of them like a catalogue level, from the same data folder.
    std::string cmd = "'" + Binary() + "' play-map --level " + std::to_string(MySongs::kFirstId) +
                      " --autoplay --headless --data-dir '" + data.path + "' >'" + scratch.File("run.txt") + "' 2>&1";
    EXPECT_EQ(RunCommand(cmd), 0) << std::ifstream(scratch.File("run.txt")).rdbuf();
}

// Files that are no song, or no song a level can be laid to, are refused with their own message and
// leave nothing behind.
TEST_F(SongImportTest, BadFilesAreRefusedWithTheirMessageAndAddNothing) {
    const songsynth::RenderedSong& song = TestSong();
    std::string silent = Write("silent.wav", SoundFile::Format::Wav, std::vector<float>(2 * 25 * songsynth::kRate, 0.0f));
    std::string shortSong = Write("short.wav", SoundFile::Format::Wav, Slice(song.stereo, 5));
    std::string text = scratch.File("notes.mp3");
    std::ofstream(text) << "These are the words of a song, not its sound.\n";
    std::string flac = Write("whole.flac", SoundFile::Format::Flac, song.stereo);
    std::string truncated = scratch.File("truncated.flac");
    std::filesystem::copy_file(flac, truncated);
    std::filesystem::resize_file(truncated, std::filesystem::file_size(flac) / 2);
    std::string fifo = scratch.File("fifo.wav"), device = scratch.File("device.wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", device);
    const std::string found = std::string(ZUV_SOURCE_DIR) + "/fuzz/corpus/soundfile/";  // what fuzzing found
    struct Case {
        std::string path;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{{fifo, "fifo.wav is not a regular file"},
                                           {device, "device.wav is not a regular file"},
                                           {found + "leak-damaged-vorbis-header.ogg", "its Ogg Vorbis headers are damaged"},
                                           // Its header claims some 10^14 s; the decoded length is what is judged.
                                           {found + "ub-length-past-int.ogg", "the song is too short (0:00)"},
                                           {silent, "the song is silent"},
                                           {shortSong, "the song is too short (0:05)"},
                                           {text, "the file cannot be read as a song"},
                                           {truncated, "the song is damaged or cut short"},
                                           {scratch.File("missing.ogg"), "there is no file"}}) {
        SCOPED_TRACE(c.path);
        Result<MySong> imported = SongImport::Import(c.path, "normal");
        ASSERT_FALSE(imported.ok());
        EXPECT_NE(imported.error().message.find(c.message), std::string::npos) << imported.error().message;
        EXPECT_TRUE(NothingAdded());
    }
}

// Harder levels keep more of the song's onsets and run faster; every one passes the map check.
TEST_F(SongImportTest, DifficultyRaisesTilesAndSpeed) {
    std::string path = Write("tune.wav", SoundFile::Format::Wav, TestSong().stereo);
    std::vector<MySong> songs;
    for (const char* difficulty : {"easy", "normal", "hard"}) {
        Result<PreparedSong> prepared = SongImport::Prepare(path, difficulty);
        ASSERT_TRUE(prepared.ok()) << prepared.error().message;
        MapCheck check;
        check.speed = static_cast<float>(prepared->song.speed);
        check.songSeconds = static_cast<float>(prepared->song.seconds);
        EXPECT_TRUE(check.CheckText(prepared->map).Clean()) << difficulty;
        EXPECT_EQ(prepared->song.difficulty, difficulty);
        songs.push_back(prepared->song);
    }
    EXPECT_LT(songs[0].tiles, songs[1].tiles);
    EXPECT_LE(songs[1].tiles, songs[2].tiles);
    EXPECT_LT(songs[0].speed, songs[1].speed);
    EXPECT_LT(songs[1].speed, songs[2].speed);
    EXPECT_NEAR(songs[0].bpm, 90, 3);
    EXPECT_TRUE(NothingAdded());  // preparing writes nothing
}

// Fifteen minutes is the limit, read from the file's header before anything is decoded.
TEST_F(SongImportTest, ASongOverFifteenMinutesIsRefused) {
    const int rate = 8000;
    std::string path = scratch.File("long.wav");
    ASSERT_TRUE(SoundFile::Write(path, SoundFile::Format::Wav, std::vector<float>((15 * 60 + 2) * rate, 0.1f), 1, rate).ok());
    Result<MySong> imported = SongImport::Import(path, "normal");
    ASSERT_FALSE(imported.ok());
    EXPECT_NE(imported.error().message.find("the song is too long (15:02)"), std::string::npos) << imported.error().message;
    EXPECT_TRUE(NothingAdded());
}

// The command line: the new level on the last line, a refusal with its reason and exit code 2 (bad
// input), and removal by id.
TEST_F(SongImportTest, ImportCommandNamesTheLevelOnItsLastLineAndRemovesBySongId) {
    std::string song = Write("tune.wav", SoundFile::Format::Wav, TestSong().stereo, "Test Tune");
    std::string text = scratch.File("words.mp3");
    std::ofstream(text) << "not a song\n";
    std::string out, err;
    auto import = [&](const std::string& args, std::string& stdoutText) {
        std::string outFile = scratch.File("out.txt");
        int code = RunCommand("'" + Binary() + "' import " + args + " --data-dir '" + data.path + "' >'" + outFile +
                              "' 2>'" + outFile + ".err'");
        std::ifstream o(outFile), e(outFile + ".err");
        stdoutText.assign(std::istreambuf_iterator<char>(o), {});
        err.assign(std::istreambuf_iterator<char>(e), {});
        return code;
    };
    ASSERT_EQ(import("'" + song + "' --difficulty easy", out), 0) << out << err;
    ASSERT_GE(out.size(), 2u);
    std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
    EXPECT_EQ(last, "imported: level " + std::to_string(MySongs::kFirstId) + " \"Test Tune\"\n");
    // The line before it: the tile count, the tempo and the difficulty.
    const std::string before = out.substr(0, out.size() - last.size());
    const MySong easy = MySongs::Read().at(0);
    EXPECT_NE(before.find(std::to_string(easy.tiles) + " tiles"), std::string::npos) << before;
    EXPECT_NE(before.find("90 bpm, easy\n"), std::string::npos) << before;

    // Laid again at another difficulty from the song as it is kept: the same id, song and title.
    const std::string id = std::to_string(MySongs::kFirstId);
    Result<std::vector<uint8_t>> kept = Files::ReadBytes(MySongs::SongPath(MySongs::kFirstId));
    ASSERT_EQ(import("--again " + id + " --difficulty hard", out), 0) << out << err;
    EXPECT_NE(out.find(", hard\nlaid again: level " + id + " \"Test Tune\"\n"), std::string::npos) << out;
    ASSERT_EQ(MySongs::Read().size(), 1u);
    const MySong hard = MySongs::Read()[0];
    EXPECT_EQ(hard.difficulty, "hard");
    EXPECT_EQ(hard.title, "Test Tune");
    EXPECT_GT(hard.tiles, easy.tiles);
    EXPECT_GT(hard.speed, easy.speed);
    EXPECT_EQ(*Files::ReadBytes(MySongs::SongPath(MySongs::kFirstId)), *kept);
    Result<std::string> map = Files::ReadText(MySongs::MapPath(MySongs::kFirstId));
    ASSERT_TRUE(map.ok());
    EXPECT_EQ(TileTimes(*map, hard.speed).size(), static_cast<size_t>(hard.tiles));
    EXPECT_EQ(import("--again 100099 --difficulty hard", out), 2);  // no such song
    EXPECT_EQ(import("'" + text + "'", out), 2);
    EXPECT_NE(err.find("words.mp3: the file cannot be read as a song"), std::string::npos) << err;
    ASSERT_EQ(MySongs::Read().size(), 1u);
    EXPECT_EQ(import("--remove " + std::to_string(MySongs::kFirstId), out), 0) << out;
    EXPECT_TRUE(NothingAdded());
    EXPECT_EQ(import("--remove 100", out), 2);  // not an imported song's id
    EXPECT_EQ(import("--remove " + std::to_string(MySongs::kFirstId), out), 2);  // removed already
}

// Any sample rate and channel count: a low-rate mono copy and a six-channel copy of the song import
// to playable levels on its beat.
TEST_F(SongImportTest, LowRatesMonoAndManyChannelsImportToo) {
    const std::vector<float>& stereo = TestSong().stereo;
    const size_t frames = stereo.size() / 2;
    std::vector<float> mono11k, six;
    for (size_t i = 0; i + 3 < frames; i += 4)
        mono11k.push_back(0.125f * (stereo[2 * i] + stereo[2 * i + 1] + stereo[2 * i + 2] + stereo[2 * i + 3] +
                                    stereo[2 * i + 4] + stereo[2 * i + 5] + stereo[2 * i + 6] + stereo[2 * i + 7]));
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < 6; ++c) six.push_back(stereo[2 * i + static_cast<size_t>(c % 2)]);
    struct Case {
        const char* name;
        const std::vector<float>* samples;
        int channels, rate;
    } cases[] = {{"mono11k.wav", &mono11k, 1, songsynth::kRate / 4}, {"six.wav", &six, 6, songsynth::kRate}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = scratch.File(c.name);
        ASSERT_TRUE(SoundFile::Write(path, SoundFile::Format::Wav, *c.samples, c.channels, c.rate).ok());
        Result<PreparedSong> prepared = SongImport::Prepare(path, "normal");
        ASSERT_TRUE(prepared.ok()) << prepared.error().message;
        EXPECT_NEAR(prepared->song.seconds, 33.5, 0.1);
        EXPECT_GT(prepared->song.tiles, 30);
        MapCheck check;
        check.speed = static_cast<float>(prepared->song.speed);
        EXPECT_FALSE(check.CheckText(prepared->map).Unplayable());
        // The kept song plays in the game: one or two channels at the file's rate.
        Result<std::shared_ptr<AudioClip>> clip = AudioClip::FromOgg(prepared->ogg, "song", true);
        ASSERT_TRUE(clip.ok()) << clip.error().message;
        EXPECT_EQ((*clip)->Channels(), c.channels == 1 ? 1 : 2);
        EXPECT_EQ((*clip)->Frequency(), c.rate);
    }
}
