// Any bytes as a song the player imports: opened by libsndfile, decoded block by block into the
// onset and tempo analysis (bounded), the notes picked and a level laid to them, as an import
// does; then the import itself (which refuses what is too short, too long or silent). A file that
// is no song is refused with a message, never a crash.
#include "platform/audio/SoundFile.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "import/SongImport.h"
#include "platform/audio/OnsetDetector.h"
#include "platform/core/Log.h"

namespace {

constexpr size_t kBlock = 4096;             // frames a read asks for
constexpr int64_t kMaxFrames = 48000 * 30;  // decoded at most, whatever the header says

void Analyse(zuv::SoundFile& sound) {
    const size_t channels = static_cast<size_t>(sound.Channels());
    if (channels > 64) return;  // the import folds any count; more only costs the fuzzer time
    std::vector<float> block(kBlock * channels), mono(kBlock);
    zuv::OnsetDetector detector(sound.Frequency(), 0.1);
    int64_t frames = 0;
    while (frames < kMaxFrames) {
        zuv::Result<size_t> got = sound.Read(block.data(), kBlock);
        if (!got || *got == 0) break;
        for (size_t i = 0; i < *got; ++i) {
            float sum = 0;
            for (size_t c = 0; c < channels; ++c) sum += block[i * channels + c];
            mono[i] = sum / static_cast<float>(channels);
        }
        detector.Feed(mono.data(), *got);
        frames += static_cast<int64_t>(*got);
    }
    std::vector<double> onsets = detector.Finish();
    std::vector<double> notes = SongImport::PickNotes(onsets, detector.Strengths(), detector.Beats(), 3.0);
    const double seconds = static_cast<double>(frames) / std::max(1, sound.Frequency());
    const int32_t speed = SongImport::SpeedFor(notes, "normal");
    (void)SongImport::LayMap(notes, seconds, speed, "normal");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        zuv::Log::SetEcho(false);
        std::string dir = "/tmp/zuv-fuzz-soundfile-" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        static std::string made = dir;  // removed again when the process ends
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        return dir + "/song";
    }();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) return 0;
    }
    if (zuv::Result<std::unique_ptr<zuv::SoundFile>> sound = zuv::SoundFile::Open(path)) Analyse(**sound);
    (void)SongImport::Prepare(path, "normal");
    return 0;
}
