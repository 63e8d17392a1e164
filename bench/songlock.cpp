// The song lock on a simulated sound card: for crystals off by -500, -100, +100 and +500 ppm,
// callbacks of 512 frames jittering by +-2 ms, 30 ms output latency and a 60 fps loop, a 5-minute
// song. Prints per case the distance between the ball and the heard song after the first second
// (max and p99), how far landings are from their heard notes, the largest and smallest game-time
// step, and what the lock corrected.
//   build/bench_songlock
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "../tests/support/SongLockSim.h"

using namespace zuv::sim;

namespace {

constexpr double kSongSeconds = 300;
constexpr double kNoteEvery = 0.35;  // a tile every 350 ms of song
constexpr double kFrame = 1.0 / 60;

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * double(v.size())))];
}

bool RunCase(double ppm, bool locked = true, double offset = 0) {
    CardSettings card;
    card.ppm = ppm;
    card.locked = locked;
    card.offset = offset;
    card.seed = static_cast<unsigned>(1000 + ppm);
    SongLockSim sim(card);
    sim.Frames(60);
    sim.Tap();
    const size_t first = sim.records().size();
    sim.Frames(static_cast<int>(kSongSeconds * 60));
    const auto& r = sim.records();

    std::vector<double> distances;
    double maxStep = 0, minStep = 1, maxCorrection = 0, netCorrection = 0;
    for (size_t i = first; i < r.size(); ++i) {
        maxStep = std::max(maxStep, r[i].step);
        minStep = std::min(minStep, r[i].step);
        maxCorrection = std::max(maxCorrection, std::fabs(r[i].step - r[i].real) / r[i].real);
        netCorrection += r[i].step - r[i].real;
        if (r[i].truthValid && r[i].sinceStart > 1.0) distances.push_back(std::fabs(r[i].distance) * 1e3);
    }
    // A landing shows in the first frame whose game time has reached its note.
    double worstLanding = 0, earliest = 1, latest = -1;
    size_t i = first;
    int landings = 0;
    for (double note = kNoteEvery; note < kSongSeconds - 1; note += kNoteEvery) {
        while (i < r.size() && r[i].gameTime - sim.songZeroGameTime() < note) ++i;
        if (i >= r.size()) break;
        const double late = r[i].t - sim.HeardAt(note);  // > 0: the landing shows after the note is heard
        worstLanding = std::max(worstLanding, std::fabs(late));
        earliest = std::min(earliest, late);
        latest = std::max(latest, late);
        ++landings;
    }
    const double maxD = distances.empty() ? 0 : *std::max_element(distances.begin(), distances.end());
    const double p99 = Percentile(distances, 0.99);
    // Within one frame of the note, give or take the distance allowed (the frames jitter too).
    const bool ok = maxD <= 2.0 && worstLanding <= kFrame + 0.002 && minStep >= 0 && maxStep <= 1.5 * kFrame &&
                    sim.timeLock().snaps() == 0;
    std::printf("%s%+6.0f ppm  distance max %.3f ms p99 %.3f ms  landings %d at %+.1f..%+.1f ms  step %.2f..%.2f ms  "
                "correction max %.2f %% net %+.1f ms  snaps %d  %s\n",
                locked ? (offset != 0 ? "offset -1/2 frame " : "") : "unlocked ", ppm, maxD, p99, landings, earliest * 1e3, latest * 1e3, minStep * 1e3, maxStep * 1e3, maxCorrection * 100,
                netCorrection * 1e3, locked ? sim.timeLock().snaps() : 0, !locked ? "(game time on the frame clock)" : offset != 0 ? "(ahead by the offset on purpose)" : ok ? "ok" : "FAILS");
    return ok;
}

}  // namespace

int main() {
    std::printf("song lock: 512-frame callbacks +-2 ms, 30 ms latency, 60 fps, %.0f s song\n", kSongSeconds);
    bool ok = true;
    for (double ppm : {-500.0, -100.0, 100.0, 500.0}) ok &= RunCase(ppm);
    // What the ball did before the lock: the same cards with game time on the frame clock.
    for (double ppm : {-500.0, 500.0}) RunCase(ppm, false);
    // With an offset of half a frame the landings are centred on the heard notes.
    RunCase(100.0, true, -kFrame / 2);
    return ok ? 0 : 1;
}
