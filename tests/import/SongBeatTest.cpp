// Songs whose every beat is known, made here sample by sample: a kick on the beats, hats between
// them, at tempi from 70 to 180, swung, with a change of tempo and under a noise floor. Their levels
// land on the kick, and the tempo found is theirs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "DrumSong.h"
#include "authoring/MapCheck.h"
#include "import/SongImport.h"
#include "platform/audio/SoundFile.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "platform/core/Log.h"
#include "support/TestSupport.h"

using namespace zuv;

namespace {

using namespace drumsong;

// Each tile's sideways place and kind, as a line of text.
std::vector<std::string> Sideways(const std::string& map) {
    std::vector<std::string> tiles;
    Result<Json> doc = Json::Parse(map);
    if (!doc) return tiles;
    Json list = doc->Get("ListNote");
    for (size_t i = 0; i < list.Size(); ++i)
        tiles.push_back(std::to_string(list.At(i).Get("pos").At(0).AsFloat()) + " type " +
                        std::to_string(list.At(i).Get("type").AsInt()) + " moving " +
                        std::to_string(list.At(i).Get("ismove").AsInt()));
    return tiles;
}

std::vector<double> TileTimes(const std::string& map, int speed) {
    std::vector<double> times;
    Result<Json> doc = Json::Parse(map);
    if (!doc) return times;
    Json list = doc->Get("ListNote");
    for (size_t i = 0; i < list.Size(); ++i) times.push_back(list.At(i).Get("pos").At(1).AsFloat() / speed);
    return times;
}

double Nearest(const std::vector<double>& sorted, double t) {
    auto next = std::lower_bound(sorted.begin(), sorted.end(), t);
    double best = 1e9;
    if (next != sorted.end()) best = *next - t;
    if (next != sorted.begin()) best = std::min(best, t - *(next - 1));
    return best;
}

class SongBeatTest : public ::testing::Test {
protected:
    void SetUp() override {
        Files::SetDataDir(data.path);
        Log::SetEcho(false);
    }
    void TearDown() override { Log::SetEcho(true); }
    test::TempDir data, scratch;
};

}  // namespace

// At normal difficulty nine tiles in ten land within 30 ms of a beat (the first tile, where the ball
// waits, is no landing), most beats get their tile, and a steady song's tempo is found to 0.5 %.
TEST_F(SongBeatTest, NormalLevelsLandOnTheKickAtTheSongsTempo) {
    const Pattern patterns[] = {
        {"kick and off-beat hats at 124", 124, 124, 0.5, false, -200},
        {"exactly 120", 120, 120, 0.5, false, -200},
        {"slow, 70", 70, 70, 0.5, false, -200},
        {"fast, 180", 180, 180, 0.5, false, -200},
        {"swung hats at 96", 96, 96, 2.0 / 3, false, -200},
        {"kick and snare at 100", 100, 100, 0.5, true, -200},
        {"a kick under noise at -50 dBFS", 110, 110, 0, false, -50},
        {"hats under noise at -50 dBFS", 128, 128, 0.5, false, -50},
        {"from 100 to 140", 100, 140, 0.5, false, -200},
    };
    for (const Pattern& p : patterns) {
        SCOPED_TRACE(p.name);
        const Drums drums = Make(p);
        const std::string path = scratch.File("drums.wav");
        ASSERT_TRUE(SoundFile::Write(path, SoundFile::Format::Wav, drums.mono, 1, kRate).ok());
        Result<PreparedSong> prepared = SongImport::Prepare(path, "normal");
        ASSERT_TRUE(prepared.ok()) << prepared.error().message;
        const std::vector<double> tiles = TileTimes(prepared->map, prepared->song.speed);
        ASSERT_GT(tiles.size(), 20u);
        size_t near = 0;
        for (size_t i = 1; i < tiles.size(); ++i)
            if (Nearest(drums.beats, tiles[i]) <= 0.03) ++near;
        EXPECT_GE(near, (tiles.size() - 1) * 9 / 10) << near << " of " << tiles.size() - 1 << " tiles on a beat";
        size_t playable = 0;
        for (double b : drums.beats) playable += b < prepared->song.seconds - 2.2 ? 1 : 0;
        EXPECT_GE(tiles.size(), playable * 9 / 10) << "beats that got no tile";
        if (p.bpm == p.laterBpm) {
            EXPECT_NEAR(prepared->song.bpm, p.bpm, p.bpm * 0.005);
        }
        std::printf("%-34s %6.2f bpm  %zu/%zu tiles on a beat  speed %d\n", p.name, prepared->song.bpm, near,
                    tiles.size() - 1, prepared->song.speed);
    }
}

// The same music as WAV, FLAC, MP3 and Ogg Vorbis, and at 48 kHz: one level, tile for tile.
TEST_F(SongBeatTest, TheSameMusicInAnyFormatOrRateIsOneLevel) {
    const Pattern song = {"kick and off-beat hats at 124", 124, 124, 0.5, false, -200};
    struct Case {
        SoundFile::Format format;
        const char* name;
        int rate;
    } cases[] = {{SoundFile::Format::Wav, "drums.wav", 44100},
                 {SoundFile::Format::Flac, "drums.flac", 44100},
                 {SoundFile::Format::Mp3, "drums.mp3", 44100},
                 {SoundFile::Format::Ogg, "drums.ogg", 44100},
                 {SoundFile::Format::Wav, "drums48k.wav", 48000}};
    std::vector<double> first;
    std::vector<std::string> firstSideways;
    int firstSpeed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!SoundFile::CanWrite(c.format)) {
            std::printf("libsndfile here cannot write %s; not tested\n", c.name);
            continue;
        }
        const Drums drums = Make(song, 40, c.rate);
        const std::string path = scratch.File(c.name);
        ASSERT_TRUE(SoundFile::Write(path, c.format, drums.mono, 1, c.rate).ok());
        Result<PreparedSong> prepared = SongImport::Prepare(path, "normal");
        ASSERT_TRUE(prepared.ok()) << prepared.error().message;
        const std::vector<double> tiles = TileTimes(prepared->map, prepared->song.speed);
        if (first.empty()) {
            first = tiles;
            firstSideways = Sideways(prepared->map);
            firstSpeed = prepared->song.speed;
            continue;
        }
        EXPECT_EQ(prepared->song.speed, firstSpeed);
        ASSERT_EQ(tiles.size(), first.size());
        double worst = 0;
        for (size_t i = 0; i < tiles.size(); ++i) worst = std::max(worst, std::fabs(tiles[i] - first[i]));
        EXPECT_LE(worst, 0.005) << "seconds between the same tile of two formats";
        EXPECT_EQ(Sideways(prepared->map), firstSideways);
        std::printf("%-14s speed %d, %zu tiles, at most %.1f ms from the WAV's\n", c.name, prepared->song.speed,
                    tiles.size(), worst * 1000);
    }
}

// What each difficulty lays on one song (a kick on the beats, hats between them, 100 a minute):
// easy every other beat with small sideways moves, normal every beat with wider ones and a few
// moving tiles, hard the half beats too (the last bar of four kept to the beats, with room for
// moving tiles) and wider moves still. Each passes the map
// check without a finding.
TEST_F(SongBeatTest, EachDifficultyLaysItsOwnRhythmAndMoves) {
    const Drums drums = Make({"kick and hats at 100", 100, 100, 0.5, false, -200}, 60);
    const std::string path = scratch.File("drums.wav");
    ASSERT_TRUE(SoundFile::Write(path, SoundFile::Format::Wav, drums.mono, 1, kRate).ok());
    std::vector<double> halves;
    for (double b : drums.beats) halves.push_back(b + 0.3);
    struct Laid {
        size_t tiles = 0, onBeats = 0, onHalves = 0;
        int moving = 0;
        double demand = 0;
    };
    std::map<std::string, Laid> laid;
    for (const char* difficulty : {"easy", "normal", "hard"}) {
        SCOPED_TRACE(difficulty);
        Result<PreparedSong> prepared = SongImport::Prepare(path, difficulty);
        ASSERT_TRUE(prepared.ok()) << prepared.error().message;
        MapCheck check;
        check.speed = static_cast<float>(prepared->song.speed);
        check.songSeconds = static_cast<float>(prepared->song.seconds);
        const MapReport report = check.CheckText(prepared->map);
        for (const MapFinding& finding : report.findings) ADD_FAILURE() << finding.Line();
        Laid& l = laid[difficulty];
        const std::vector<double> tiles = TileTimes(prepared->map, prepared->song.speed);
        l.tiles = tiles.size() - 1;
        for (size_t i = 1; i < tiles.size(); ++i) {
            l.onBeats += Nearest(drums.beats, tiles[i]) <= 0.03 ? 1 : 0;
            l.onHalves += Nearest(halves, tiles[i]) <= 0.03 ? 1 : 0;
        }
        for (const MapTile& t : report.tiles) l.moving += t.moving ? 1 : 0;
        for (size_t i = 1; i < report.demand.size(); ++i) l.demand += report.demand[i] / (report.demand.size() - 1);
        EXPECT_GE(l.onBeats + l.onHalves, l.tiles * 9 / 10);
        std::printf("%-6s %zu tiles (%zu on beats, %zu on half beats), %d moving, %.0f units/s sideways, speed %d\n",
                    difficulty, l.tiles, l.onBeats, l.onHalves, l.moving, l.demand, prepared->song.speed);
    }
    const size_t beats = laid["normal"].onBeats;
    EXPECT_NEAR(static_cast<double>(laid["easy"].tiles), beats / 2.0, beats * 0.05);
    EXPECT_EQ(laid["easy"].onHalves, 0u);
    EXPECT_EQ(laid["normal"].onHalves, 0u);
    EXPECT_GE(laid["hard"].onHalves, beats / 2);
    EXPECT_GT(laid["normal"].moving, 0);
    EXPECT_GT(laid["hard"].moving, 0);
    EXPECT_LT(laid["easy"].demand, laid["normal"].demand);
    EXPECT_LT(laid["normal"].demand, laid["hard"].demand);
}
