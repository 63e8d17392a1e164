#include "import/BeatGrid.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSpan = 8;             // beats either side that steady one beat
constexpr double kStray = 0.12;      // beats off their line by more than this share of a beat are left out
constexpr double kDouble = 0.6;      // a beat closer than this share of a beat to the last is a double
constexpr double kGap = 1.5;         // a gap longer than this many beats is missing beats
constexpr int kMaxMissing = 16;      // beats filled into one gap at most (longer silences stay empty)
constexpr double kHolds = 0.04;      // a tempo holds while it changes by less than this share
constexpr double kSettling = 15;     // seconds from its first beat that the tracker may take to settle
constexpr int kPhaseSpan = 4;        // beats either side that place one beat on the attacks
constexpr double kAnyAttack = 0.3;   // the weight of attacks in any band beside the kick's
constexpr double kHalfStrong = 0.6;  // a half beat's attack, as a share of the beats' usual attack

// A beat's length, seconds, that a song can have: from 30 to 300 a minute.
bool Plausible(double period) {
    return period >= 0.2 && period <= 2.0;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The largest value of a per-step function near `t`: an attack shows a step or two after it starts.
float Peak(const std::vector<float>& perStep, double step, double t) {
    const long at = std::lround(t / step);
    float peak = 0;
    for (long k = std::max(0L, at - 2); k <= at + 3 && k < static_cast<long>(perStep.size()); ++k)
        peak = std::max(peak, perStep[static_cast<size_t>(k)]);
    return peak;
}

// The usual length of a beat around beat i.
double LocalPeriod(const std::vector<double>& beats, size_t i) {
    std::vector<double> gaps;
    const size_t from = i > kSpan ? i - kSpan : 1;
    for (size_t j = std::max<size_t>(from, 1); j < beats.size() && j <= i + kSpan; ++j)
        gaps.push_back(beats[j] - beats[j - 1]);
    return Median(gaps);
}

// The tracker's beats with doubles dropped and missing beats filled in, one beat apart.
std::vector<double> Mended(const std::vector<double>& tracked) {
    std::vector<double> mended;
    for (size_t i = 0; i < tracked.size(); ++i) {
        if (mended.empty()) {
            mended.push_back(tracked[i]);
            continue;
        }
        const double period = LocalPeriod(tracked, i), gap = tracked[i] - mended.back();
        if (period <= 0 || gap < kDouble * period) continue;
        const auto missing = static_cast<int>(std::lround(gap / period)) - 1;
        if (gap > kGap * period && missing < kMaxMissing) {
            const double from = mended.back();
            for (int k = 1; k <= missing; ++k) mended.push_back(from + gap * k / (missing + 1));
        }
        mended.push_back(tracked[i]);
    }
    return mended;
}

struct Line {
    double at = 0, period = 0, misfit = 1e30;  // the beat's time, the beat's length, mean square off
};

// The straight line through beats [from, to] (at beat i) by least squares, once more without the
// beats that stray from the first.
Line FitLine(const std::vector<double>& beats, size_t i, size_t from, size_t to) {
    Line line;
    std::vector<bool> use(to - from + 1, true);
    for (int round = 0; round < 2; ++round) {
        double n = 0, sk = 0, st = 0, skk = 0, skt = 0;
        for (size_t j = from; j <= to; ++j) {
            if (!use[j - from]) continue;
            const double k = static_cast<double>(j) - static_cast<double>(i), t = beats[j];
            n += 1, sk += k, st += t, skk += k * k, skt += k * t;
        }
        const double det = n * skk - sk * sk;
        if (n < 3 || det <= 0) return line;
        line.period = (n * skt - sk * st) / det;
        line.at = (st - line.period * sk) / n;
        double squares = 0;
        for (size_t j = from; j <= to; ++j) {
            const double off =
                beats[j] - (line.at + line.period * (static_cast<double>(j) - static_cast<double>(i)));
            if (round == 0 && std::fabs(off) > kStray * line.period) use[j - from] = false;
            if (use[j - from]) squares += off * off;
        }
        line.misfit = squares / n;
    }
    return line;
}

// Beat i on the best of three lines: the beats around it, before it or after it, so that a change of
// tempo bends the grid at the beat where it happens.
Line Steadied(const std::vector<double>& beats, size_t i) {
    const size_t last = beats.size() - 1;
    const size_t windows[3][2] = {{i > kSpan / 2 ? i - kSpan / 2 : 0, std::min(last, i + kSpan / 2)},
                                  {i > kSpan ? i - kSpan : 0, i},
                                  {i, std::min(last, i + kSpan)}};
    Line best;
    for (const auto& w : windows) {
        if (w[1] - w[0] < 3) continue;
        Line line = FitLine(beats, i, w[0], w[1]);
        if (line.period > 0 && line.misfit < best.misfit) best = line;
    }
    if (best.period <= 0) best = {beats[i], LocalPeriod(beats, i), 0};
    return best;
}

// Every beat on its best line, with the length of a beat there.
std::vector<double> Steady(const std::vector<double>& beats, std::vector<double>& periods) {
    std::vector<double> steady;
    periods.clear();
    for (size_t i = 0; i < beats.size(); ++i) {
        const Line line = Steadied(beats, i);
        steady.push_back(line.at);
        periods.push_back(line.period);
    }
    return steady;
}

// Whether a beat's length is twice or half another's: the tracker's mistake while it settles.
bool Octave(double period, double other) {
    if (other <= 0) return false;
    const double ratio = period / other;
    return std::fabs(ratio - 2) < 0.2 || std::fabs(ratio - 0.5) < 0.05;
}

// Whether the tempo at beat i holds for the beats after it.
bool Holds(const std::vector<double>& periods, size_t i) {
    for (size_t j = i; j < periods.size() && j <= i + kSpan; ++j)
        if (std::fabs(periods[j] / periods[i] - 1) > kHolds) return false;
    return true;
}

// What a player hears as the beat, per step: the kick's rise first, any attack after it, each scaled
// to its loud steps so that neither the song's loudness nor its mix decides.
std::vector<float> Felt(const std::vector<float>& lowRise, const std::vector<float>& attack) {
    auto loud = [](const std::vector<float>& v) {
        std::vector<double> copy(v.begin(), v.end());
        if (copy.empty()) return 1.0;
        auto at = copy.begin() + static_cast<std::ptrdiff_t>(copy.size() * 99 / 100);
        std::nth_element(copy.begin(), at, copy.end());
        return *at > 0 ? *at : 1.0;
    };
    const double low = loud(lowRise), any = loud(attack);
    std::vector<float> felt(std::min(lowRise.size(), attack.size()));
    for (size_t k = 0; k < felt.size(); ++k)
        felt[k] =
            static_cast<float>(std::min(1.0, lowRise[k] / low) + kAnyAttack * std::min(1.0, attack[k] / any));
    return felt;
}

// How far beat i and its neighbours move, within half a beat either way, to meet the strongest
// attacks; no move when nothing stands out.
double Phase(const std::vector<double>& beats, size_t i, double period, const std::vector<float>& felt,
             double step) {
    auto at = [&](double t) {
        const long k = std::lround(t / step);
        if (k < 1 || k + 1 >= static_cast<long>(felt.size())) return 0.0;
        const auto u = static_cast<size_t>(k);
        return felt[u] + 0.5 * (felt[u - 1] + felt[u + 1]);
    };
    const size_t from = i > kPhaseSpan ? i - kPhaseSpan : 0, to = std::min(beats.size() - 1, i + kPhaseSpan);
    double best = 0, bestSum = 0;
    for (double shift = -period / 2; shift < period / 2; shift += step) {
        double sum = 0;
        for (size_t j = from; j <= to; ++j) sum += at(beats[j] + shift);
        if (sum > bestSum + 1e-9 || (std::fabs(sum - bestSum) <= 1e-9 && std::fabs(shift) < std::fabs(best)))
            best = shift, bestSum = sum;
    }
    return best;
}

}  // namespace

BeatGrid BeatGrid::Fit(const std::vector<double>& tracked, const std::vector<float>& lowRise,
                       const std::vector<float>& attack, double step, double firstSound) {
    BeatGrid grid;
    std::vector<double> sorted = tracked;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.size() < 4) {
        grid.beats = sorted;
        grid.periods.assign(sorted.size(), 0.5);
        return grid;
    }
    std::vector<double> periods;
    std::vector<double> steady = Steady(Mended(sorted), periods);
    if (steady.size() < 4 || !Plausible(Median(periods)) || step <= 0) {
        grid.beats = sorted;
        grid.periods.assign(sorted.size(), 0.5);
        return grid;  // no pulse to follow
    }
    // The tracker's first beats, while it is still finding the pulse, often run at twice or half
    // the tempo of what follows: the grid starts where the tempo has settled and holds, and
    // reaches back from there.
    std::vector<double> later;
    for (size_t i = 0; i < steady.size(); ++i)
        if (steady[i] > steady.front() + kSettling) later.push_back(periods[i]);
    const double settledPeriod = Median(later);
    size_t settled = 0;
    while (settled + kSpan < steady.size() && steady[settled] <= steady.front() + kSettling &&
           Octave(periods[settled], settledPeriod))
        ++settled;
    while (settled + kSpan < steady.size() && !Holds(periods, settled)) ++settled;
    if (settled + kSpan < steady.size()) {
        steady.erase(steady.begin(), steady.begin() + static_cast<std::ptrdiff_t>(settled));
        periods.erase(periods.begin(), periods.begin() + static_cast<std::ptrdiff_t>(settled));
    }
    if (!steady.empty()) {  // the first beats, before the tracker had found the pulse
        const double period =
            Median({periods.begin(), periods.begin() + std::min<std::ptrdiff_t>(kSpan, periods.size())});
        while (Plausible(period) && steady.front() - period >= firstSound - 0.03) {
            steady.insert(steady.begin(), steady.front() - period);
            periods.insert(periods.begin(), period);
        }
    }
    // The tracker keeps the tempo well but may wander off the kick onto the hats, or between them:
    // each beat goes where, with its neighbours, it meets the strongest attacks; the beats are then
    // steadied once more.
    const std::vector<float> felt = Felt(lowRise, attack);
    std::vector<double> moved;
    double last = 0;
    for (size_t i = 0; i < steady.size(); ++i) {
        double shift = Phase(steady, i, periods[i], felt, step);
        // Half a beat either way is the same move for one beat, not for the next: all go one way.
        if (i > 0 && shift - last > periods[i] / 2) shift -= periods[i];
        if (i > 0 && shift - last < -periods[i] / 2) shift += periods[i];
        moved.push_back(steady[i] + shift);
        last = shift;
    }
    std::sort(moved.begin(), moved.end());
    grid.beats = Steady(Mended(moved), grid.periods);
    // The first beats, before the tracker had found the pulse.
    while (Plausible(grid.periods.front()) &&
           grid.beats.front() - grid.periods.front() >= firstSound - 0.03) {
        grid.beats.insert(grid.beats.begin(), grid.beats.front() - grid.periods.front());
        grid.periods.insert(grid.periods.begin(), grid.periods.front());
    }
    grid.bpm = Plausible(Median(grid.periods)) ? 60 / Median(grid.periods) : 0;
    return grid;
}

std::vector<double> BeatGrid::HalfBeats(const std::vector<double>& onsets, const std::vector<float>& attack,
                                        double step) const {
    std::vector<double> usual;
    for (double t : beats) usual.push_back(Peak(attack, step, t));
    const double strong = kHalfStrong * Median(usual);
    std::vector<double> halves;
    for (size_t i = 0; i + 1 < beats.size(); ++i) {
        const double from = beats[i] + 0.25 * periods[i], to = beats[i] + 0.75 * periods[i];
        double best = -1, bestAttack = strong;
        for (auto o = std::lower_bound(onsets.begin(), onsets.end(), from); o != onsets.end() && *o < to; ++o)
            if (Peak(attack, step, *o) >= bestAttack) best = *o, bestAttack = Peak(attack, step, *o);
        if (best >= 0 && strong > 0) halves.push_back(best);
    }
    return halves;
}

std::vector<double> BeatGrid::EveryOther(const std::vector<float>& lowRise, double step) const {
    double sums[2] = {0, 0};
    for (size_t i = 0; i < beats.size(); ++i) sums[i % 2] += Peak(lowRise, step, beats[i]);
    const size_t first = sums[1] > sums[0] ? 1 : 0;
    std::vector<double> kept;
    for (size_t i = first; i < beats.size(); i += 2) kept.push_back(beats[i]);
    return kept;
}
