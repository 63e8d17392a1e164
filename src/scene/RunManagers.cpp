#include "scene/RunManagers.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "audio/MUSIC.h"
#include "audio/SFX.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/io/Files.h"
#include "platform/core/Log.h"
#include "platform/io/Resources.h"
#include "progress/DATA.h"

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

}  // namespace

void LoadEffects(SFX& sfx) {
    const std::pair<const char*, std::shared_ptr<AudioClip> SFX::*> files[] = {
        {"click", &SFX::clipClick},           {"mainclick", &SFX::clipMainClick},
        {"play", &SFX::clipPlay},             {"endgame", &SFX::clipEndGame},
        {"die", &SFX::clipDie},               {"starline", &SFX::clipStarLine},
        {"countcont", &SFX::clipCountCont},   {"starend", &SFX::clipStarEnd},
        {"upscore", &SFX::clipUpScore},       {"rewardwin", &SFX::clipRewardWin},
        {"rewarddiamond", &SFX::clipRewardDiamond}, {"notdiamond", &SFX::clipNotDiamond},
        {"diamondbuy", &SFX::clipDiamondBuy}, {"clickball", &SFX::clipClickBall},
        {"unlockball", &SFX::clipUnlockBall},
    };
    for (const auto& [name, field] : files) {
        // A missing effect plays silence; the run goes on.
        if (Resources::FindPath(std::string("sfx/") + name + ".ogg").empty()) continue;
        sfx.*field = LoadClip(std::string("sfx/") + name + ".ogg", name, false);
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
