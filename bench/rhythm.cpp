// Rhythm accuracy: the landing time of every tile against its note time, on every level of the
// catalogue at 60, 50, 30 and 144 frames per second. A landing is seen on the first frame at or
// after its note, so the error, signed, should lie between 0 and one frame (plus one physics step,
// by which the ball's forward motion may lag the frame), and must not drift over the song.
//   bench_rhythm [data-dir] [level]
// Exits with 1 when a level misses one of these goals:
//   min >= 0 (no landing before its note), max < frame + physics step,
//   mean <= frame / 2 + 0.5 ms, |least-squares slope of error over time| x song length <= 2 ms.
// Also shown: the drift with the frame grid's share left out ("grid drift"), and the most frames
// any landing came after the first frame at or after its note ("late", 0 when none did).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "PlayBench.h"

namespace {

// Tween durations are floats: a landing may come this much before its note and still be on it.
constexpr double kFloatSlack = 1e-5;

struct Figures {
    size_t landings = 0;
    double min = 0, max = 0, mean = 0, drift = 0;  // seconds; drift: slope x song length
    int early = 0;                                 // landings before their note
    double lateFrames = 0;  // the most frames a landing came after the first frame at or after its note
    double gridDrift = 0;   // drift of the error less the frame grid's share (see below)
};

// Least-squares slope of `errors` against the landings' times, times the run's length.
double Drift(const BenchRun& run, const std::vector<double>& errors) {
    double n = static_cast<double>(errors.size()), sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < errors.size(); ++i) {
        double x = run.landings[i].t - run.startTime;
        sx += x;
        sy += errors[i];
        sxx += x * x;
        sxy += x * errors[i];
    }
    double slope = n > 1 && n * sxx - sx * sx > 0 ? (n * sxy - sx * sy) / (n * sxx - sx * sx) : 0;
    return slope * (run.landings.back().t - run.startTime);
}

Figures Measure(const BenchRun& run, double dt) {
    Figures f;
    std::vector<double> errors, offGrid;
    for (const session::Landing& l : run.landings) {
        double note = run.startTime + (l.tileY - run.startY) / run.speed;
        errors.push_back(l.t - note);
        // Frames fall on whole multiples of dt: a landing can be seen no sooner than the first one
        // at or after its note. What is left after that share is the game's own lateness.
        double first = std::ceil((note - kFloatSlack) / dt) * dt;
        offGrid.push_back(l.t - first);
    }
    f.landings = errors.size();
    if (errors.empty()) return f;
    f.min = *std::min_element(errors.begin(), errors.end());
    f.max = *std::max_element(errors.begin(), errors.end());
    f.mean = std::accumulate(errors.begin(), errors.end(), 0.0) / static_cast<double>(errors.size());
    for (double e : errors) f.early += e < -kFloatSlack;
    // Drift: the trend of the error from the first landing to the last. On a fixed frame grid the
    // error of each landing is partly where its note falls between two frames, which can lean one
    // way over a song by chance; the grid drift leaves that share out and shows the game's own.
    f.drift = Drift(run, errors);
    f.gridDrift = Drift(run, offGrid);
    for (double e : offGrid) f.lateFrames = std::max(f.lateFrames, std::round(e / dt * 1000) / 1000);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dataDir = argc > 1 ? argv[1] : "/tmp/zuv_bench_rhythm";
    int only = argc > 2 ? std::atoi(argv[2]) : 0;
    PlayLevel(1, 1.0 / 60.0, dataDir);  // loads the catalogue
    const double physicsStep = 1.0 / 120.0;
    int status = 0;
    std::printf("signed error of each landing against its note, ms (goal: min >= 0, max < frame + %.2f, "
                "mean <= frame/2 + 0.5, |drift| <= 2)\n",
                physicsStep * 1e3);
    std::printf("%5s %4s %9s %8s %8s %8s %8s %6s %10s %5s  %s\n", "level", "fps", "landings", "min", "mean", "max",
                "drift", "early", "grid drift", "late", "result");
    for (const InfoDataLevel& level : DATA::listLevels) {
        if (only && level.id != only) continue;
        for (double fps : {60.0, 50.0, 30.0, 144.0}) {
            double dt = 1.0 / fps;
            BenchRun run = PlayLevel(level.id, dt, dataDir);
            Figures f = Measure(run, dt);
            bool ok = run.result == "win" && f.landings > 0 && f.min >= -kFloatSlack && f.max < dt + physicsStep &&
                      f.mean <= dt / 2 + 0.5e-3 && std::fabs(f.drift) <= 2e-3;
            std::printf("%5d %4.0f %9zu %+8.3f %+8.3f %+8.3f %+8.3f %6d %+10.3f %5.0f  %s%s\n", level.id, fps, f.landings,
                        f.min * 1e3, f.mean * 1e3, f.max * 1e3, f.drift * 1e3, f.early, f.gridDrift * 1e3, f.lateFrames,
                        run.result.c_str(), ok ? "" : "  MISSED");
            if (!ok) status = 1;
        }
    }
    return status;
}
