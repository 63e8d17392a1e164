// The sound card calls the mixer on a thread of its own, where a heap call can wait on a lock the
// game holds. This binary replaces malloc and friends for the whole process (the decoder calls them
// directly, operator new ends in them too) and counts the calls made on a thread while it is marked.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/InfoWaveMusic.h"
#include "audio/MUSIC.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/app/Headless.h"
#include "platform/ui/RectTransform.h"
#include "platform/io/Resources.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZUV_COUNT_HEAP 0  // the sanitizers own malloc; a second replacement would break them
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZUV_COUNT_HEAP 0
#endif
#endif
#ifndef ZUV_COUNT_HEAP
#define ZUV_COUNT_HEAP 1
#endif

namespace {
thread_local bool counting = false;
std::atomic<long> heapCalls{0};
}  // namespace

#if ZUV_COUNT_HEAP
namespace {
void Count(void* pointer) {
    if (counting && pointer) heapCalls.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

// glibc's own allocator under its internal names: the replacements below only count, then forward.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);

void* malloc(size_t size) noexcept {
    void* p = __libc_malloc(size);
    Count(p);
    return p;
}
void* calloc(size_t count, size_t size) noexcept {
    void* p = __libc_calloc(count, size);
    Count(p);
    return p;
}
void* realloc(void* pointer, size_t size) noexcept {
    Count(pointer ? pointer : reinterpret_cast<void*>(1));
    return __libc_realloc(pointer, size);
}
void free(void* pointer) noexcept {
    Count(pointer);
    __libc_free(pointer);
}
}
#endif

namespace {

constexpr int kRate = 48000;  // the device's rate; the packed songs are resampled to it
constexpr int kBlock = 256;   // frames per callback, a small low-latency buffer

std::shared_ptr<zuv::AudioClip> Packed(const std::string& path, bool stream) {
    auto bytes = zuv::Resources::LoadBytes(path);
    if (!bytes.ok()) return nullptr;
    auto clip = zuv::AudioClip::FromOgg(std::move(*bytes), path, stream);
    return clip.ok() ? *clip : nullptr;
}

// Heap calls made while mixing `seconds` of audio in callback-sized blocks on a thread of its own.
long MixOnItsOwnThread(zuv::AudioMixer& mixer, double seconds) {
    long calls = 0;
    std::thread device([&] {
        std::vector<float> out(2 * kBlock);
        const auto blocks = static_cast<long>(seconds * kRate / kBlock);
        const long before = heapCalls.load();
        counting = true;
        for (long b = 0; b < blocks; ++b) mixer.Mix(out.data(), kBlock);
        counting = false;
        calls = heapCalls.load() - before;
    });
    device.join();
    return calls;
}

void ExpectTheCounterWorks() {
    const long before = heapCalls.load();
    counting = true;
    void* volatile probe = std::malloc(16);
    std::free(probe);
    counting = false;
    ASSERT_EQ(heapCalls.load() - before, 2) << "the counter must see malloc and free";
}

}  // namespace

// A whole streamed song with four effects on top each second, paused and resumed, to its end and
// past it: the mixing thread never touches the heap, nor does the spectrum read of each tick.
// On a card at 48 kHz each voice is converted, or (as the device does it) the whole mix once; at
// the clips' own 44.1 kHz nothing is.
class MixingThreadAt : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(MixingThreadAt, NeverAllocatesOrFreesWhileASongAndEffectsPlay) {
    if (!ZUV_COUNT_HEAP) GTEST_SKIP() << "the sanitizers replace malloc themselves";
    ExpectTheCounterWorks();
    zuv::AudioMixer mixer(GetParam().first);
    if (GetParam().second > 0) mixer.SetFrequency(GetParam().first, GetParam().second);
    zuv::AudioSource music(&mixer);
    zuv::AudioSource effects(&mixer);
    auto song = Packed("songs/song_1.ogg", true);
    std::vector<std::shared_ptr<zuv::AudioClip>> clips;
    for (const char* name : {"sfx/die.ogg", "sfx/starline.ogg", "sfx/click.ogg", "sfx/upscore.ogg"})
        clips.push_back(Packed(name, false));
    ASSERT_TRUE(song);
    for (const auto& clip : clips) ASSERT_TRUE(clip);

    music.SetVolume(0.8f);
    music.PlayOneShot(song);
    std::vector<float> bins(64);
    music.GetSpectrumData(bins.data(), 64, 0);  // sets up the transform for 64 bins once

    const int seconds = static_cast<int>(song->Length()) + 7;  // the pause and the hold, then past the end
    long mixing = 0;
    long spectrum = 0;
    for (int s = 0; s < seconds; ++s) {
        for (const auto& clip : clips) effects.PlayOneShot(clip);  // the game's thread starts them
        if (s == 20) music.Pause();
        if (s == 22) music.UnPause();
        if (s == 30) mixer.SetHeld(true);  // an advertisement: the effects end, the song stands still
        if (s == 32) mixer.SetHeld(false);
        mixing += MixOnItsOwnThread(mixer, 1.0);

        const long before = heapCalls.load();
        counting = true;
        for (int tick = 0; tick < 120; ++tick) music.GetSpectrumData(bins.data(), 64, 0);
        counting = false;
        spectrum += heapCalls.load() - before;
    }
    EXPECT_FALSE(music.IsPlaying()) << "the song ran to its end";
    EXPECT_EQ(mixing, 0) << "heap calls on the mixing thread";
    EXPECT_EQ(spectrum, 0) << "heap calls reading the spectrum";
}

INSTANTIATE_TEST_SUITE_P(Rates, MixingThreadAt,
                         testing::Values(std::make_pair(48000, 0), std::make_pair(48000, 44100),
                                         std::make_pair(44100, 0)));

// The menu's 64 bars follow a playing song in each physics tick without touching the heap.
TEST(MixingThread, SpectrumBarsResizeInPlace) {
    if (!ZUV_COUNT_HEAP) GTEST_SKIP() << "the sanitizers replace malloc themselves";
    ExpectTheCounterWorks();
    zuv::Headless::Install();
    zuv::AudioDevice::Open(true);
    zuv::Engine::Get().advanceAudio = zuv::AudioDevice::Advance;
    zuv::GameObject* object = zuv::GameObject::Create("MUSIC");
    auto* source = object->AddComponent<zuv::AudioSource>();
    MUSIC* player = object->AddComponent<MUSIC>();
    player->auSource = source;
    for (int k = 0; k < 64; ++k) {
        zuv::GameObject* bar = zuv::GameObject::Create("Bar" + std::to_string(k), object);
        bar->AddComponent<zuv::RectTransform>()->size = {12, 15};
        player->visualizerObjects.emplace_back(bar->AddComponent<InfoWaveMusic>());
    }
    player->isWaveMusic = true;
    player->LoadMusicPlay(Packed("songs/song_1.ogg", true));
    player->PlayMusic();
    zuv::Headless::Frames(30);

    long calls = 0;
    for (int frame = 0; frame < 60; ++frame) {
        const long before = heapCalls.load();
        counting = true;
        player->FixedUpdate();
        player->FixedUpdate();
        counting = false;
        calls += heapCalls.load() - before;
        zuv::Headless::Frame();
    }
    EXPECT_GT(player->visualizerObjects[2]->GetComponent<zuv::RectTransform>()->size.y, 15.0f);
    EXPECT_EQ(calls, 0);
    zuv::Engine::Get().Reset();
    zuv::Engine::Get().advanceAudio = nullptr;
}
