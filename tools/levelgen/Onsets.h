// Note times of any song: the onsets (attacks) found in an Ogg Vorbis file, for designers
// who lay a level to a song the synthesizer did not make.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace levelgen {

// Seconds from the song's start, increasing, no two closer than `minGap`. `progress`, when given, hears
// the share of the song analysed so far (0 to 1), at most a hundred times.
zuv::Result<std::vector<double>> DetectOnsets(const std::string& oggPath, double minGap,
                                              const std::function<void(double done)>& progress = {});

}  // namespace levelgen
