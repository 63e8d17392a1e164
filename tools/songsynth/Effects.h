// The game's short effects, each a few layered tones or noise bursts from a description.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

namespace songsynth {

// One effect, mono at kRate. `effect`: {"layers": [{"wave", "from", "to", "at", "length", "attack",
// "decay", "gain", "filter", "cutoff"}]}; an effect lasts until its last layer ends.
std::vector<float> RenderEffect(const nlohmann::json& effect, uint64_t seed);

}  // namespace songsynth
