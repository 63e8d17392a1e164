// The audio managers as the game's scene sets them up: the music player with its source and 64
// spectrum bars, the effects player with its source and fifteen clips; on the headless device.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "audio/InfoWaveMusic.h"
#include "audio/MUSIC.h"
#include "audio/SFX.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/app/Headless.h"
#include "platform/ui/RectTransform.h"
#include "platform/io/Resources.h"

// Builds the music and effects players on a sound device that moves only with the frames. Effect
// clips are not loaded by default; a test that needs them calls LoadEffectClips.
class AudioTestScene : public testing::Test {
protected:
    // Width given to each bar at the start, so tests can check that the music changes only the
    // height.
    static constexpr float kBarWidth = 12;

    void SetUp() override {
        // One frame is 1/60 s of game time, and the tests' timings rest on this step.
        zuv::Headless::Install(1.0 / 60.0);
        zuv::AudioDevice::Open(true);
        // The engine moves the sound forward as it steps frames, so a clip's position follows game
        // time and can be compared within tight tolerances.
        zuv::Engine::Get().advanceAudio = zuv::AudioDevice::Advance;
        // Both switches are static and outlive the scene, so each test sets them again instead of
        // inheriting what the last one left.
        MUSIC::isOnMusic = true;
        SFX::isOnAudio = false;

        zuv::GameObject* musicObject = zuv::GameObject::Create("MUSIC");
        music = musicObject->AddComponent<zuv::AudioSource>();
        player = musicObject->AddComponent<MUSIC>();
        // The player is given its source by hand, as the scene would wire it.
        player->auSource = music;
        zuv::GameObject* wave = zuv::GameObject::Create("WaveMusic");
        for (int k = 0; k < 64; ++k) {
            zuv::GameObject* bar = zuv::GameObject::Create("Bar" + std::to_string(k), wave);
            bar->AddComponent<zuv::RectTransform>()->size = {kBarWidth, 15};
            // Bars are added in order, so bar k sits at index k and tests can address a bar by its
            // spectrum bin.
            player->visualizerObjects.emplace_back(bar->AddComponent<InfoWaveMusic>());
        }

        zuv::GameObject* sfxObject = zuv::GameObject::Create("SFX");
        effects = sfxObject->AddComponent<zuv::AudioSource>();
        sfx = sfxObject->AddComponent<SFX>();
    }

    // The effect clips as the game packs them: content file sfx/<name>.ogg for each field.
    void LoadEffectClips() {
        // Pairs each file name with a pointer to the SFX field it fills, so one loop can load all
        // the clips.
        const std::vector<std::pair<const char*, std::shared_ptr<zuv::AudioClip> SFX::*>> files = {
            {"click", &SFX::clipClick},
            {"mainclick", &SFX::clipMainClick},
            {"play", &SFX::clipPlay},
            {"endgame", &SFX::clipEndGame},
            {"die", &SFX::clipDie},
            {"starline", &SFX::clipStarLine},
            {"countcont", &SFX::clipCountCont},
            {"starend", &SFX::clipStarEnd},
            {"upscore", &SFX::clipUpScore},
            {"rewardwin", &SFX::clipRewardWin},
            {"rewarddiamond", &SFX::clipRewardDiamond},
            {"notdiamond", &SFX::clipNotDiamond},
            {"diamondbuy", &SFX::clipDiamondBuy},
            {"clickball", &SFX::clipClickBall},
            {"unlockball", &SFX::clipUnlockBall},
        };
        for (const auto& [name, field] : files) {
            const std::string path = std::string("sfx/") + name + ".ogg";
            auto bytes = zuv::Resources::LoadBytes(path);
            // A fatal check leaves only this function, not the calling test: clips after the
            // failed one stay unset while the test itself continues.
            ASSERT_TRUE(bytes.ok()) << bytes.error().message;
            auto clip = zuv::AudioClip::FromOgg(std::move(*bytes), name, false);
            ASSERT_TRUE(clip.ok()) << clip.error().message;
            (*sfx).*field = *clip;
        }
    }

    void TearDown() override {
        // The scene is cleared first, then the hook is removed from the shared engine so that
        // later tests do not drive this device.
        zuv::Engine::Get().Reset();
        zuv::Engine::Get().advanceAudio = nullptr;
    }

    // A song whose sample i is i / frames, so its position can be read back from anywhere.
    static std::shared_ptr<zuv::AudioClip> Song(double seconds) {
        const int rate = zuv::AudioDevice::Frequency();
        // The length is cut down to whole samples.
        const auto frames = static_cast<size_t>(seconds * rate);
        std::vector<float> samples(frames);
        // The ramp climbs from 0 to just under 0.5, so a sample halfway through the song reads
        // 0.25.
        for (size_t i = 0; i < frames; ++i)
            samples[i] = 0.5f * static_cast<float>(i) / static_cast<float>(frames);
        return zuv::AudioClip::FromSamples(std::move(samples), 1, rate, "song");
    }

    // A mono tone starting at phase zero. At 48 kHz, for example, a 1000 Hz tone has 48 samples
    // per cycle.
    static std::shared_ptr<zuv::AudioClip> Sine(double hz, float amplitude, double seconds) {
        const int rate = zuv::AudioDevice::Frequency();
        std::vector<float> samples(static_cast<size_t>(seconds * rate));
        for (size_t i = 0; i < samples.size(); ++i) {
            samples[i] =
                amplitude *
                static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
        }
        return zuv::AudioClip::FromSamples(std::move(samples), 1, rate, "sine");
    }

    // Heights in bar order, so index k belongs to bar k.
    std::vector<float> BarHeights() const {
        std::vector<float> heights;
        for (const auto& bar : player->visualizerObjects)
            heights.push_back(bar->GetComponent<zuv::RectTransform>()->size.y);
        return heights;
    }

    // Reads the lowest of 64 bins on channel 0. The ramp made by Song has no negative samples, so
    // it has a constant part that shows here while it sounds; silence reads 0.
    float SpectrumDc(zuv::AudioSource& source) {
        std::vector<float> bins(64);
        source.GetSpectrumData(bins.data(), 64, 0);
        return bins[0];
    }

    // Plain pointers into the scene built by SetUp, not to be used once TearDown has reset the
    // engine.
    zuv::AudioSource* music = nullptr;
    zuv::AudioSource* effects = nullptr;
    MUSIC* player = nullptr;
    SFX* sfx = nullptr;
};
