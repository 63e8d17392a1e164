#include "platform/audio/AudioDevice.h"

#include <SDL.h>

#include <array>
#include <cmath>
#include <string>

#include "platform/core/Log.h"

namespace zuv {
namespace {

constexpr int kHeadlessFrequency = 48000;
constexpr int kBufferFrames = 512;  // about 11 ms at 48 kHz

struct DeviceState {
    bool open = false;
    bool headless = true;
    bool paused = false;
    SDL_AudioDeviceID id = 0;
    double gameTime = 0.0;   // headless: seconds advanced so far
    int64_t framesDone = 0;  // headless: frames mixed for that time
    std::array<float, 2 * 1024> discard{};
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

void Callback(void*, Uint8* stream, int bytes) {
    AudioDevice::Mixer().Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

bool OpenSoundCard(DeviceState& s) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Line(std::string("audio: no sound system (") + SDL_GetError() + "); running silent");
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = Callback;
    SDL_AudioSpec have{};
    s.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (s.id == 0) {
        Log::Line(std::string("audio: no sound device (") + SDL_GetError() + "); running silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    AudioDevice::Mixer().SetFrequency(have.freq);
    SDL_PauseAudioDevice(s.id, s.paused ? 1 : 0);
    return true;
}

}  // namespace

void AudioDevice::Open(bool headless) {
    DeviceState& s = State();
    if (s.open) return;
    s.open = true;
    s.headless = headless || !OpenSoundCard(s);
    if (s.headless) {
        Mixer().SetFrequency(kHeadlessFrequency);
        s.gameTime = 0.0;
        s.framesDone = 0;
    }
}

void AudioDevice::Close() {
    DeviceState& s = State();
    if (!s.open) return;
    if (!s.headless) {
        SDL_CloseAudioDevice(s.id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.id = 0;
    }
    s.open = false;
    s.headless = true;
}

bool AudioDevice::IsOpen() {
    return State().open;
}
bool AudioDevice::IsHeadless() {
    return State().headless;
}

void AudioDevice::Advance(double seconds) {
    DeviceState& s = State();
    if (!s.open || !s.headless || s.paused || seconds <= 0.0) return;
    s.gameTime += seconds;
    // Rounding the running total, not each step, keeps the mixed frames exactly in step with game time.
    const auto target = static_cast<int64_t>(std::llround(s.gameTime * Mixer().Frequency()));
    while (s.framesDone < target) {
        const int n = static_cast<int>(std::min<int64_t>(target - s.framesDone, s.discard.size() / 2));
        Mixer().Mix(s.discard.data(), n);
        s.framesDone += n;
    }
}

void AudioDevice::SetPaused(bool paused) {
    DeviceState& s = State();
    s.paused = paused;
    if (s.open && !s.headless) SDL_PauseAudioDevice(s.id, paused ? 1 : 0);
}

bool AudioDevice::IsPaused() {
    return State().paused;
}

int AudioDevice::Frequency() {
    return Mixer().Frequency();
}

AudioMixer& AudioDevice::Mixer() {
    static AudioMixer mixer(kHeadlessFrequency);
    return mixer;
}

}  // namespace zuv
