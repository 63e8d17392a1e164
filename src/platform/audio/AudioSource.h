// A source the game plays sounds through: its clip (played from the start), one-shots on top, a
// volume and a pitch shared by both, and the spectrum of what it has just sent to the speakers.
// The music player uses one for its songs, the effects player one for its overlapping effects.
// A component: it lives on a scene object; its volume is an alpha the tweens can fade.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Resampler.h"
#include "platform/audio/Spectrum.h"
#include "platform/core/Component.h"
#include "platform/core/Tween.h"

namespace zuv {

class AudioMixer;

class AudioSource : public Component, public AlphaTarget {
public:
    // Plays through the process-wide device unless given another mixer (tests mix by hand).
    explicit AudioSource(AudioMixer* mixer = nullptr);
    ~AudioSource() override;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Assigning a different clip stops the clip's playback (not the one-shots); null clears it.
    void SetClip(std::shared_ptr<AudioClip> clip);
    const std::shared_ptr<AudioClip>& GetClip() const { return clip; }
    void SetVolume(float volume);  // 0..1, applies to the clip and the one-shots
    float GetVolume() const { return volume; }
    float GetAlpha() const override { return volume; }  // the volume, for fades
    void SetAlpha(float alpha) override { SetVolume(alpha); }
    void SetPitch(float pitch);  // playback speed (0.05..4): 2 plays twice as fast and an octave up
    float GetPitch() const { return pitch; }

    // The clip from its start, not looped; ends by itself at the clip's end.
    void Play();
    // The clip once more on top of what plays, to its end; Pause, UnPause and Stop act on it too.
    // Never cuts a one-shot still sounding: with every slot busy the new one is dropped. An effect
    // asked for while the mixer holds the whole sound is dropped too: it belongs to its moment and
    // would only pile up on what the resume brings. A song (a streamed clip) waits for the resume.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    // Stop and Pause fall silent over kRampSeconds from the last sample sent, and UnPause rises
    // back over as long, so neither clicks; the positions stay exact.
    void Stop();     // the clip and every one-shot; position back to 0
    void Pause();    // freezes everything at the current sample
    void UnPause();  // continues from that sample
    static constexpr double kRampSeconds = 0.008;

    bool IsPlaying() const;  // something sounds, not paused
    bool IsPaused() const;
    // Playback position in seconds of the clip, or, when only one-shots play, of the latest one.
    double GetTime() const;
    int OneShotsSounding() const;
    // The name of the clip the player hears from this source: the most recently started voice that
    // still sounds (the main clip or a one-shot); empty when nothing sounds.
    std::string SoundingClipName() const;

    // Spectrum of the most recent output (after volume) of channel 0 or 1: `bins` relative amplitudes
    // from a 2 * bins real FFT with a rectangular window (see Spectrum). A silent source gives zeros.
    // Main thread; reads a lock-free copy of the output, allocates only when `bins` changes.
    void GetSpectrumData(float* out, int bins, int channel);

    // A source whose object is deactivated falls silent, as a player would expect.
    void OnDisable() override { Stop(); }

private:
    friend class AudioMixer;

    // One playing sound. The raw pointers are what the mixer reads; the holders beside them keep
    // clip, decoder and converter alive and are only touched on the main thread, so nothing is
    // freed in the mixer.
    struct Voice {
        const AudioClip* clip = nullptr;
        AudioStream* stream = nullptr;
        Resampler* resampler = nullptr;  // a clip at another rate or pitch; null plays frame by frame
        double position = 0.0;           // in clip frames: the next one read
        double heard = 0.0;              // in clip frames: where the output is (the converter reads ahead)
        float gain = 1.0f;               // the one-shot's scale times the clip's own gain
        bool active = false;
        uint64_t started = 0;  // start order, for GetTime
        std::shared_ptr<AudioClip> holdClip;
        std::unique_ptr<AudioStream> holdStream;
        std::unique_ptr<Resampler> holdResampler;  // kept from play to play
    };

    static constexpr int kOneShots = 16;
    static constexpr int kRing = 8192;  // recent output kept for the spectrum, per channel

    bool Start(Voice& voice, std::shared_ptr<AudioClip> sound, float gain);
    void Release(Voice& voice);
    // Mixer side, under the mixer's lock: adds this source's sound to `out` (stereo, += ).
    void MixInto(float* out, float* scratch, int frames, int mixFrequency);
    static void Render(Voice& voice, float* scratch, int frames, double step, float gain);
    void RenderResampled(Voice& voice, float* scratch, int frames, double step, float gain);
    static int PullFrames(void* voice, float* stereo, int frames);
    // Under the lock: the output falls from its last sample to silence; after a pause (holdVoices)
    // the voices rise again from 0 when they resume.
    void StartRamps(bool holdVoices);
    // Under the lock, from the mixer's hold: the one-shots of decoded clips end where they are.
    void EndEffects();
    void AddRamps(float* scratch, int frames, int mixFrequency);

    AudioMixer* mixer;
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool paused = false;
    uint64_t startCount = 0;
    Voice main;
    std::array<Voice, kOneShots> shots;
    float fallLeft = 0.0f, fallRight = 0.0f;  // the last sample before a pause or stop
    float fall = 0.0f;                        // 1 at the pause, down to 0: how much of it is left
    float rise = 1.0f;                        // gain of the voices, 0 after a pause up to 1

    std::array<std::atomic<float>, kRing> ring[2];
    std::atomic<int64_t> ringWritten{0};
    std::array<float, 2 * Resampler::kChunk> converted{};  // one voice's converter output
    Spectrum spectrum;
    std::array<float, kRing> window{};  // the FFT's input, copied from the ring
};

}  // namespace zuv
