// Uniform random numbers; seeded for tests and headless runs so that they repeat.
#pragma once

#include <cstdint>

namespace zuv {

class Random {
public:
    static void Seed(uint32_t seed);
    static int Range(int minInclusive, int maxExclusive);  // returns minInclusive when the range is empty
    static float Range(float minInclusive, float maxInclusive);
};

}  // namespace zuv
