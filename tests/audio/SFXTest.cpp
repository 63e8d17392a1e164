/*
 * Gives the effects short clips, calls them one at a time or together, and reads from the shared
 * effects source how many one-shots sound and at what level. A table pairs each sound call with
 * its clip field, so one loop can swap the clips and another can play them. Most tests first give
 * each clip a distinct constant level, then run a frame, because the effects stay silent before
 * their first activation step. Two tests also run music, to show that effects and the on/off
 * switch leave it playing.
 */
#include "AudioTestScene.h"
#include "audio/SFX.h"

using zuv::Headless;

namespace {

// The clip accessor returns a reference, so a test can both read the field and put another clip in
// its place.
struct Effect {
    void (*play)(SFX&);
    std::shared_ptr<zuv::AudioClip>& (*clip)(SFX&);
};

#define ZUV_EFFECT(call, field)                                                                      \
    Effect {                                                                                         \
        [](SFX& s) { s.call(); }, [](SFX& s) -> std::shared_ptr<zuv::AudioClip>& { return s.field; } \
    }

const std::vector<Effect>& Effects() {
    // The order matters: entry k gets level 0.01 * (k + 1), and the overlap test counts on
    // Sound_Die being entry 4 and Sound_StarLine entry 5.
    static const std::vector<Effect> effects = {
        ZUV_EFFECT(Sound_Click, clipClick),
        ZUV_EFFECT(Sound_MainClick, clipMainClick),
        ZUV_EFFECT(Sound_Play, clipPlay),
        ZUV_EFFECT(Sound_EndGame, clipEndGame),
        ZUV_EFFECT(Sound_Die, clipDie),
        ZUV_EFFECT(Sound_StarLine, clipStarLine),
        ZUV_EFFECT(Sound_CountCont, clipCountCont),
        ZUV_EFFECT(Sound_StarEnd, clipStarEnd),
        ZUV_EFFECT(Sound_UpScore, clipUpScore),
        ZUV_EFFECT(Sound_RewardWin, clipRewardWin),
        ZUV_EFFECT(Sound_RewardDiamond, clipRewardDiamond),
        ZUV_EFFECT(Sound_NotDiamond, clipNotDiamond),
        ZUV_EFFECT(Sound_DiamondBuy, clipDiamondBuy),
        ZUV_EFFECT(Sound_ClickBall, clipClickBall),
        ZUV_EFFECT(Sound_UnlockBall, clipUnlockBall),
    };
    return effects;
}

}  // namespace

class SFXTest : public AudioTestScene {
protected:
    // Each clip a constant level of its own: the source's DC reading tells which clip sounds.
    void GiveEachEffectItsOwnLevel() {
        const int rate = zuv::AudioDevice::Frequency();
        for (size_t k = 0; k < Effects().size(); ++k) {
            // The levels run from 0.01 to 0.15 in steps of 0.01, far wider than the 1e-4 tolerance
            // of the readings.
            const float level = 0.01f * static_cast<float>(k + 1);
            Effects()[k].clip(*sfx) =
                zuv::AudioClip::FromSamples(std::vector<float>(static_cast<size_t>(rate / 4), level), 1, rate,
                                            "effect" + std::to_string(k));
        }
    }
};

TEST_F(SFXTest, SilentUntilActiveThenEachCallPlaysItsOwnClip) {
    GiveEachEffectItsOwnLevel();
    EXPECT_EQ(SFX::instance, sfx);
    sfx->Sound_Click();
    EXPECT_EQ(effects->OneShotsSounding(), 0) << "before its first activation step every effect is silent";
    Headless::Frame();
    EXPECT_TRUE(SFX::isOnAudio);
    for (size_t k = 0; k < Effects().size(); ++k) {
        Effects()[k].play(*sfx);
        Headless::Frame();
        EXPECT_NEAR(SpectrumDc(*effects), 0.01f * static_cast<float>(k + 1), 1e-4) << "effect " << k;
        // Without the stop this clip would still sound in the next round, and the two levels would
        // add up.
        effects->Stop();
    }
}

TEST_F(SFXTest, EffectsOverlapInFullAndLeaveTheMusicAlone) {
    GiveEachEffectItsOwnLevel();
    Headless::Frame();
    player->LoadMusicPlay(Song(30));
    Headless::RunSeconds(1.1);
    player->PlayMusic();
    Headless::RunSeconds(1);
    sfx->Sound_Die();
    sfx->Sound_StarLine();
    Headless::Frame();
    EXPECT_EQ(effects->OneShotsSounding(), 2);
    // Levels of overlapping effects add: entry 4 gives 0.05 and entry 5 gives 0.06.
    EXPECT_NEAR(SpectrumDc(*effects), 0.05f + 0.06f, 1e-4);
    Headless::RunSeconds(0.2);  // both clips last 0.25 s
    EXPECT_EQ(effects->OneShotsSounding(), 2);
    Headless::RunSeconds(0.1);
    EXPECT_EQ(effects->OneShotsSounding(), 0);
    EXPECT_TRUE(music->IsPlaying());
    // The music ran 1 s before the effects, then one frame, then 0.2 + 0.1 s.
    EXPECT_NEAR(music->GetTime(), 1.0 + 0.3 + 1.0 / 60.0 * 1, 0.02);
}

TEST_F(SFXTest, SwitchOffSilencesEveryEffectButNotTheMusic) {
    GiveEachEffectItsOwnLevel();
    Headless::Frame();
    player->PlayMainMusic_L1(Song(30));
    SFX::isOnAudio = false;
    for (const Effect& effect : Effects()) effect.play(*sfx);
    Headless::Frame();
    EXPECT_EQ(effects->OneShotsSounding(), 0);
    EXPECT_EQ(SpectrumDc(*effects), 0.0f);
    EXPECT_TRUE(music->IsPlaying());
    // The settings button clicks before it flips the switch: turning effects off still clicks.
    SFX::isOnAudio = true;
    sfx->Sound_Click();
    SFX::isOnAudio = false;
    EXPECT_EQ(effects->OneShotsSounding(), 1);
}

TEST_F(SFXTest, PackedEffectsAllPlayAndOverlap) {
    LoadEffectClips();
    Headless::Frame();
    double longest = 0.0;
    for (const Effect& effect : Effects()) {
        ASSERT_TRUE(effect.clip(*sfx)) << "every clip is set";
        longest = std::max(longest, effect.clip(*sfx)->Length());
        effect.play(*sfx);
    }
    // The count is read before a frame runs, so even the shortest clip still counts.
    EXPECT_EQ(effects->OneShotsSounding(), 15);
    Headless::Frame();
    EXPECT_GE(effects->OneShotsSounding(), 14) << "the shortest effects may already be over";
    Headless::RunSeconds(longest + 0.1);
    EXPECT_EQ(effects->OneShotsSounding(), 0);
}
