// The list shuffle behind the answer buttons: five passes, each swapping every
// entry of the first half with a random entry of the second half.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "data/extension_method.h"
#include "platform/random.h"

namespace {

using VornUtil::ExtensionMethod;

std::vector<std::string> Letters(size_t n) {
    std::vector<std::string> out;
    for (size_t i = 0; i < n; ++i) out.push_back(std::string(1, static_cast<char>('a' + i)));
    return out;
}

// The draw the source gives after `skip` draws of Range(0, range) from seed.
int DrawAfter(uint64_t seed, int skip, int range) {
    Platform::Random::Seed(seed);
    for (int i = 0; i < skip; ++i) Platform::Random::Range(0, range);
    return Platform::Random::Range(0, 1000000);
}

struct ShuffleCase {
    size_t length;
    std::vector<std::string> expected;
};

TEST(ShuffleStringList, ShortListsFollowFromFivePassesOfHalfSwaps) {
    // Below 2 nothing moves; with one entry per half every pass swaps the two,
    // so five passes leave them swapped; an odd last entry stays.
    const ShuffleCase cases[] = {{0, {}}, {1, {"a"}}, {2, {"b", "a"}}, {3, {"b", "a", "c"}}};
    for (uint64_t seed : {1u, 2u, 99u}) {
        for (const ShuffleCase& c : cases) {
            std::vector<std::string> list = Letters(c.length);
            Platform::Random::Seed(seed);
            ExtensionMethod::ShuffleStringList(list);
            EXPECT_EQ(list, c.expected) << c.length;
        }
    }
}

TEST(ShuffleStringList, DrawsFiveTimesHalfTheLengthAndSwapsAcrossTheHalves) {
    for (size_t length : {4u, 5u, 10u, 14u}) {
        const int half = static_cast<int>(length / 2);
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            // The same draws applied as the passes describe.
            std::vector<std::string> expected = Letters(length);
            Platform::Random::Seed(seed);
            for (int pass = 0; pass < 5; ++pass)
                for (int j = 0; j < half; ++j) std::swap(expected[j], expected[half + Platform::Random::Range(0, half)]);

            std::vector<std::string> list = Letters(length);
            Platform::Random::Seed(seed);
            ExtensionMethod::ShuffleStringList(list);
            EXPECT_EQ(list, expected) << length << " seed " << seed;
            const int next = Platform::Random::Range(0, 1000000);
            EXPECT_EQ(next, DrawAfter(seed, 5 * half, half)) << "draws used";
            if (length % 2 == 1) {
                EXPECT_EQ(list.back(), Letters(length).back()) << "the odd last entry stays";
            }
        }
    }
}

TEST(ShuffleStringList, EveryEntryCanReachEveryPlaceOfAnEvenList) {
    std::vector<std::set<std::string>> seen(6);
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        std::vector<std::string> list = Letters(6);
        Platform::Random::Seed(seed);
        ExtensionMethod::ShuffleStringList(list);
        std::vector<std::string> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, Letters(6)) << "a permutation";
        for (size_t i = 0; i < list.size(); ++i) seen[i].insert(list[i]);
    }
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].size(), 6u) << "place " << i;
}

} // namespace
