// Block patterns: where the letter cells of a level go, before any letter is
// chosen. A pattern looks like a printed crossword: the same after a half
// turn, every row and column holds letters, the letters are one group, and
// nearly every letter is crossed by an across and a down word.
#pragma once

#include <optional>

#include "levelgen/rng.h"
#include "levelkit/grid.h"

namespace levelgen {

struct SeriesShape {
    int n = 5;  // rows and columns of the grid
    int minLength = 3;  // every word is at least this long
    int maxLength = 5;
    double minDensity = 0.55;
    double maxDensity = 0.8;
    double minChecked = 0.7;  // share of letters in both an across and a down word
    int minWords = 9;
    int maxWords = 20;
    int minLineLetters = 1;  // letters in every row and every column
    int maxThrees = 2;  // three-letter words: the bank has the fewest of them
};

// How far a pattern is from the shape; 0 when it meets every rule.
int PatternCost(const levelkit::Grid& grid, const SeriesShape& shape);

// '#' for blocked cells and '.' for letter cells; nothing when the search did
// not reach a pattern that meets the shape.
std::optional<levelkit::Grid> MakePattern(const SeriesShape& shape, Rng& rng);

} // namespace levelgen
