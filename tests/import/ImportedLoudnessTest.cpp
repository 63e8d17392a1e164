// Imported songs play as loud as the catalogue's: a song mastered far too loud and one far too
// quiet are imported, played by the music player on the headless device and recorded from the
// mixer's own output; both come out at the catalogue's loudness, and no sample reaches full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Mastering.h"
#include "Song.h"
#include "audio/AudioTestScene.h"
#include "import/MySongs.h"
#include "import/SongImport.h"
#include "platform/audio/LoudnessMeter.h"
#include "platform/audio/SoundFile.h"
#include "platform/core/Log.h"
#include "platform/io/Files.h"
#include "support/MixRecording.h"
#include "support/TestSupport.h"

using namespace zuv;

namespace {

// A 31.5-second song mastered as the catalogue's are (-14 LUFS).
const std::vector<float>& MasteredSong() {
    static const std::vector<float> stereo = [] {
        songsynth::RenderedSong made = songsynth::RenderSong(songsynth::SongDescription::FromJson(
            nlohmann::json::parse(R"({"title": "Level Test", "bpm": 120, "key": "A", "mode": "minor", "length": 31.5,
                "seed": 31, "groove": "house", "progression": [0, 5, 3, 4], "progressionB": [3, 4, 0, 5], "lead": "saw", "bass": "saw",
                "sections": [{"bars": 15, "drums": "groove", "bass": "groove", "chords": "pad", "lead": "hook"}]})")));
        songsynth::MasterLoudness(made.stereo, songsynth::kRate, {});
        return made.stereo;
    }();
    return stereo;
}

double Lufs(const std::vector<float>& stereo, int rate) {
    LoudnessMeter meter(2, rate);
    meter.Add(stereo.data(), stereo.size() / 2);
    return meter.Integrated();
}

class ImportedLoudness : public AudioTestScene {
protected:
    void SetUp() override {
        AudioTestScene::SetUp();
        Files::SetDataDir(data.path);
        Log::SetEcho(false);
    }
    void TearDown() override {
        Log::SetEcho(true);
        AudioTestScene::TearDown();
    }
    test::TempDir data, scratch;
};

TEST_F(ImportedLoudness, LoudAndQuietSongsPlayAtTheCataloguesLoudnessWithoutReachingFullScale) {
    struct Case {
        const char* name;
        double lift;  // dB on the mastered song
        double sourceLufs;
    };
    for (const Case& c : {Case{"loud", 4.4, -9.6}, Case{"quiet", -15.6, -29.6}}) {
        SCOPED_TRACE(c.name);
        std::vector<float> stereo = MasteredSong();
        const auto scale = static_cast<float>(std::pow(10.0, c.lift / 20));
        for (float& v : stereo) v = std::clamp(v * scale, -1.0f, 1.0f);
        ASSERT_NEAR(Lufs(stereo, songsynth::kRate), c.sourceLufs, 0.5) << "the file is not what the test means";
        const std::string path = scratch.File(std::string(c.name) + ".wav");
        ASSERT_TRUE(SoundFile::Write(path, SoundFile::Format::Wav, stereo, 2, songsynth::kRate, c.name).ok());

        Result<MySong> imported = SongImport::Import(path, "normal");
        ASSERT_TRUE(imported.ok()) << imported.error().message;
        // Measured on the song as kept: the Ogg Vorbis encoding moves its loudness by a decibel or so.
        EXPECT_NEAR(imported->gain, LoudnessMeter::kTarget - c.sourceLufs, 2.0);
        std::shared_ptr<AudioClip> clip = MySongs::OpenSong(imported->id);
        ASSERT_TRUE(clip);

        MixRecording mix;
        player->LoadMusicPlay(clip);
        player->PlayMusic();
        Headless::RunSeconds(28);
        music->Stop();
        Headless::RunSeconds(0.1);
        EXPECT_NEAR(Lufs(mix.samples, AudioDevice::Frequency()), LoudnessMeter::kTarget, 1.0);
        EXPECT_LT(mix.Peak(), 1.0f) << "a sample at full scale";
    }
}

}  // namespace
