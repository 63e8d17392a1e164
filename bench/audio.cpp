// Audio costs: peak memory while a long song streams, the mixer's CPU per second of audio, and one
// spectrum of the bars.
//   build/bench_audio                  every measurement
//   build/bench_audio --benchmark_filter=Spectrum
// Memory is measured in fresh child processes (this program run with --rss-child FILE), each
// playing one song through the mixer to its end and reporting its own peak resident size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/OggEncoder.h"

namespace {

// Rate of the generated song and the effect. The mixers below run at 48000, so both clips differ
// from the output rate; only the spectrum's tone is made at 48000.
constexpr int kRate = 44100;

// A stand-in song: a bass line, a chord and a noisy hat, so the encoder has real work to do.
std::vector<float> SongSamples(double seconds) {
    const auto frames = static_cast<size_t>(seconds * kRate);
    std::vector<float> stereo(2 * frames);
    // A fixed seed makes every call produce the same samples; the unsigned product below wraps,
    // which the generator relies on.
    uint32_t noise = 12345;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A bar lasts 2 s and four bars repeat. Their roots lie 0, 5, 10 and 3 semitones above 55
        // Hz: bar 3 gives 15 % 12 = 3, about 65.4 Hz.
        const int bar = static_cast<int>(t / 2.0) % 4;
        const double root = 55.0 * std::pow(2.0, (bar * 5 % 12) / 12.0);
        const double beat = std::fmod(t, 0.5);
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits map to the range from -1 to just under 1; the decay restarts every half
        // second.
        const double hat = (static_cast<double>(noise >> 8) / 8388608.0 - 1.0) * std::exp(-beat / 0.02) * 0.1;
        const double v = 0.3 * std::sin(2 * std::numbers::pi * root * t) * std::exp(-beat / 0.3) +
                         0.1 * std::sin(2 * std::numbers::pi * root * 4 * t) +
                         0.08 * std::sin(2 * std::numbers::pi * root * 5 * t);
        // Opposite signs make the two channels differ. The amplitudes add up to at most 0.58, so
        // nothing clips.
        stereo[2 * i] = static_cast<float>(v + hat);
        stereo[2 * i + 1] = static_cast<float>(v - hat);
    }
    return stereo;
}

// Returns the path of a song kept in the temp directory, or an empty string when encoding fails.
// An existing file is reused by name alone, so delete it after changing the samples or the
// quality.
std::string SongFile(int minutes) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zuv-bench-song-" + std::to_string(minutes) + "min.ogg"))
            .string();
    if (!std::filesystem::exists(path)) {
        auto ogg = zuv::OggEncoder::Encode(SongSamples(60.0 * minutes), 2, kRate, 0.35f);
        if (!ogg.ok()) return {};
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(ogg->data()), static_cast<std::streamsize>(ogg->size()));
    }
    return path;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The kernel's high-water mark, in kilobytes on Linux. It does not fall when memory is freed, so a
// second song in one process could not show a lower peak.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The child: play the song to its end in device-sized blocks, then print the peak.
int RssChild(const char* path) {
    auto clip = zuv::AudioClip::FromOgg(ReadBytes(path), "song", true);
    if (!clip.ok()) {
        std::fprintf(stderr, "%s\n", clip.error().message.c_str());
        return 1;
    }
    zuv::AudioMixer mixer(48000);
    zuv::AudioSource source(&mixer);
    source.PlayOneShot(*clip);
    std::vector<float> block(2 * 512);
    long blocks = 0;
    while (source.IsPlaying()) {
        mixer.Mix(block.data(), 512);
        ++blocks;
    }
    // The last block counts whole: 60 s is 5625 blocks of 512 frames. MeasurePeakMemory parses
    // this line, so both formats must change together.
    std::printf("%ld %.1f\n", PeakKilobytes(), static_cast<double>(blocks) * 512 / 48000);
    return 0;
}

void MeasurePeakMemory() {
    std::printf("Peak resident memory, streaming a song through the mixer to its end:\n");
    for (int minutes : {1, 10}) {
        const std::string path = SongFile(minutes);
        int out[2];
        if (path.empty() || pipe(out) != 0) return;
        const pid_t child = fork();
        if (child == 0) {
            // The child's standard output becomes the pipe and survives the exec, so its printf
            // reaches the parent.
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            execl("/proc/self/exe", "bench_audio", "--rss-child", path.c_str(), static_cast<char*>(nullptr));
            // Reached only when the exec fails. _exit skips flushing the inherited stdio buffer,
            // which would put the parent's text into the pipe.
            _exit(127);
        }
        // With the parent's write end closed, read returns 0 instead of blocking when the child
        // exits without printing.
        close(out[1]);
        char text[128] = {};
        const ssize_t n = read(out[0], text, sizeof text - 1);
        close(out[0]);
        waitpid(child, nullptr, 0);
        long kb = 0;
        double played = 0;
        // A child that failed leaves no figures to parse, and its song is left out of the report.
        if (n > 0 && std::sscanf(text, "%ld %lf", &kb, &played) == 2) {
            std::printf("  %2d-minute song (%5.1f MB of Ogg, %.0f s played): peak %.1f MB\n", minutes,
                        static_cast<double>(std::filesystem::file_size(path)) / 1e6, played,
                        static_cast<double>(kb) / 1024.0);
        }
    }
    // 600 s * 44100 * 2 channels * 4 bytes is about 212 MB.
    std::printf("  (decoded whole, a 10-minute stereo song would need %.0f MB of float samples)\n\n",
                600.0 * kRate * 2 * sizeof(float) / 1e6);
}

// [SECTION] CPU

void MixSongAndFourEffects(benchmark::State& state) {
    auto song = zuv::AudioClip::FromOgg(ReadBytes(SongFile(1)), "song", true);
    if (!song.ok()) {
        state.SkipWithError(song.error().message.c_str());
        return;
    }
    std::vector<float> effectSamples(kRate / 2);
    for (size_t i = 0; i < effectSamples.size(); ++i)
        effectSamples[i] = 0.2f * std::sin(static_cast<float>(i) * 0.07f);
    auto effect = zuv::AudioClip::FromSamples(effectSamples, 1, kRate, "effect");
    // At the clips' own rate every voice is copied. A card that will not take 44.1 kHz gets the
    // mix at 44.1 kHz through one converter (as the device does it), or, as a fallback, every voice
    // through its own.
    const int deviceRate = static_cast<int>(state.range(0));
    zuv::AudioMixer mixer(deviceRate);
    if (state.range(1) > 0) mixer.SetFrequency(deviceRate, static_cast<int>(state.range(1)));
    zuv::AudioSource music(&mixer), effects(&mixer);
    music.SetPitch(1.0f);
    music.PlayOneShot(*song);
    std::vector<float> block(2 * 512);
    for (auto _ : state) {
        // One second of audio in device-sized callbacks; four effects always sounding over the song.
        for (int b = 0; b < deviceRate / 512; ++b) {
            while (effects.OneShotsSounding() < 4) effects.PlayOneShot(effect);
            if (!music.IsPlaying()) music.PlayOneShot(*song);
            mixer.Mix(block.data(), 512);
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.SetLabel("time per second of audio; target <= 5 ms");
}
BENCHMARK(MixSongAndFourEffects)
    ->Args({44100, 0})
    ->Args({48000, 44100})
    ->Args({48000, 0})
    ->Unit(benchmark::kMillisecond);

// One block is mixed before timing starts; the loop then only reads the spectrum and never
// advances the mixer.
void Spectrum64(benchmark::State& state) {
    std::vector<float> tone(48000);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = std::sin(static_cast<float>(i) * 0.05f);
    zuv::AudioMixer mixer(48000);
    zuv::AudioSource source(&mixer);
    source.SetClip(zuv::AudioClip::FromSamples(tone, 1, 48000, "tone"));
    source.Play();
    std::vector<float> block(2 * 4096);
    mixer.Mix(block.data(), 4096);
    std::vector<float> bins(64);
    for (auto _ : state) {
        source.GetSpectrumData(bins.data(), 64, 0);
        benchmark::DoNotOptimize(bins.data());
    }
    state.SetLabel("one 64-bin spectrum; target <= 20 us");
}
BENCHMARK(Spectrum64)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Checked first, because a child that went on would launch children of its own.
    if (argc == 3 && std::strcmp(argv[1], "--rss-child") == 0) return RssChild(argv[2]);
    // Runs whatever the benchmark filter says, and leaves the one-minute song on disk for
    // MixSongAndFourEffects.
    MeasurePeakMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
