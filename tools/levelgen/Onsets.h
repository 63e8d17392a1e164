// Note times of any song: the onsets (attacks) that aubio finds in an Ogg Vorbis file, for designers
// who lay a level to a song the synthesizer did not make.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace levelgen {

// Seconds from the song's start, increasing, no two closer than `minGap`.
zuv::Result<std::vector<double>> DetectOnsets(const std::string& oggPath, double minGap);

}  // namespace levelgen
