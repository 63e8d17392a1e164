// Per-frame timings of the windowed loop, for benchmarks (`--frame-stats FILE`). One CSV row a
// frame, written when the frame has been presented:
//   frame, t (seconds since the process started, at the end of the present), interval_ms (since
//   the previous present), cpu_ms (main-thread CPU since the previous present), work_ms (the
//   frame's own work, from the end of the pacing sleep to the present), present_ms, game_t,
//   rasters (pictures rasterised so far), song_ms (game time minus the song clock's target while
//   the song lock holds, else empty), then the main thread's CPU split: draw_cpu_ms (from the end of
//   the pacing sleep to the end of Renderer::Draw), submit_cpu_ms (the queued drawing handed to the
//   driver), present_cpu_ms (the swap itself); present_ms covers both; draws and vertices (the geometry
//   submissions of the frame and their vertices), peak_kb (the process's peak resident memory so far),
//   then the render thread's part when the renderer has one (else empty): render_cpu_ms (its CPU
//   for the frame), render_draw_cpu_ms (the list replayed and run by the driver), render_swap_cpu_ms
//   (the swap), render_ms (from the hand-over to the end of its present)
// after a first line "# renderer NAME", and, last, a line "# peak_rss_kb N". Rows go through the C library's
// buffer: no allocation.
//
// With a render thread the main thread's "present" is the hand-over of the frame (waiting while the
// frame before is still drawn): submit_cpu_ms is its CPU and present_cpu_ms about nothing. The row
// is written once the thread has shown the frame, so t and interval_ms are its present's.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace zuv {

class FrameStats {
public:
    FrameStats() = default;
    ~FrameStats();
    FrameStats(const FrameStats&) = delete;
    FrameStats& operator=(const FrameStats&) = delete;

    // False when the file cannot be written; `renderer` names the drawing backend for the reader.
    bool Open(const std::string& path, const std::string& renderer);
    bool IsOpen() const { return file != nullptr; }
    void FrameBegin();    // the frame's work starts (after the pacing sleep)
    void DrawEnd();       // the frame's drawing list is complete
    void PresentBegin();  // drawing done: the driver's part starts
    void SubmitEnd();     // the driver has the frame's drawing; the present follows
    // After the present: writes the row. songMs is NaN when the song lock is not holding.
    void PresentEnd(double gameTime, double songMs, int rasterisations, int draws, int vertices);
    // With a render thread: after the hand-over, the main thread's part of the row, kept until
    // Shown writes it with the thread's part (`shown` in SinceProcessStart's seconds).
    void HandedOver(double gameTime, double songMs, int rasterisations, int draws, int vertices);
    void Shown(double shown, double drawCpu, double swapCpu, double sinceHandOver);
    void Close();  // writes the peak memory line

    static double SinceProcessStart();  // seconds, on the steady clock
    static double SinceProcessStart(std::chrono::steady_clock::time_point at);
    static double ThreadCpuSeconds();  // the calling thread's CPU time
    static long PeakRssKb();           // the process's peak resident memory

private:
    struct Row {  // the main thread's part
        double cpu, work, present, gameTime, songMs;
        int rasters;
        double drawCpu, submitCpu, presentCpu;
        int draws, vertices;
    };
    Row Take(double gameTime, double songMs, int rasterisations, int draws, int vertices);
    void Write(const Row& row, double shown, const double* render);

    std::FILE* file = nullptr;
    Row held{};
    bool holding = false;
    long long frames = 0;
    double lastPresent = -1, lastCpu = 0;
    double workStart = 0, presentStart = 0;
    double cpuWorkStart = 0, cpuDrawEnd = 0, cpuSubmitEnd = 0, cpuPresentStart = 0;
};

}  // namespace zuv
