// How long an imported song is: the whole of it, or a message that says truly why not. MP3 files
// without a VBR header only estimate their length, damaged Ogg files know none, and a chained Ogg
// file holds several songs one after the other: each is decoded to its end and then judged.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DrumSong.h"
#include "import/MySongs.h"
#include "import/SongImport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundFile.h"
#include "platform/core/Log.h"
#include "platform/io/Files.h"
#include "support/TestSupport.h"

using namespace zuv;

namespace {

constexpr int kRate = 22050;  // the songs here are long: a low rate keeps the test quick

bool Have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

int RunCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SongLengthTest : public ::testing::Test {
protected:
    void SetUp() override {
        Files::SetDataDir(data.path);
        Log::SetEcho(false);
    }
    void TearDown() override { Log::SetEcho(true); }

    // A drum song `seconds` long, written as a WAV file.
    std::string Wav(const std::string& name, double seconds, double bpm = 120, int rate = kRate) {
        const drumsong::Drums drums = drumsong::Make({"drums", bpm, bpm, 0.5, false, -200}, seconds, rate);
        const std::string path = scratch.File(name);
        EXPECT_TRUE(SoundFile::Write(path, SoundFile::Format::Wav, drums.mono, 1, rate).ok());
        return path;
    }
    std::string Encoded(const std::string& name, SoundFile::Format format, double seconds, int rate = kRate) {
        const drumsong::Drums drums = drumsong::Make({"drums", 120, 120, 0.5, false, -200}, seconds, rate);
        const std::string path = scratch.File(name);
        EXPECT_TRUE(SoundFile::Write(path, format, drums.mono, 1, rate).ok());
        return path;
    }
    std::string Truncated(const std::string& path, double share) {
        const std::string cut = path + ".cut" + std::filesystem::path(path).extension().string();
        std::filesystem::copy_file(path, cut, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(cut, static_cast<uintmax_t>(std::filesystem::file_size(path) * share));
        return cut;
    }

    test::TempDir data, scratch;
};

}  // namespace

// MP3 files whose length libsndfile can only estimate import at their full length: a variable bit
// rate one (whose estimate is far too short), a constant bit rate one and sox's, whose estimates
// run a little long.
TEST_F(SongLengthTest, AnMp3WithoutALengthHeaderImportsWhole) {
    if (!Have("lame")) GTEST_SKIP() << "lame is not installed (scripts/bootstrap installs it)";
    const std::string wav = Wav("five.wav", 300);
    struct Case {
        const char* name;
        std::string command;
    } cases[] = {
        {"vbr.mp3", "lame --quiet -V 2 -t"},  // -t: no Xing/Info header
        {"cbr.mp3", "lame --quiet -b 128 -t"},
        {"sox.mp3", Have("sox") ? "sox" : ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.command.empty()) continue;
        const std::string mp3 = scratch.File(c.name);
        const std::string command = c.command == "sox" ? "sox '" + wav + "' '" + mp3 + "' 2>/dev/null"
                                                       : c.command + " '" + wav + "' '" + mp3 + "'";
        if (RunCommand(command) != 0) {
            std::printf("%s could not be made here; not tested\n", c.name);
            continue;
        }
        Result<PreparedSong> prepared = SongImport::Prepare(mp3, "normal");
        ASSERT_TRUE(prepared.ok()) << prepared.error().message;
        EXPECT_NEAR(prepared->song.seconds, 300, 0.2);
        EXPECT_NEAR(prepared->song.bpm, 120, 0.6);
        EXPECT_GT(prepared->song.tiles, 500);
    }
}

// A damaged Ogg Vorbis or Opus file is decoded as far as it goes and judged on what it holds: a
// song long enough is imported at that length, a stub is too short, and no message shows a length
// the file never had.
TEST_F(SongLengthTest, ADamagedOggOrOpusIsDecodedAndJudged) {
    struct Case {
        SoundFile::Format format;
        const char* name;
        int rate;
    } cases[] = {{SoundFile::Format::Ogg, "song.ogg", kRate}, {SoundFile::Format::Opus, "song.opus", 48000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!SoundFile::CanWrite(c.format)) {
            std::printf("libsndfile here cannot write %s; not tested\n", c.name);
            continue;
        }
        const std::string whole = Encoded(c.name, c.format, 60, c.rate);
        Result<PreparedSong> most = SongImport::Prepare(Truncated(whole, 0.7), "normal");
        ASSERT_TRUE(most.ok()) << most.error().message;
        EXPECT_GT(most->song.seconds, 30);
        EXPECT_LT(most->song.seconds, 50);
        Result<PreparedSong> stub = SongImport::Prepare(Truncated(whole, 0.1), "normal");
        ASSERT_FALSE(stub.ok());
        EXPECT_NE(stub.error().message.find("the song is too short (0:0"), std::string::npos)
            << stub.error().message;
    }
}

// A chained Ogg file imports every song in it, kept as one stream the game plays; a chain whose
// songs differ in sample rate is refused with a message that says so.
TEST_F(SongLengthTest, AChainedOggImportsAllItsLinks) {
    const std::string first = Encoded("first.ogg", SoundFile::Format::Ogg, 25);
    const std::string second = Encoded("second.ogg", SoundFile::Format::Ogg, 30);
    const std::string other = Encoded("other.ogg", SoundFile::Format::Ogg, 30, 44100);
    auto chain = [&](const std::string& name, const std::vector<std::string>& parts) {
        const std::string path = scratch.File(name);
        std::ofstream out(path, std::ios::binary);
        for (const std::string& part : parts) out << std::ifstream(part, std::ios::binary).rdbuf();
        return path;
    };
    Result<MySong> imported = SongImport::Import(chain("chain.ogg", {first, second}), "normal");
    ASSERT_TRUE(imported.ok()) << imported.error().message;
    EXPECT_NEAR(imported->seconds, 55, 0.1);
    Result<std::vector<uint8_t>> kept = Files::ReadBytes(MySongs::SongPath(imported->id));
    ASSERT_TRUE(kept.ok());
    Result<std::shared_ptr<AudioClip>> clip = AudioClip::FromOgg(*kept, "song", true);
    ASSERT_TRUE(clip.ok()) << clip.error().message;
    EXPECT_NEAR(static_cast<double>((*clip)->Frames()) / (*clip)->Frequency(), 55, 0.1);

    Result<PreparedSong> mixed = SongImport::Prepare(chain("mixed.ogg", {first, other}), "normal");
    ASSERT_FALSE(mixed.ok());
    EXPECT_NE(mixed.error().message.find("differ in channels or sample rate"), std::string::npos)
        << mixed.error().message;
}
