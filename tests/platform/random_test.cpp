/*
 * Holds the random generator to its contract: Range stays below its upper bound, Value may reach
 * both ends. The generator is shared static state, so the tests that draw long runs seed it first
 * and do not depend on which test ran before.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

namespace {

using Platform::Random;

TEST(RandomTest, RangeIsHalfOpenAndReachesEveryValue) {
    Random::Seed(12345);
    const std::pair<int, int> ranges[] = {{0, 2}, {0, 10}, {-3, 4}, {5, 6}, {INT_MAX - 2, INT_MAX}, {INT_MIN, INT_MIN + 3}};
    for (const auto& [lo, hi] : ranges) {
        std::map<int, int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = Random::Range(lo, hi);
            ASSERT_GE(v, lo);
            ASSERT_LT(v, hi);
            ++seen[v];
        }
        // Widening to long long keeps hi - lo from overflowing int; for {-3, 4} it gives 7
        // distinct values.
        EXPECT_EQ(seen.size(), static_cast<size_t>(static_cast<long long>(hi) - lo)) << lo << ".." << hi;
    }
}

TEST(RandomTest, EmptyRangeGivesItsMinimum) {
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(7, 3), 7);
}

TEST(RandomTest, TheSameSeedDrawsTheSameSequence) {
    auto draw = [] {
        std::vector<int> values;
        for (int i = 0; i < 50; ++i) values.push_back(Random::Range(0, 1000));
        return values;
    };
    Random::Seed(99);
    const std::vector<int> first = draw();
    Random::Seed(99);
    EXPECT_EQ(draw(), first);
    Random::Seed(100);
    EXPECT_NE(draw(), first);
}

TEST(RandomTest, ValueStaysInTheUnitInterval) {
    Random::Seed(7);
    // Starting at the opposite ends lets the first draw replace both.
    float lo = 1, hi = 0;
    for (int i = 0; i < 5000; ++i) {
        const float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
}

} // namespace
