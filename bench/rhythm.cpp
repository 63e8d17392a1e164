// Rhythm accuracy: the landing time of every tile against its note time, on every level of the
// catalogue at 60, 50, 30 and 144 frames per second. A landing is seen on the first frame at or
// after its note, so the error, signed, should lie between 0 and one frame (plus one physics step,
// by which the ball's forward motion may lag the frame), and must not drift over the song.
//   bench_rhythm [data-dir] [level]
// Exits with 1 when a level misses one of these goals:
//   min >= 0 (no landing before its note), max < frame + physics step,
//   mean <= frame / 2 + 0.5 ms, |least-squares slope of error over time| x song length <= 2 ms.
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
};

Figures Measure(const BenchRun& run) {
    Figures f;
    std::vector<double> errors;
    for (const scene::Landing& l : run.landings)
        errors.push_back(l.t - (run.startTime + (l.tileY - run.startY) / run.speed));
    f.landings = errors.size();
    if (errors.empty()) return f;
    f.min = *std::min_element(errors.begin(), errors.end());
    f.max = *std::max_element(errors.begin(), errors.end());
    f.mean = std::accumulate(errors.begin(), errors.end(), 0.0) / static_cast<double>(errors.size());
    for (double e : errors) f.early += e < -kFloatSlack;
    // Drift: the trend of the error from the first landing to the last (least squares).
    double n = static_cast<double>(errors.size()), sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < errors.size(); ++i) {
        double x = run.landings[i].t - run.startTime;
        sx += x;
        sy += errors[i];
        sxx += x * x;
        sxy += x * errors[i];
    }
    double slope = n > 1 && n * sxx - sx * sx > 0 ? (n * sxy - sx * sy) / (n * sxx - sx * sx) : 0;
    double length = run.landings.back().t - run.startTime;
    f.drift = slope * length;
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
    std::printf("%5s %4s %9s %8s %8s %8s %8s %6s  %s\n", "level", "fps", "landings", "min", "mean", "max", "drift",
                "early", "result");
    for (const InfoDataLevel& level : DATA::listLevels) {
        if (only && level.id != only) continue;
        for (double fps : {60.0, 50.0, 30.0, 144.0}) {
            double dt = 1.0 / fps;
            BenchRun run = PlayLevel(level.id, dt, dataDir);
            Figures f = Measure(run);
            bool ok = run.result == "win" && f.landings > 0 && f.min >= -kFloatSlack && f.max < dt + physicsStep &&
                      f.mean <= dt / 2 + 0.5e-3 && std::fabs(f.drift) <= 2e-3;
            std::printf("%5d %4.0f %9zu %+8.3f %+8.3f %+8.3f %+8.3f %6d  %s%s\n", level.id, fps, f.landings, f.min * 1e3,
                        f.mean * 1e3, f.max * 1e3, f.drift * 1e3, f.early, run.result.c_str(), ok ? "" : "  MISSED");
            if (!ok) status = 1;
        }
    }
    return status;
}
