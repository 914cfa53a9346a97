// Block patterns: where the letter cells of a level go, before any letter is
// chosen. A pattern is grown one word slot at a time, each new slot crossing
// the cells already placed, so the letters stay one connected group.
#pragma once

#include <optional>

#include "levelgen/rng.h"
#include "levelkit/grid.h"

namespace levelgen {

struct SeriesShape {
    int n = 5;  // rows and columns of the grid
    int minLength = 3;  // every run of two or more letters is at least this long
    int maxLength = 5;
    double longBias = 0;  // slots are drawn with weight length^longBias
    int maxSquares = 0;  // 2x2 squares of letters allowed (dense corners are hard to fill)
    double minDensity = 0.5;
    double maxDensity = 0.8;
    int minWords = 9;
};

// '#' for blocked cells and '.' for letter cells; nothing when this draw came
// out too thin.
std::optional<levelkit::Grid> MakePattern(const SeriesShape& shape, Rng& rng);

// Adds slots until the density reaches target (and the shape's word count), or
// no slot fits any more.
levelkit::Grid GrowPattern(const SeriesShape& shape, double target, Rng& rng);

} // namespace levelgen
