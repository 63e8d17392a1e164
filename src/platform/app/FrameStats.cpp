#include "platform/app/FrameStats.h"

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <ctime>

namespace zuv {
namespace {

// Taken while the program's statics are made, before main: start-up time counts from here.
const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();

}  // namespace

FrameStats::~FrameStats() {
    Close();
}

double FrameStats::SinceProcessStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - kProcessStart).count();
}

double FrameStats::ThreadCpuSeconds() {
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

long FrameStats::PeakRssKb() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return usage.ru_maxrss;  // kilobytes on Linux
}

bool FrameStats::Open(const std::string& path, const std::string& renderer) {
    Close();
    file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    std::fprintf(file, "# renderer %s\n", renderer.c_str());
    std::fputs("frame,t,interval_ms,cpu_ms,work_ms,present_ms,game_t,rasters,song_ms,draw_cpu_ms,submit_cpu_ms,present_cpu_ms,draws,vertices,peak_kb\n", file);
    frames = 0;
    lastPresent = -1;
    lastCpu = ThreadCpuSeconds();
    return true;
}

void FrameStats::FrameBegin() {
    if (!file) return;
    workStart = SinceProcessStart();
    cpuWorkStart = cpuDrawEnd = ThreadCpuSeconds();
}

void FrameStats::DrawEnd() {
    if (file) cpuDrawEnd = ThreadCpuSeconds();
}

void FrameStats::SubmitEnd() {
    if (file) cpuSubmitEnd = ThreadCpuSeconds();
}

void FrameStats::PresentBegin() {
    if (!file) return;
    presentStart = SinceProcessStart();
    cpuPresentStart = cpuSubmitEnd = ThreadCpuSeconds();
}

void FrameStats::PresentEnd(double gameTime, double songMs, int rasterisations, int draws, int vertices) {
    if (!file) return;
    const double now = SinceProcessStart();
    const double cpu = ThreadCpuSeconds();
    const double interval = lastPresent < 0 ? 0 : now - lastPresent;
    std::fprintf(file, "%lld,%.6f,%.3f,%.3f,%.3f,%.3f,%.6f,%d,", ++frames, now, interval * 1e3, (cpu - lastCpu) * 1e3,
                 (presentStart - workStart) * 1e3, (now - presentStart) * 1e3, gameTime, rasterisations);
    if (!std::isnan(songMs)) std::fprintf(file, "%.3f", songMs);
    std::fprintf(file, ",%.3f,%.3f,%.3f,%d,%d,%ld\n", (cpuDrawEnd - cpuWorkStart) * 1e3,
                 (cpuSubmitEnd - cpuPresentStart) * 1e3, (cpu - cpuSubmitEnd) * 1e3, draws, vertices, PeakRssKb());
    lastPresent = now;
    lastCpu = cpu;
}

void FrameStats::Close() {
    if (!file) return;
    std::fprintf(file, "# peak_rss_kb %ld\n", PeakRssKb());
    std::fclose(file);
    file = nullptr;
}

}  // namespace zuv
