#include "platform/audio/AudioDevice.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace zuv {
namespace {

// Every clip the game ships is made at 44.1 kHz: at that rate they play sample for sample, with
// no resampling at all. A card that wants another rate gets it, and the voices are resampled.
constexpr int kClipFrequency = 44100;
constexpr int kBufferFrames = 512;  // about 12 ms at 44.1 kHz

// The latest callbacks, for the song clock: each slot carries the number of its callback, written
// last, so a reader sees a torn slot as a number that does not match and skips it.
constexpr int kStampSlots = 16;
struct StampSlot {
    std::atomic<uint64_t> number{0};
    std::atomic<int64_t> frames{0};
    std::atomic<double> seconds{0};
};
struct StampRing {
    std::array<StampSlot, kStampSlots> slots;
    std::atomic<uint64_t> newest{0};
};

StampRing& Ring() {
    static StampRing ring;
    return ring;
}

struct DeviceState {
    bool open = false;
    bool headless = true;
    bool paused = false;
    SDL_AudioDeviceID id = 0;
    int bufferFrames = kBufferFrames;
    double gameTime = 0.0;   // headless: seconds advanced so far
    int64_t framesDone = 0;  // headless: frames mixed for that time
    std::array<float, 2 * 1024> discard{};
    std::vector<float>* recording = nullptr;  // headless: where the mix is kept, when asked
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

#ifdef __EMSCRIPTEN__
// Web Audio's own delay from its clock to the speakers (the context's base and output latency,
// which a phone's Bluetooth headset makes large), in seconds; 0 where the browser does not say.
EM_JS(double, WebAudioLatency, (), {
    var context = Module.SDL2 && Module.SDL2.audioContext;
    if (!context) return 0;
    return (context.baseLatency || 0) + (context.outputLatency || 0);
});

// The page's callbacks run on its one thread, whenever it gets to them: the time a callback runs
// says little of when its frames play. The browser schedules each buffer on the audio clock
// (the event's playbackTime), and getOutputTimestamp ties that clock to the page's: those give
// when the callback's first frame is heard, on the stamps' clock (performance.now, in seconds).
// Negative until the browser has told.
EM_JS(double, WebAudioHeardSeconds, (), {
    var context = Module.SDL2 && Module.SDL2.audioContext;
    var played = Module.zuvPlaybackTime;
    if (!context || typeof played != "number") return -1;
    var latency = (context.baseLatency || 0) + (context.outputLatency || 0);
    var stamp = context.getOutputTimestamp ? context.getOutputTimestamp() : null;
    if (stamp && stamp.performanceTime > 0)
        return stamp.performanceTime / 1000 + (played - stamp.contextTime);
    return performance.now() / 1000 + (played - context.currentTime) + latency;
});

// SDL's processing node keeps its event to itself: the event's playbackTime is noted before SDL
// asks for the buffer.
EM_JS(void, WebAudioTapPlaybackTime, (), {
    var audio = Module.SDL2 && Module.SDL2.audio;
    var node = audio && audio.scriptProcessorNode;
    if (!node || node.zuvTapped) return;
    var inner = node.onaudioprocess;
    node.onaudioprocess = function(e) {
        Module.zuvPlaybackTime = e.playbackTime;
        inner(e);
    };
    node.zuvTapped = true;
});
#endif

// When the callback under way was made, as the song clock counts it: its frames are heard
// OutputLatency() later.
double CallbackSeconds() {
#ifdef __EMSCRIPTEN__
    if (!State().headless) {
        const double heard = WebAudioHeardSeconds();
        if (heard > 0) return heard - AudioDevice::OutputLatency();
    }
#endif
    return AudioDevice::Now();
}

void Stamp() {
    StampRing& ring = Ring();
    const uint64_t number = ring.newest.load(std::memory_order_relaxed) + 1;
    StampSlot& slot = ring.slots[number % kStampSlots];
    // A reader that sees either new value also sees the slot marked as being written (release);
    // fences would say the same, but the thread sanitizer cannot follow them.
    slot.number.store(0, std::memory_order_relaxed);
    slot.frames.store(AudioDevice::Mixer().FramesMixed(), std::memory_order_release);
    slot.seconds.store(CallbackSeconds(), std::memory_order_release);
    slot.number.store(number, std::memory_order_release);
    ring.newest.store(number, std::memory_order_release);
}

void Callback(void*, Uint8* stream, int bytes) {
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    Stamp();
    AudioDevice::Mixer().Mix(reinterpret_cast<float*>(stream), frames);
}

bool OpenSoundCard(DeviceState& s) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Line(std::string("audio: no sound system (") + SDL_GetError() + "); running silent");
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kClipFrequency;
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
    AudioDevice::Mixer().SetFrequency(have.freq, kClipFrequency);
    AudioDevice::Mixer().SetHeld(s.paused);
    s.bufferFrames = have.samples > 0 ? have.samples : kBufferFrames;
    // The callback runs from here on, held or not: a hold is the mixer's, with its ramps.
    SDL_PauseAudioDevice(s.id, 0);
#ifdef __EMSCRIPTEN__
    WebAudioTapPlaybackTime();
#endif
    return true;
}

}  // namespace

void AudioDevice::Open(bool headless) {
    DeviceState& s = State();
    if (s.open) return;
    s.open = true;
    s.headless = headless || !OpenSoundCard(s);
    if (s.headless) {
        Mixer().SetFrequency(kClipFrequency);
        Mixer().SetHeld(s.paused);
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
    // Not open counts as silent too: the sounds' time passes, so their slots come free.
    if ((s.open && !s.headless) || seconds <= 0.0) return;
    s.gameTime += seconds;
    // Rounding the running total, not each step, keeps the mixed frames exactly in step with game
    // time. Held, the mixer goes on too: it ramps down and then gives silence, and nothing moves.
    const auto target = static_cast<int64_t>(std::llround(s.gameTime * Mixer().Frequency()));
    while (s.framesDone < target) {
        const int n = static_cast<int>(std::min<int64_t>(target - s.framesDone, s.discard.size() / 2));
        Mixer().Mix(s.discard.data(), n);
        if (s.recording)
            s.recording->insert(s.recording->end(), s.discard.begin(), s.discard.begin() + 2 * n);
        s.framesDone += n;
    }
}

void AudioDevice::Record(std::vector<float>* samples) {
    State().recording = samples;
}

void AudioDevice::SetPaused(bool paused) {
    DeviceState& s = State();
    s.paused = paused;
    Mixer().SetHeld(paused);
}

bool AudioDevice::IsPaused() {
    return State().paused;
}

int AudioDevice::Frequency() {
    return Mixer().Frequency();
}

uint64_t AudioDevice::Stamps(uint64_t after, DeviceStamp* out, int max, int* count) {
    StampRing& ring = Ring();
    const uint64_t newest = ring.newest.load(std::memory_order_acquire);
    *count = 0;
    uint64_t first =
        std::max<uint64_t>(after + 1, newest >= static_cast<uint64_t>(max) ? newest - max + 1 : 1);
    for (uint64_t n = first; n <= newest; ++n) {
        const StampSlot& slot = ring.slots[n % kStampSlots];
        if (slot.number.load(std::memory_order_acquire) != n) continue;
        DeviceStamp stamp{slot.frames.load(std::memory_order_acquire),
                          slot.seconds.load(std::memory_order_acquire)};
        if (slot.number.load(std::memory_order_relaxed) != n) continue;  // overwritten meanwhile
        out[(*count)++] = stamp;
    }
    return newest;
}

double AudioDevice::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace {
std::atomic<double> latencyOffset{0.0};
}

void AudioDevice::SetLatencyOffset(double seconds) {
    latencyOffset.store(seconds, std::memory_order_relaxed);
}

double AudioDevice::LatencyOffset() {
    return latencyOffset.load(std::memory_order_relaxed);
}

double AudioDevice::OutputLatency() {
    // The buffer being filled and the one playing; the card's own delay is what calibration adds.
    const DeviceState& s = State();
    const double buffers = 2.0 * s.bufferFrames / Mixer().Frequency();
#ifdef __EMSCRIPTEN__
    // In a page the browser tells the rest of the way to the speakers.
    if (!s.headless) return buffers + WebAudioLatency();
#endif
    return buffers;
}

AudioMixer& AudioDevice::Mixer() {
    static AudioMixer mixer(kClipFrequency);
    return mixer;
}

}  // namespace zuv
