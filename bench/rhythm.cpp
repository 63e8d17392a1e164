// Rhythm accuracy: the landing time of every tile against its note time over the longest level,
// at 60 and at 30 frames per second. A landing is seen on a frame, so one frame is the limit.
//   bench_rhythm [data-dir]
#include <algorithm>
#include <cmath>
#include <numeric>

#include "PlayBench.h"

int main(int argc, char** argv) {
    std::string dataDir = argc > 1 ? argv[1] : "/tmp/zuv_bench_rhythm";
    BenchRun probe = PlayLevel(1, 1.0 / 60.0, dataDir);  // loads the catalogue
    int level = LongestLevel();
    std::printf("level %d (the longest)\n", level);
    int status = 0;
    for (double fps : {60.0, 30.0}) {
        double dt = 1.0 / fps;
        BenchRun run = PlayLevel(level, dt, dataDir);
        std::vector<double> errors;
        for (const scene::Landing& l : run.landings)
            errors.push_back(l.t - (run.startTime + (l.tileY - run.startY) / run.speed));
        if (errors.empty()) {
            std::printf("%3.0f fps: no landings (result %s)\n", fps, run.result.c_str());
            status = 1;
            continue;
        }
        std::vector<double> magnitudes;
        for (double e : errors) magnitudes.push_back(std::fabs(e));
        double mean = std::accumulate(magnitudes.begin(), magnitudes.end(), 0.0) / static_cast<double>(errors.size());
        double signedMean = std::accumulate(errors.begin(), errors.end(), 0.0) / static_cast<double>(errors.size());
        double p99 = Percentile(magnitudes, 0.99);
        double max = *std::max_element(magnitudes.begin(), magnitudes.end());
        // Drift: the trend of the error from the first landing to the last (least squares).
        double n = static_cast<double>(errors.size()), sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (size_t i = 0; i < errors.size(); ++i) {
            double x = run.landings[i].t - run.startTime;
            sx += x;
            sy += errors[i];
            sxx += x * x;
            sxy += x * errors[i];
        }
        double slope = n > 1 ? (n * sxy - sx * sy) / (n * sxx - sx * sx) : 0;
        double span = run.landings.back().t - run.landings.front().t;
        std::printf("%3.0f fps: %zu landings (%s), |error| mean %.2f ms (%.2f frame), p99 %.2f ms, max %.2f ms "
                    "(%.2f frame); signed mean %+.2f ms; drift over %.0f s %+.3f ms\n",
                    fps, errors.size(), run.result.c_str(), mean * 1e3, mean / dt, p99 * 1e3, max * 1e3, max / dt,
                    signedMean * 1e3, span, slope * span * 1e3);
        if (max >= dt || mean > dt / 2 || run.result != "win") status = 1;
    }
    (void)probe;
    return status;
}
