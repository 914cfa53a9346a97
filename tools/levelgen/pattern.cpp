/*
 * Finds a block pattern by simulated annealing. MakePattern starts from a random symmetric grid,
 * flips one pair of cells at a time and lets PatternCost score the whole grid after each flip,
 * until the cost is 0 or the steps run out. Costs grow with the size of each fault, so the search
 * can tell a near miss from a bad grid. Nothing is kept between calls except the state of the
 * caller's Rng, so threads can search side by side, each with its own.
 */
#include "levelgen/pattern.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace levelgen {
namespace {

// Penalties per fault; a broken word outweighs a letter too many.
constexpr int kShortWord = 4;
constexpr int kLonelyLetter = 4;
constexpr int kEmptyLine = 4;
constexpr int kSplit = 6;
constexpr int kSearchSteps = 12000;
constexpr int kLongWord = 6;
constexpr int kOwnLetterEvery = 3;  // one uncrossed letter per three in a long word

// Counts the groups of letter cells joined by their sides, with a flood fill from each cell not
// yet seen. A grid without letters has 0 groups.
int Components(const levelkit::Grid& grid) {
    std::vector<char> seen(grid.cells.size(), 0);
    std::vector<int> stack;
    int groups = 0;
    for (int start = 0; start < grid.n * grid.n; ++start) {
        if (grid.cells[static_cast<size_t>(start)] == '#' || seen[static_cast<size_t>(start)]) continue;
        ++groups;
        stack.push_back(start);
        seen[static_cast<size_t>(start)] = 1;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int r = i / grid.n, c = i % grid.n;
            const int next[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
            for (const auto& rc : next) {
                if (!grid.IsLetter(rc[0], rc[1])) continue;
                const int j = rc[0] * grid.n + rc[1];
                if (!seen[static_cast<size_t>(j)]) {
                    // Marked when pushed, not when popped, so a cell with several neighbours in
                    // the group goes on the stack once.
                    seen[static_cast<size_t>(j)] = 1;
                    stack.push_back(j);
                }
            }
        }
    }
    return groups;
}

} // namespace

int PatternCost(const levelkit::Grid& grid, const SeriesShape& shape) {
    int cost = 0;
    int words = 0;
    int threes = 0;
    for (int line = 0; line < grid.n; ++line) {
        for (int across = 0; across < 2; ++across) {
            int run = 0;
            // Runs one step past the last cell, so that a word touching the border is closed and
            // counted too.
            for (int i = 0; i <= grid.n; ++i) {
                if (i < grid.n && (across ? grid.IsLetter(line, i) : grid.IsLetter(i, line))) {
                    ++run;
                    continue;
                }
                // A single letter is no word in this direction; it costs something below only if
                // it has no neighbour in the other direction either. A run of two counts as a word
                // and also pays for being short: 4 when minLength is 3.
                if (run >= 2) {
                    ++words;
                    threes += run == 3;
                    if (run < shape.minLength) cost += kShortWord * (shape.minLength - run);
                    if (run > shape.maxLength) cost += 2 * (run - shape.maxLength);
                    // A long word crossed at every letter is the hard part of a fill
                    // with a small word list: it must leave some letters its own.
                    if (run >= kLongWord) {
                        int crossed = 0;
                        for (int k = i - run; k < i; ++k) {
                            const int r = across ? line : k, c = across ? k : line;
                            crossed += across ? (grid.IsLetter(r - 1, c) || grid.IsLetter(r + 1, c))
                                              : (grid.IsLetter(r, c - 1) || grid.IsLetter(r, c + 1));
                        }
                        // A run of 7 may have 7 - 7 / 3 = 5 crossed letters, so one crossed at all
                        // 7 costs 2.
                        const int most = run - run / kOwnLetterEvery;
                        if (crossed > most) cost += crossed - most;
                    }
                }
                run = 0;
            }
        }
    }
    const int letters = grid.LetterCount();
    int checked = 0;
    for (int r = 0; r < grid.n; ++r) {
        for (int c = 0; c < grid.n; ++c) {
            if (!grid.IsLetter(r, c)) continue;
            const bool across = grid.IsLetter(r, c - 1) || grid.IsLetter(r, c + 1);
            const bool down = grid.IsLetter(r - 1, c) || grid.IsLetter(r + 1, c);
            if (!across && !down) cost += kLonelyLetter;
            checked += across && down;
        }
    }
    // With minChecked 0.7 and 30 letters, 9 may be unchecked, and 11 unchecked cost 4. The 1e-9
    // keeps rounding from turning a whole result into the number below.
    const int allowedUnchecked = static_cast<int>(std::floor((1.0 - shape.minChecked) * letters + 1e-9));
    if (letters - checked > allowedUnchecked) cost += 2 * (letters - checked - allowedUnchecked);
    const int cells = grid.n * grid.n;
    // A 5x5 grid with densities 0.60 to 0.92 may hold 15 to 23 letters; each letter outside that
    // range costs 1.
    const int fewest = static_cast<int>(std::ceil(shape.minDensity * cells - 1e-9));
    const int most = static_cast<int>(std::floor(shape.maxDensity * cells + 1e-9));
    if (letters < fewest) cost += fewest - letters;
    if (letters > most) cost += letters - most;
    if (threes > shape.maxThrees) cost += 2 * (threes - shape.maxThrees);
    if (words < shape.minWords) cost += 2 * (shape.minWords - words);
    if (words > shape.maxWords) cost += 2 * (words - shape.maxWords);
    for (int line = 0; line < grid.n; ++line) {
        int row = 0, col = 0;
        for (int i = 0; i < grid.n; ++i) {
            row += grid.IsLetter(line, i);
            col += grid.IsLetter(i, line);
        }
        // Charged per missing letter: where two are required, a row with one costs 4 and an empty
        // row 8.
        cost += kEmptyLine * (std::max(0, shape.minLineLetters - row) + std::max(0, shape.minLineLetters - col));
    }
    // Without the check, a grid with no letters would have 0 groups and earn a negative cost.
    if (letters > 0) cost += kSplit * (Components(grid) - 1);
    return cost;
}

std::optional<levelkit::Grid> MakePattern(const SeriesShape& shape, Rng& rng) {
    // Cells come in half-turn pairs (the middle cell of an odd grid alone), so
    // every move keeps the pattern symmetric.
    const int cells = shape.n * shape.n;
    // For 5x5 this is 13: cells 0 to 11 pair with 24 to 13, and cell 12 is its own partner.
    const int pairs = (cells + 1) / 2;
    levelkit::Grid grid(shape.n, '.');
    const double target = shape.minDensity + (shape.maxDensity - shape.minDensity) * rng.Unit();
    auto toggle = [&](int pair) {
        // The new value is worked out once and written to both cells, so the middle cell flips
        // once, not twice. A second call undoes the first, which the search relies on to take back
        // a move.
        const char next = grid.cells[static_cast<size_t>(pair)] == '#' ? '.' : '#';
        grid.cells[static_cast<size_t>(pair)] = next;
        grid.cells[static_cast<size_t>(cells - 1 - pair)] = next;
    };
    for (int pair = 0; pair < pairs; ++pair) {
        if (rng.Unit() > target) toggle(pair);
    }
    int cost = PatternCost(grid, shape);
    for (int step = 0; step < kSearchSteps && cost > 0; ++step) {
        const int pair = static_cast<int>(rng.Below(static_cast<uint32_t>(pairs)));
        toggle(pair);
        const int next = PatternCost(grid, shape);
        // Worse patterns are taken now and then early on, to leave dead ends.
        const double heat = 1.5 * (1.0 - static_cast<double>(step) / kSearchSteps) + 0.05;
        // Heat falls from 1.55 to about 0.05. A move that is worse by 2 passes about 27% of the
        // time at the start, 8% halfway and almost never at the end. The random number is drawn
        // only for worse moves, so changing this test changes the patterns a seed gives.
        if (next <= cost || rng.Unit() < std::exp(-(next - cost) / heat)) {
            cost = next;
        } else {
            toggle(pair);
        }
    }
    if (cost > 0) return std::nullopt;
    return grid;
}

} // namespace levelgen
