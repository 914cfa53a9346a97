// Fills a block pattern with words: a depth-first search that always works on
// the slot with the fewest words left that fit its crossing letters, and gives
// up after a fixed number of steps so a hard pattern is swapped for a new one.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "levelgen/lexicon.h"
#include "levelgen/rng.h"
#include "levelkit/grid.h"

namespace levelgen {

using Bits = std::vector<uint64_t>;

// For each word length: which words are open to the level being made.
struct Choice {
    std::vector<Bits> allowed;  // by length, over Lexicon::byLength[length]
    const std::vector<int>* rank = nullptr;  // per word id; lower is tried first (ties in a random order)
};

class Filler {
public:
    explicit Filler(const Lexicon& lexicon);

    Bits EmptyBits(int length) const { return Bits(Blocks(length), 0); }

    // Word ids per slot (across slots first, then down), or nothing.
    std::optional<std::vector<int>> Fill(const levelkit::Grid& pattern, const levelkit::Slots& slots, const Choice& choice,
                                         Rng& rng, long stepLimit) const;

    // The words of a length with the letter (0..25) at the position.
    const uint64_t* Mask(int length, int position, int letter) const;

private:
    size_t Blocks(int length) const;

    const Lexicon& lexicon_;
    std::vector<std::vector<uint64_t>> masks_;  // by length: [(position * 26 + letter) * blocks + block]
};

} // namespace levelgen
