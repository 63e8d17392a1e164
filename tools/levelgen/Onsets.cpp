#include "Onsets.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/io/Files.h"

namespace levelgen {
namespace {

constexpr int kWindow = 1024;  // analysis window, frames
constexpr int kHop = 256;      // step between analyses: about 5 ms at 48 kHz

struct AubioOnset {
    aubio_onset_t* onset = nullptr;
    fvec_t* in = nullptr;
    fvec_t* out = nullptr;
    ~AubioOnset() {
        if (onset) del_aubio_onset(onset);
        if (in) del_fvec(in);
        if (out) del_fvec(out);
    }
};

}  // namespace

zuv::Result<std::vector<double>> DetectOnsets(const std::string& oggPath, double minGap,
                                              const std::function<void(double done)>& progress) {
    auto bytes = zuv::Files::ReadBytes(oggPath);
    if (!bytes) return bytes.error();
    auto clip = zuv::AudioClip::FromOgg(std::move(*bytes), oggPath, true);
    if (!clip) return clip.error();
    auto stream = zuv::AudioStream::Open(*clip);
    if (!stream) return stream.error();

    AubioOnset a;
    a.onset = new_aubio_onset(const_cast<char_t*>("default"), kWindow, kHop, static_cast<uint_t>((*clip)->Frequency()));
    a.in = new_fvec(kHop);
    a.out = new_fvec(1);
    if (!a.onset || !a.in || !a.out) return zuv::Error{"levelgen: the onset detector could not start"};
    aubio_onset_set_minioi_s(a.onset, static_cast<smpl_t>(minGap));

    std::vector<double> onsets;
    int64_t frame = 0;
    const int64_t total = std::max<int64_t>(1, (*clip)->Frames());
    int reported = -1;  // hundredths
    for (bool more = true; more;) {
        if (progress && static_cast<int>(100 * std::min(frame, total) / total) != reported) {
            reported = static_cast<int>(100 * std::min(frame, total) / total);
            progress(reported / 100.0);
        }
        for (int i = 0; i < kHop; ++i) {
            float left = 0, right = 0;
            if (more && !(*stream)->Frame(frame++, left, right)) more = false;
            a.in->data[i] = more ? 0.5f * (left + right) : 0.0f;
        }
        aubio_onset_do(a.onset, a.in, a.out);
        if (a.out->data[0] != 0) {
            double t = aubio_onset_get_last_s(a.onset);
            if (onsets.empty() || t - onsets.back() >= minGap) onsets.push_back(t);
        }
    }
    if (progress && reported != 100) progress(1.0);
    if (onsets.empty()) return zuv::Error{"levelgen: no onsets found in " + oggPath};
    return onsets;
}

}  // namespace levelgen
