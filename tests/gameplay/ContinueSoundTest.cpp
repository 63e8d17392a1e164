// What the player hears of a miss continued by a rewarded advertisement, recorded from the mixer's
// own output: the song stopped by the miss, the countdown, the advertisement's hold, the resume.
#include <gtest/gtest.h>

#include "ads/ADS.h"
#include "audio/MUSIC.h"
#include "audio/SFX.h"
#include "gameplay/PanelFixture.h"
#include "platform/ads/AdNetwork.h"
#include "platform/audio/AudioTestSounds.h"
#include "platform/audio/Limiter.h"
#include "platform/core/Log.h"
#include "platform/io/Files.h"
#include "support/MixRecording.h"

using namespace zuv;

namespace {

// The game's own effects, as the build made them (the play world's content has none).
std::shared_ptr<AudioClip> Effect(const std::string& name) {
    auto bytes = Files::ReadBytes(std::string(ZUV_BINARY_DIR) + "/content/sfx/" + name + ".ogg");
    if (!bytes) return nullptr;
    auto clip = AudioClip::FromOgg(std::move(*bytes), name, false);
    return clip ? *clip : nullptr;
}

class ContinueSound : public PanelFixture {
protected:
    void SetUp() override {
        AdNetwork::Get().Reset();
        AdSettings quick;
        quick.latency = 0.1;
        quick.show = 2.0;
        AdNetwork::Get().Configure(quick);
        AdNetwork::Get().SetLockstep(true);
        PanelFixture::SetUp();
        GameObject* object = GameObject::Create("ADS_OBJ");
        object->SetActive(false);
        auto* ads = object->AddComponent<ADS>();
        ads->ID_AppID = quick.appId;
        ads->ID_Inter = quick.interstitialUnit;
        ads->ID_Reward = quick.rewardedUnit;
        ads->ID_TestDevice = quick.testDevice;
        object->SetActive(true);
        SFX& sfx = *SFX::instance;
        sfx.clipClick = Effect("click");
        sfx.clipPlay = Effect("play");
        sfx.clipDie = Effect("die");
        sfx.clipCountCont = Effect("countcont");
        sfx.clipStarLine = Effect("starline");
        ASSERT_TRUE(sfx.clipClick && sfx.clipPlay && sfx.clipDie && sfx.clipCountCont && sfx.clipStarLine);
        // A song as loud as the masters, so that every effect on top of it goes over the knee.
        MUSIC::instance->SongPlay =
            AudioClip::FromSamples(audiotest::Sine(330, 60, 44100, 0.88f, 2), 2, 44100, "loud");
    }
    void TearDown() override {
        PanelFixture::TearDown();
        AdNetwork::Get().Reset();
    }
};

TEST_F(ContinueSound, TheAdvertisementHoldsTheSoundAndNothingPilesUpForItsEnd) {
    std::vector<std::string> dropped;
    const int listener = Log::AddListener([&](std::string_view line) {
        if (line.find("the sound is held") != std::string_view::npos) dropped.emplace_back(line);
    });
    MixRecording mix;
    PlayToMiss(3);
    Headless::RunSeconds(1.5);
    const size_t before = trace.size();
    Click("CONTINUES/Button_AdsContinues");
    Headless::RunSeconds(3);  // two seconds of advertisement; the countdown ticks on under it
    ASSERT_FALSE(Showing(screen().CONTINUES)) << "the reward continued the run";
    EXPECT_FALSE(SoundTimes("Sound_CountCont", before).empty()) << "the countdown was asked to tick under it";
    const std::vector<double> ticks = SoundTimes("Sound_CountCont", before);
    Tap();  // the song goes on, up to the next miss
    Headless::RunSeconds(1);
    Log::RemoveListener(listener);

    // The click that opened the advertisement came before the hold; every tick under it is dropped.
    EXPECT_GE(dropped.size(), ticks.size()) << "nothing asked for under the hold is played later";

    std::vector<MixRecording::Hold> holds = mix.Holds(1.5);
    ASSERT_EQ(holds.size(), 1u) << "the advertisement's hold";
    EXPECT_LE(mix.StepAtHold(holds[0]), 0.05f);
    EXPECT_LE(mix.StepAtResume(holds[0]), 0.05f);
    EXPECT_LT(mix.Peak(), Limiter::kCeiling) << "no sample at full scale";
    EXPECT_GT(mix.Peak(), 0.85f) << "the song was heard";
}

}  // namespace
