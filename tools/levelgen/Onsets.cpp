/*
 * Reads a song frame by frame, mixes it to mono and feeds it in blocks to an onset detector, whose
 * result is taken after the last block. Progress is told from the same loop, before each block. A
 * song without onsets is an error, so a successful result is never empty.
 */
#include "Onsets.h"

#include <algorithm>
#include <array>

#include "authoring/SongFile.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/OnsetDetector.h"

namespace levelgen {

zuv::Result<std::vector<double>> DetectOnsets(const std::string& oggPath, double minGap,
                                              const std::function<void(double done)>& progress) {
    auto clip = SongFile::Open(oggPath);
    if (!clip) return clip.error();
    auto stream = zuv::AudioStream::Open(*clip);
    if (!stream) return stream.error();

    zuv::OnsetDetector detector((*clip)->Frequency(), minGap);
    if (!detector.ok()) return zuv::Error{"the onset detector could not start"};
    constexpr int kBlock = 256;
    std::array<float, kBlock> block{};
    int64_t frame = 0;
    // At least 1, because the progress share divides by it.
    const int64_t total = std::max<int64_t>(1, (*clip)->Frames());
    int reported = -1;  // hundredths
    for (bool more = true; more;) {
        // Whole hundredths are compared, so of 44100 frames, frame 256 still counts as 0 and frame
        // 512 reports 1.
        if (progress && static_cast<int>(100 * std::min(frame, total) / total) != reported) {
            reported = static_cast<int>(100 * std::min(frame, total) / total);
            progress(reported / 100.0);
        }
        size_t filled = 0;
        for (; filled < block.size(); ++filled) {
            float left = 0, right = 0;
            if (!(*stream)->Frame(frame++, left, right)) {
                more = false;
                break;
            }
            block[filled] = 0.5f * (left + right);
        }
        // The last block may be short or empty; beyond filled the array still holds older samples.
        detector.Feed(block.data(), filled);
    }
    std::vector<double> onsets = detector.Finish();
    if (progress && reported != 100) progress(1.0);
    if (onsets.empty()) return zuv::Error{"no onsets found in " + oggPath};
    return onsets;
}

}  // namespace levelgen
