/*
 * Times the frames of a loop and writes them as CSV rows. FrameBegin, DrawEnd, PresentBegin and
 * SubmitEnd store wall and CPU readings, in that order within a frame, and Take turns the
 * differences between them into a row. PresentEnd writes that row at once; HandedOver keeps it
 * until Shown supplies the render thread's figures. The CPU readings are those of the calling
 * thread, so the marks of a frame belong on one thread.
 */
#include "platform/app/FrameStats.h"

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <ctime>

#include "platform/core/ThreadClock.h"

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

double FrameStats::SinceProcessStart(std::chrono::steady_clock::time_point at) {
    return std::chrono::duration<double>(at - kProcessStart).count();
}

double FrameStats::ThreadCpuSeconds() {
    return ThreadClock::CpuSeconds();
}

long FrameStats::PeakRssKb() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return usage.ru_maxrss;  // kilobytes on Linux
}

// A failed open leaves `file` null, and the marks then return at once, so the loop may call them
// whether or not statistics were asked for.
bool FrameStats::Open(const std::string& path, const std::string& renderer) {
    Close();
    file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    std::fprintf(file, "# renderer %s\n", renderer.c_str());
    std::fputs(
        "frame,t,interval_ms,cpu_ms,work_ms,present_ms,game_t,rasters,song_ms,draw_cpu_ms,submit_cpu_ms,"
        "present_cpu_ms,draws,vertices,peak_kb,render_cpu_ms,render_draw_cpu_ms,render_swap_cpu_ms,render_"
        "ms\n",
        file);
    frames = 0;
    holding = false;
    // Below zero means no row yet: Write gives the first row an interval of 0.
    lastPresent = -1;
    lastCpu = ThreadCpuSeconds();
    return true;
}

void FrameStats::FrameBegin() {
    if (!file) return;
    workStart = SinceProcessStart();
    // The draw mark starts here too, so a frame without DrawEnd shows 0 draw CPU, not a difference
    // against an older frame's mark.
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
    // Without a SubmitEnd, submit CPU is 0 and the rest counts as present CPU.
    cpuPresentStart = cpuSubmitEnd = ThreadCpuSeconds();
}

FrameStats::Row FrameStats::Take(double gameTime, double songMs, int rasterisations, int draws,
                                 int vertices) {
    const double now = SinceProcessStart();
    const double cpu = ThreadCpuSeconds();
    Row row{(cpu - lastCpu) * 1e3,
            (presentStart - workStart) * 1e3,
            (now - presentStart) * 1e3,
            gameTime,
            songMs,
            rasterisations,
            (cpuDrawEnd - cpuWorkStart) * 1e3,
            (cpuSubmitEnd - cpuPresentStart) * 1e3,
            (cpu - cpuSubmitEnd) * 1e3,
            draws,
            vertices};
    // The next row's CPU starts where this one stops, so work between two frames, such as event
    // handling, is counted in the later row.
    lastCpu = cpu;
    return row;
}

// `render`: the render thread's CPU for the frame, its draw and swap parts and its wall time (ms), or null.
void FrameStats::Write(const Row& r, double shown, const double* render) {
    const double interval = lastPresent < 0 ? 0 : shown - lastPresent;
    std::fprintf(file, "%lld,%.6f,%.3f,%.3f,%.3f,%.3f,%.6f,%d,", ++frames, shown, interval * 1e3, r.cpu,
                 r.work, r.present, r.gameTime, r.rasters);
    if (!std::isnan(r.songMs)) std::fprintf(file, "%.3f", r.songMs);
    std::fprintf(file, ",%.3f,%.3f,%.3f,%d,%d,%ld,", r.drawCpu, r.submitCpu, r.presentCpu, r.draws,
                 r.vertices, PeakRssKb());
    // Without `render`, three commas make four empty fields, so the row still has the header's 19
    // columns.
    if (render)
        std::fprintf(file, "%.3f,%.3f,%.3f,%.3f\n", render[0], render[1], render[2], render[3]);
    else
        std::fputs(",,,\n", file);
    lastPresent = shown;
}

void FrameStats::PresentEnd(double gameTime, double songMs, int rasterisations, int draws, int vertices) {
    if (!file) return;
    const Row row = Take(gameTime, songMs, rasterisations, draws, vertices);
    Write(row, SinceProcessStart(), nullptr);
}

// There is room for one held row: Shown has to take it before the next hand-over, which would
// replace it.
void FrameStats::HandedOver(double gameTime, double songMs, int rasterisations, int draws, int vertices) {
    if (!file) return;
    held = Take(gameTime, songMs, rasterisations, draws, vertices);
    holding = true;
}

void FrameStats::Shown(double shown, double drawCpu, double swapCpu, double sinceHandOver) {
    if (!file || !holding) return;
    const double render[4] = {(drawCpu + swapCpu) * 1e3, drawCpu * 1e3, swapCpu * 1e3, sinceHandOver * 1e3};
    Write(held, shown, render);
    holding = false;
}

void FrameStats::Close() {
    if (!file) return;
    std::fprintf(file, "# peak_rss_kb %ld\n", PeakRssKb());
    std::fclose(file);
    file = nullptr;
}

}  // namespace zuv
