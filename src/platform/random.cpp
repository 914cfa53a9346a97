/*
 * Draws all numbers from one engine behind one mutex, so threads can share it.
 */
#include "platform/random.h"

#include <mutex>
#include <random>

namespace Platform {
namespace {

struct Source {
    std::mutex mutex;
    // Starts from the system's random device, so runs differ unless Seed is called.
    std::mt19937_64 engine{std::random_device{}()};
};

Source& TheSource() {
    static Source source;
    return source;
}

} // namespace

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    Source& s = TheSource();
    std::lock_guard lock(s.mutex);
    // The distribution includes both ends, hence the minus one: Range(0, 6) draws 0 to 5.
    std::uniform_int_distribution<long long> draw(minInclusive, static_cast<long long>(maxExclusive) - 1);
    return static_cast<int>(draw(s.engine));
}

float Random::Value() {
    Source& s = TheSource();
    std::lock_guard lock(s.mutex);
    // 24 bits fill a float's mantissa exactly, so both ends are reachable.
    constexpr uint64_t kSteps = (1u << 24);
    std::uniform_int_distribution<uint64_t> draw(0, kSteps);
    return static_cast<float>(draw(s.engine)) / static_cast<float>(kSteps);
}

// Range and Value advance the same engine, so repeatable results also need the same order of
// calls.
void Random::Seed(uint64_t seed) {
    Source& s = TheSource();
    std::lock_guard lock(s.mutex);
    s.engine.seed(seed);
}

} // namespace Platform
