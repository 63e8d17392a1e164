/*
 * Plays one clip as the main voice and further sounds in a fixed set of one-shot slots, all summed
 * into the mixer's block. The main thread starts and stops voices under the mixer's mutex, and the
 * mixing thread renders them in MixInto with that mutex already held. Each voice keeps owning
 * holders beside raw pointers: the mixer reads the raw ones, and the main thread frees through the
 * holders, outside the lock where it can. MixInto also writes the source's finished samples to a
 * ring, which feeds both the fades on pause and stop and the spectrum.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <mutex>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"

namespace zuv {

// A null mixer selects the device's shared one. Adding comes last because the mixing thread may
// call MixInto as soon as the source is registered, so the members must be ready.
AudioSource::AudioSource(AudioMixer* mixer) : mixer(mixer ? mixer : &AudioDevice::Mixer()) {
    this->mixer->Add(this);
}

// Remove waits for the mixer's lock, so no mix can still be using the voices when the members are
// destroyed after this body.
AudioSource::~AudioSource() {
    mixer->Remove(this);
}

// Setting the clip already set changes nothing, so it doesn't interrupt the main voice. Release
// clears the raw pointers under the lock first; only then may the holders go. One-shots play on.
void AudioSource::SetClip(std::shared_ptr<AudioClip> value) {
    if (value == clip) return;
    {
        std::lock_guard lock(mixer->mutex);
        Release(main);
    }
    main.holdClip.reset();
    main.holdStream.reset();
    clip = std::move(value);
}

void AudioSource::SetVolume(float value) {
    std::lock_guard lock(mixer->mutex);
    volume = std::clamp(value, 0.0f, 1.0f);
}

void AudioSource::SetPitch(float value) {
    std::lock_guard lock(mixer->mutex);
    // The lower bound keeps the step in MixInto above zero, since RenderResampled divides by it.
    pitch = std::clamp(value, 0.05f, 4.0f);
}

// Restarts the main voice from its beginning, even if it is sounding. The pause flag covers the
// whole source, so clearing it also lets paused one-shots go on.
void AudioSource::Play() {
    {
        std::lock_guard lock(mixer->mutex);
        paused = false;
    }
    if (clip) Start(main, clip, 1.0f);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> sound, float volumeScale) {
    if (!sound) return;
    Voice* free = nullptr;
    {
        std::lock_guard lock(mixer->mutex);
        // A sound held in memory would be ended by a hold, so it isn't started during one; a
        // streamed sound still gets a slot and waits.
        if (mixer->held && !sound->Streamed()) {
            Log::Line("audio: the sound is held; " + sound->Name() + " dropped");
            return;
        }
        for (Voice& shot : shots) {
            if (!shot.active) {
                Release(shot);  // keeps the slot's holders for the main thread to drop below
                free = &shot;
                break;
            }
        }
    }
    if (!free) {
        Log::Line("audio: every one-shot slot is busy; " + sound->Name() + " dropped");
        return;
    }
    // Only this (main) thread starts voices, so the slot stays free until Start fills it.
    Start(*free, std::move(sound), volumeScale);
}

// The decoder is opened before the voice is touched, so a failed open leaves whatever it was
// playing as it was.
bool AudioSource::Start(Voice& voice, std::shared_ptr<AudioClip> sound, float gain) {
    std::unique_ptr<AudioStream> stream;
    if (sound->Streamed()) {
        auto opened = AudioStream::Open(sound);
        if (!opened) {
            Log::Line(opened.error().message);
            return false;
        }
        stream = std::move(*opened);
    }
    // Made here, once per voice, so that the mixer never allocates; a clip at the mixer's own rate
    // and pitch 1 needs none and is copied as it is.
    if (sound->Frequency() != mixer->MixFrequency() || pitch != 1.0f) {
        // The converter keeps the address of this voice, so a Voice must not move once it has one.
        // It is reused for later clips.
        if (!voice.holdResampler) voice.holdResampler = Resampler::Create(&AudioSource::PullFrames, &voice);
    }
    std::shared_ptr<AudioClip> oldClip;
    std::unique_ptr<AudioStream> oldStream;
    {
        std::lock_guard lock(mixer->mutex);
        Release(voice);
        oldClip = std::move(voice.holdClip);
        oldStream = std::move(voice.holdStream);
        voice.holdClip = std::move(sound);
        voice.holdStream = std::move(stream);
        voice.clip = voice.holdClip.get();
        voice.stream = voice.holdStream.get();
        voice.position = 0.0;
        voice.heard = 0.0;
        voice.resampler = nullptr;
        // A converter left from an earlier clip is used only if this clip needs one, and Reset
        // clears what it still holds of the old sound. If none could be made, the pointer stays
        // null and Render interpolates.
        if (voice.holdResampler && (voice.holdClip->Frequency() != mixer->mixFrequency || pitch != 1.0f)) {
            voice.resampler = voice.holdResampler.get();
            voice.resampler->Reset();
        }
        voice.gain = std::clamp(gain, 0.0f, 1.0f) * voice.holdClip->Gain();
        // Start numbers let GetTime and SoundingClipName find the most recent voice.
        voice.started = ++startCount;
        voice.active = true;
    }
    return true;  // the old clip and decoder are freed here, outside the lock
}

// The caller holds the mixer's lock. The holders are left alone because EndEffects also comes here
// under the lock, where freeing a clip or decoder could keep the mix waiting.
void AudioSource::Release(Voice& voice) {
    voice.active = false;
    voice.clip = nullptr;
    voice.stream = nullptr;
    voice.resampler = nullptr;
    voice.position = 0.0;
    voice.heard = 0.0;
}

void AudioSource::Stop() {
    {
        std::lock_guard lock(mixer->mutex);
        StartRamps(false);
        paused = false;
        Release(main);
        for (Voice& shot : shots) Release(shot);
    }
    main.holdClip.reset();
    main.holdStream.reset();
    for (Voice& shot : shots) {
        shot.holdClip.reset();
        shot.holdStream.reset();
    }
}

void AudioSource::Pause() {
    std::lock_guard lock(mixer->mutex);
    // Pausing twice must not set the fall back to full, which would stretch the fade.
    if (!paused) StartRamps(true);
    paused = true;
}

// The fade starts from the last sample in the ring, after volume and any earlier ramp, so the
// output continues without a jump. Before the first block there is nothing to fade.
void AudioSource::StartRamps(bool holdVoices) {
    const int64_t written = ringWritten.load(std::memory_order_relaxed);
    if (written > 0) {
        const auto last = static_cast<size_t>((written - 1) % kRing);
        fallLeft = ring[0][last].load(std::memory_order_relaxed);
        fallRight = ring[1][last].load(std::memory_order_relaxed);
        fall = 1.0f;
    }
    // What starts after a stop starts at its own beginning; only a paused voice resumes mid-sound.
    rise = holdVoices ? 0.0f : 1.0f;
}

void AudioSource::EndEffects() {
    for (Voice& shot : shots)
        if (shot.active && shot.clip && !shot.clip->Streamed())
            Release(shot);  // holders kept for the main thread
}

// The rise was left at 0 by Pause, so AddRamps brings the voices back up gradually from where they
// stood.
void AudioSource::UnPause() {
    std::lock_guard lock(mixer->mutex);
    paused = false;
}

bool AudioSource::IsPlaying() const {
    std::lock_guard lock(mixer->mutex);
    if (paused) return false;
    if (main.active) return true;
    return std::any_of(shots.begin(), shots.end(), [](const Voice& v) { return v.active; });
}

bool AudioSource::IsPaused() const {
    std::lock_guard lock(mixer->mutex);
    return paused;
}

// The main voice takes precedence; otherwise the latest one-shot counts. The result is in clip
// time: 66150 frames of a 44100 Hz clip give 1.5 s, whatever the pitch. With a converter, the
// position runs ahead by what it has buffered, so heard is used instead.
double AudioSource::GetTime() const {
    std::lock_guard lock(mixer->mutex);
    const Voice* shown = main.active ? &main : nullptr;
    if (!shown) {
        for (const Voice& shot : shots) {
            if (shot.active && (!shown || shot.started > shown->started)) shown = &shot;
        }
    }
    if (!shown || !shown->clip) return 0.0;
    return (shown->resampler ? shown->heard : shown->position) / shown->clip->Frequency();
}

int AudioSource::OneShotsSounding() const {
    std::lock_guard lock(mixer->mutex);
    return static_cast<int>(
        std::count_if(shots.begin(), shots.end(), [](const Voice& v) { return v.active; }));
}

std::string AudioSource::SoundingClipName() const {
    std::lock_guard lock(mixer->mutex);
    // Unlike in GetTime, a one-shot started after the main voice wins over it here.
    const Voice* latest = main.active ? &main : nullptr;
    for (const Voice& v : shots)
        if (v.active && (!latest || v.started > latest->started)) latest = &v;
    return latest && latest->clip ? latest->clip->Name() : std::string();
}

void AudioSource::GetSpectrumData(float* out, int bins, int channel) {
    const int size = 2 * bins;
    // Out of range, the output is left untouched. The half-ring limit leaves room for the mixer to
    // write while the window is copied.
    if (bins <= 0 || size > kRing / 2) return;
    if (channel < 0 || channel > 1) {
        std::fill(out, out + bins, 0.0f);
        return;
    }
    const int64_t end = ringWritten.load(std::memory_order_acquire);
    for (int i = 0; i < size; ++i) {
        // Before enough has been mixed, the window's start is silence: with 100 frames written and
        // a size of 1024, the first 924 entries are 0.
        const int64_t at = end - size + i;
        window[static_cast<size_t>(i)] =
            at < 0 ? 0.0f : ring[channel][static_cast<size_t>(at % kRing)].load(std::memory_order_relaxed);
    }
    spectrum.Compute(window.data(), bins, out);
}

// [SECTION] Mixer side

void AudioSource::MixInto(float* out, float* scratch, int frames, int mixFrequency) {
    std::fill(scratch, scratch + 2 * frames, 0.0f);
    if (!paused) {
        auto step = [&](const Voice& v) {
            // Clip frames per mixed frame: a 22050 Hz clip mixed at 44100 Hz with pitch 1 advances
            // 0.5 per frame.
            return static_cast<double>(v.clip->Frequency()) / mixFrequency * pitch;
        };
        auto render = [&](Voice& v) {
            if (v.resampler)
                RenderResampled(v, scratch, frames, step(v), volume * v.gain);
            else
                Render(v, scratch, frames, step(v), volume * v.gain);
        };
        if (main.active) render(main);
        for (Voice& shot : shots) {
            if (shot.active) render(shot);
        }
    }
    // Runs while paused too, since that is when the fall has to be heard.
    AddRamps(scratch, frames, mixFrequency);
    // The spectrum reads these from the main thread while the next block is written: the ring is
    // far longer than a block plus an FFT, so the samples it copies are never the ones being replaced.
    const int64_t start = ringWritten.load(std::memory_order_relaxed);
    for (int i = 0; i < frames; ++i) {
        const auto at = static_cast<size_t>((start + i) % kRing);
        ring[0][at].store(scratch[2 * i], std::memory_order_relaxed);
        ring[1][at].store(scratch[2 * i + 1], std::memory_order_relaxed);
    }
    // Published after the samples, paired with the acquire in GetSpectrumData, so a reader that
    // sees the new count sees the samples too.
    ringWritten.store(start + frames, std::memory_order_release);
    for (int i = 0; i < 2 * frames; ++i) out[i] += scratch[i];
}

void AudioSource::AddRamps(float* scratch, int frames, int mixFrequency) {
    if (fall <= 0.0f && rise >= 1.0f) return;
    const auto step = static_cast<float>(1.0 / (kRampSeconds * std::max(1, mixFrequency)));
    for (int i = 0; i < frames; ++i) {
        // The rise scales only the voices; the fall is added afterwards so that it isn't scaled as
        // well.
        if (rise < 1.0f) {
            rise = paused ? 0.0f : std::min(1.0f, rise + step);
            scratch[2 * i] *= rise;
            scratch[2 * i + 1] *= rise;
        }
        if (fall > 0.0f) {
            fall = std::max(0.0f, fall - step);
            scratch[2 * i] += fallLeft * fall;
            scratch[2 * i + 1] += fallRight * fall;
        }
    }
}

namespace {

bool ReadFrame(const AudioClip& clip, AudioStream* stream, int64_t index, float& left, float& right) {
    if (index >= clip.Frames()) return false;
    if (stream) return stream->Frame(index, left, right);
    const std::vector<float>& samples = clip.Samples();
    const int channels = clip.Channels();
    const auto at = static_cast<size_t>(index) * static_cast<size_t>(channels);
    left = samples[at];
    // Mono gives both sides the same sample; in stereo, frame 10 reads samples 20 and 21.
    right = samples[at + static_cast<size_t>(channels - 1)];
    return true;
}

}  // namespace

// Without a converter: frame by frame at the mixer's own rate, or, where a pitch was set on a voice
// already sounding, by linear interpolation.
void AudioSource::Render(Voice& voice, float* scratch, int frames, double step, float gain) {
    for (int i = 0; i < frames; ++i) {
        const auto index = static_cast<int64_t>(voice.position);
        float l0, r0, l1, r1;
        if (!ReadFrame(*voice.clip, voice.stream, index, l0, r0)) {
            voice.active = false;  // the clip's end: the holders stay until the main thread reuses them
            voice.position = 0.0;
            return;
        }
        const auto frac = static_cast<float>(voice.position - static_cast<double>(index));
        // At position 10.25, samples 0.4 and 0.8 give 0.5. The last frame has no successor and is
        // used as it is.
        if (frac > 0.0f && ReadFrame(*voice.clip, voice.stream, index + 1, l1, r1)) {
            l0 += (l1 - l0) * frac;
            r0 += (r1 - r0) * frac;
        }
        scratch[2 * i] += l0 * gain;
        scratch[2 * i + 1] += r0 * gain;
        voice.position += step;
    }
}

// Feeds the converter at the clip's own rate; pitch is applied by the ratio. Returning fewer
// frames than asked tells it the clip has ended.
int AudioSource::PullFrames(void* user, float* stereo, int frames) {
    auto& voice = *static_cast<Voice*>(user);
    int got = 0;
    for (; got < frames; ++got) {
        const auto index = static_cast<int64_t>(voice.position);
        if (!ReadFrame(*voice.clip, voice.stream, index, stereo[2 * got], stereo[2 * got + 1])) break;
        voice.position += 1.0;
    }
    return got;
}

void AudioSource::RenderResampled(Voice& voice, float* scratch, int frames, double step, float gain) {
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, Resampler::kChunk);
        // The converter wants output frames per input frame, the inverse of step: a step of 0.5
        // gives a ratio of 2.
        const int made = voice.resampler->Read(converted.data(), n, 1.0 / step);
        for (int i = 0; i < 2 * made; ++i) scratch[2 * done + i] += converted[static_cast<size_t>(i)] * gain;
        // Counts clip frames delivered rather than pulled: 512 frames made at a step of 0.5 add
        // 256.
        voice.heard += made * step;
        done += made;
        if (made < n) {
            voice.active = false;  // the clip's end, with the converter's tail
            voice.position = voice.heard = 0.0;
            return;
        }
    }
}

}  // namespace zuv
