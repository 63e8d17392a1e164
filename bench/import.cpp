// Importing a 4-minute song, as `zuvstepper import` does it, from each format libsndfile writes
// here: CPU time (the import runs on one core), wall time and peak memory of the command; first the
// CPU time of its two big parts on their own (the encoder is the floor for every format but Ogg).
// Last, how soon the imported level is ready to play: the frames and CPU time the spawner takes to
// build it, as the game does once the song is there.
//   bench_import [scratch-dir]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Mastering.h"
#include "Song.h"
#include "authoring/LevelGen.h"
#include "import/SongImport.h"
#include "platform/audio/OggWriter.h"
#include "PlayBench.h"
#include "import/MySongs.h"
#include "platform/audio/BeatTracker.h"
#include "platform/io/Resources.h"
#include "platform/audio/SoundFile.h"

extern char** environ;

namespace {

// Four minutes at 120 beats a minute: 118 bars of 2 s and a closing hit, mastered like the game's songs.
songsynth::RenderedSong FourMinutes() {
    nlohmann::json sections = nlohmann::json::array();
    const char* drums[] = {"intro", "groove", "break", "full", "break", "groove", "full"};
    const int bars[] = {8, 24, 8, 32, 8, 14, 24};
    for (int i = 0; i < 7; ++i)
        sections.push_back({{"bars", bars[i]}, {"drums", drums[i]}, {"bass", i == 0 ? "none" : "groove"},
                            {"chords", "pad"}, {"lead", i == 0 ? "none" : "hook"}});
    songsynth::RenderedSong song = songsynth::RenderSong(songsynth::SongDescription::FromJson(
        {{"title", "Four Minutes"}, {"bpm", 120}, {"key", "A"}, {"mode", "minor"}, {"length", 237.5}, {"seed", 4},
         {"groove", "house"}, {"progression", {0, 5, 3, 4, 0, 5, 3, 4}}, {"progressionB", {3, 4, 0, 5, 3, 4, 6, 4}},
         {"lead", "saw"}, {"bass", "saw"}, {"sections", sections}}));
    songsynth::MasterLoudness(song.stereo, songsynth::kRate, {});
    return song;
}

struct Measured {
    int code = -1;
    double cpu = 0, wall = 0;
    long peakKb = 0;
};

Measured Import(const std::string& file, const std::string& dataDir) {
    std::string binary = std::string(ZUV_BINARY_DIR) + "/zuvstepper";
    std::vector<std::string> args = {binary, "import", file, "--data-dir", dataDir};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Measured m;
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) return m;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    posix_spawn_file_actions_destroy(&actions);
    m.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    m.peakKb = usage.ru_maxrss;
    return m;
}

struct Format {
    zuv::SoundFile::Format format;
    const char* extension;
};
const Format kFormats[] = {{zuv::SoundFile::Format::Wav, "wav"}, {zuv::SoundFile::Format::Flac, "flac"},
                           {zuv::SoundFile::Format::Mp3, "mp3"}, {zuv::SoundFile::Format::Ogg, "ogg"}};

double ThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The two big parts of an import on their own, from samples in memory: the Vorbis encoding a song
// that is not Ogg already gets, and the onset and tempo analysis every song gets.
void PrintParts(const std::vector<float>& stereo) {
    constexpr size_t kBlock = 4096;
    const size_t frames = stereo.size() / 2;
    double t0 = ThreadCpu();
    auto writer = zuv::OggWriter::Start(2, songsynth::kRate, SongImport::kQuality, "Four Minutes");
    if (!writer) return;
    for (size_t at = 0; at < frames; at += kBlock) (*writer)->Write(&stereo[2 * at], std::min(kBlock, frames - at));
    const size_t bytes = (*writer)->Finish().size();
    const double encoding = ThreadCpu() - t0;
    t0 = ThreadCpu();
    zuv::BeatTracker detector(songsynth::kRate, levelgen::kMinGap);
    std::vector<float> mono(kBlock);
    for (size_t at = 0; at < frames; at += kBlock) {
        const size_t n = std::min(kBlock, frames - at);
        for (size_t i = 0; i < n; ++i) mono[i] = 0.5f * (stereo[2 * (at + i)] + stereo[2 * (at + i) + 1]);
        detector.Feed(mono.data(), n);
    }
    detector.Finish();
    const double analysis = ThreadCpu() - t0;
    std::printf("parts: Vorbis encoding alone %.2f s CPU (%.1f MB), beats and onsets alone %.2f s CPU (%zu onsets, %zu beats)\n",
                encoding, static_cast<double>(bytes) / 1e6, analysis, detector.Onsets().size(), detector.Beats().size());
}

// Made in a child process: the song's samples must not count towards the imports' peak memory (a
// spawned process starts out from its parent's).
int MakeSongs(const std::string& scratch) {
    std::printf("making the song...\n");
    songsynth::RenderedSong song = FourMinutes();
    std::printf("%.1f s of stereo at %d Hz, %zu notes\n", static_cast<double>(song.stereo.size()) / 2 / songsynth::kRate,
                songsynth::kRate, song.score.notes.size());
    for (const Format& f : kFormats) {
        if (!zuv::SoundFile::CanWrite(f.format)) continue;
        std::string file = scratch + "/four-minutes." + f.extension;
        if (auto written = zuv::SoundFile::Write(file, f.format, song.stereo, 2, songsynth::kRate, "Four Minutes");
            !written)
            std::printf("%s: %s\n", f.extension, written.error().message.c_str());
    }
    PrintParts(song.stereo);
    std::fflush(stdout);
    return 0;
}

// The WAV import's level built by the game's spawner, its song served as a level's song is.
void ReadyToPlay(const std::string& scratch) {
    const std::string dataDir = scratch + "/data-wav";
    zuv::Files::SetDataDir(dataDir);
    const int32_t id = MySongs::kFirstId;
    if (!std::filesystem::exists(MySongs::MapPath(id))) return;
    MySongs::Load();
    const std::string content = scratch + "/content";
    std::filesystem::create_directories(content + "/songs");
    std::filesystem::copy_file(MySongs::SongPath(id), content + "/songs/song_" + std::to_string(id) + ".ogg",
                               std::filesystem::copy_options::overwrite_existing);
    std::vector<std::string> roots = zuv::Resources::ContentRoots();
    roots.insert(roots.begin(), content);
    zuv::Resources::SetContentRoots(roots);
    const std::vector<MySong> songs = MySongs::Read();
    const int tiles = songs.empty() ? 0 : songs[0].tiles;
    BenchRun run = PlayLevel(id, 1.0 / 60.0, dataDir, false, 60);
    std::printf("level ready: %d tiles in %lld frames (%.3f s at 60 fps), %.1f ms CPU, %.1f us a tile   (goal: <= 1 s)\n",
                tiles, run.spawnFrames, static_cast<double>(run.spawnFrames) / 60.0, run.spawnCpuSeconds * 1e3,
                tiles > 0 ? run.spawnCpuSeconds * 1e6 / tiles : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    std::string scratch = argc > 1 ? argv[1] : "/tmp/zuv_bench_import";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    std::fflush(stdout);
    pid_t maker = fork();
    if (maker == 0) _exit(MakeSongs(scratch));
    int status = 0;
    waitpid(maker, &status, 0);
    std::printf("%-6s %10s %10s %10s %12s   (goals: 3 s on one core, peak <= 120 MB)\n", "format", "file MB",
                "CPU s", "wall s", "peak MB");
    for (const Format& f : kFormats) {
        std::string file = scratch + "/four-minutes." + f.extension;
        if (!std::filesystem::exists(file)) continue;
        Measured m = Import(file, scratch + "/data-" + f.extension);
        std::printf("%-6s %10.1f %10.2f %10.2f %12.1f%s\n", f.extension,
                    static_cast<double>(std::filesystem::file_size(file)) / 1e6, m.cpu, m.wall,
                    static_cast<double>(m.peakKb) / 1024.0, m.code == 0 ? "" : "   (the import failed)");
    }
    ReadyToPlay(scratch);
    return 0;
}
