#include "scene/RunManagers.h"

#include <array>
#include <filesystem>
#include <future>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "audio/MUSIC.h"
#include "audio/SFX.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"
#include "progress/DATA.h"
#include "shop/LatencySetting.h"

using namespace zuv;

namespace scene {
namespace {

std::shared_ptr<AudioClip> LoadClip(const std::string& relativePath, const std::string& name, bool stream) {
    Result<std::vector<uint8_t>> bytes = Resources::LoadBytes(relativePath);
    if (!bytes) {
        Log::Line(bytes.error().message);
        return nullptr;
    }
    auto clip = AudioClip::FromOgg(std::move(*bytes), name, stream);
    if (!clip) {
        Log::Line(clip.error().message);
        return nullptr;
    }
    return *clip;
}

// The effects, in the order of the fields they fill.
constexpr std::pair<const char*, std::shared_ptr<AudioClip> SFX::*> kEffects[] = {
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
constexpr size_t kEffectCount = std::size(kEffects);

// One effect read and decoded: its clip, or why it has none (said on the main thread).
struct DecodedEffect {
    std::shared_ptr<AudioClip> clip;
    std::string error;
};
using DecodedEffects = std::array<DecodedEffect, kEffectCount>;

// The files are found here, on the main thread; `files[i]` empty: no such effect (silent).
DecodedEffects Decode(const std::array<std::string, kEffectCount>& files) {
    DecodedEffects out;
    for (size_t i = 0; i < kEffectCount; ++i) {
        if (files[i].empty()) continue;
        Result<std::vector<uint8_t>> bytes = Files::ReadBytes(files[i]);
        if (!bytes) {
            out[i].error = bytes.error().message;
            continue;
        }
        auto clip = AudioClip::FromOgg(std::move(*bytes), kEffects[i].first, false);
        if (clip)
            out[i].clip = *clip;
        else
            out[i].error = clip.error().message;
    }
    return out;
}

std::array<std::string, kEffectCount> EffectFiles() {
    std::array<std::string, kEffectCount> files;
    for (size_t i = 0; i < kEffectCount; ++i)
        files[i] = Resources::FindPath(std::string("sfx/") + kEffects[i].first + ".ogg");
    return files;
}

std::future<DecodedEffects> preloaded;

}  // namespace

void PreloadEffects() {
    if (preloaded.valid()) return;
#ifdef __EMSCRIPTEN__
    return;  // a page has one thread: the effects are decoded as the run's managers are built
#endif
    preloaded = std::async(std::launch::async, Decode, EffectFiles());
}

void LoadEffects(SFX& sfx) {
    DecodedEffects decoded = preloaded.valid() ? preloaded.get() : Decode(EffectFiles());
    for (size_t i = 0; i < kEffectCount; ++i) {
        // A missing or broken effect plays silence; the run goes on.
        if (!decoded[i].error.empty()) Log::Line(decoded[i].error);
        sfx.*kEffects[i].second = std::move(decoded[i].clip);
    }
}

std::shared_ptr<AudioClip> LoadSong(const std::string& relativePath) {
    // Named as in a song archive ("song_N.ogg"), wherever it came from.
    return LoadClip(relativePath, std::filesystem::path(relativePath).filename().string(), true);
}

GameObject* BuildRunManagers(bool headlessAudio) {
    if (!AudioDevice::IsOpen()) AudioDevice::Open(headlessAudio);
    if (AudioDevice::IsHeadless()) Engine::Get().advanceAudio = AudioDevice::Advance;
    Engine::Get().BeginBuild();
    GameObject* root = GameObject::Create("Managers");
    // The catalogue is the store's scene data: its creation step copies it for the parse.
    auto* data = root->AddComponent<DATA>();
    root->AddComponent<LatencySetting>();
    if (Result<std::string> catalogue = Resources::LoadText("Level")) data->AssetData = std::move(*catalogue);
    GameObject* music = GameObject::Create("MUSIC", root);
    auto* musicSource = music->AddComponent<AudioSource>();
    music->AddComponent<MUSIC>()->auSource = musicSource;
    GameObject* effects = GameObject::Create("SFX", root);
    effects->AddComponent<AudioSource>();
    LoadEffects(*effects->AddComponent<SFX>());
    Engine::Get().EndBuild(root);
    return root;
}

}  // namespace scene
