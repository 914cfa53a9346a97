// Uniform random integers in a half-open range, from one process-wide source.
// Seed it in tests for repeatable draws.
#pragma once

#include <cstdint>

namespace Platform {

class Random {
public:
    // A uniformly drawn integer in [minInclusive, maxExclusive); minInclusive
    // when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // A uniform float in [0, 1].
    static float Value();
    static void Seed(uint64_t seed);
};

} // namespace Platform
