#include "levelgen/pattern.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace levelgen {
namespace {

// Every run of two or more letters, across and down, must be a slot length.
bool RunsFit(const levelkit::Grid& grid, const SeriesShape& shape) {
    for (int line = 0; line < grid.n; ++line) {
        for (int across = 0; across < 2; ++across) {
            int run = 0;
            for (int i = 0; i <= grid.n; ++i) {
                const bool letter = i < grid.n && (across ? grid.IsLetter(line, i) : grid.IsLetter(i, line));
                if (letter) {
                    ++run;
                    continue;
                }
                if (run >= 2 && (run < shape.minLength || run > shape.maxLength)) return false;
                run = 0;
            }
        }
    }
    return true;
}

int Squares(const levelkit::Grid& grid) {
    int count = 0;
    for (int r = 0; r + 1 < grid.n; ++r) {
        for (int c = 0; c + 1 < grid.n; ++c) {
            count += grid.IsLetter(r, c) && grid.IsLetter(r + 1, c) && grid.IsLetter(r, c + 1) && grid.IsLetter(r + 1, c + 1);
        }
    }
    return count;
}

int SlotCount(const levelkit::Grid& grid) {
    const auto slots = levelkit::FindSlots(grid);
    return static_cast<int>(slots.across.size() + slots.down.size());
}

} // namespace

levelkit::Grid GrowPattern(const SeriesShape& shape, double target, Rng& rng) {
    levelkit::Grid grid(shape.n);
    const int maxLength = std::min(shape.maxLength, shape.n);
    struct Candidate {
        bool across;
        int line, start, length;
        double weight;
    };
    std::vector<Candidate> candidates;
    for (bool first = true;; first = false) {
        // Every slot that could be added now, weighted toward long slots, slots
        // that cross many letters, and (in big grids) the even lines, which
        // keep parallel words apart.
        candidates.clear();
        double total = 0;
        for (int across = 0; across < 2; ++across) {
            for (int line = 0; line < shape.n; ++line) {
                for (int length = shape.minLength; length <= maxLength; ++length) {
                    for (int start = 0; start + length <= shape.n; ++start) {
                        int known = 0;
                        for (int i = 0; i < length; ++i) known += across ? grid.IsLetter(line, start + i) : grid.IsLetter(start + i, line);
                        if (known == length || (!first && known == 0)) continue;
                        // A slot stays a word of its own rather than lengthening one.
                        const bool openBefore = across ? grid.IsLetter(line, start - 1) : grid.IsLetter(start - 1, line);
                        const bool openAfter = across ? grid.IsLetter(line, start + length) : grid.IsLetter(start + length, line);
                        if (openBefore || openAfter) continue;
                        levelkit::Grid next = grid;
                        for (int i = 0; i < length; ++i) (across ? next.At(line, start + i) : next.At(start + i, line)) = '.';
                        if (!RunsFit(next, shape) || Squares(next) > shape.maxSquares) continue;
                        double weight = (1.0 + known) * std::pow(static_cast<double>(length), shape.longBias);
                        if (shape.n >= 7 && line % 2 == 1) weight *= 0.25;
                        candidates.push_back(Candidate{across == 1, line, start, length, weight});
                        total += weight;
                    }
                }
            }
        }
        if (candidates.empty()) break;
        double pick = rng.Unit() * total;
        size_t chosen = 0;
        while (chosen + 1 < candidates.size() && pick >= candidates[chosen].weight) pick -= candidates[chosen++].weight;
        const Candidate& c = candidates[chosen];
        for (int i = 0; i < c.length; ++i) (c.across ? grid.At(c.line, c.start + i) : grid.At(c.start + i, c.line)) = '.';
        if (grid.Density() >= target && SlotCount(grid) >= shape.minWords) break;
    }
    return grid;
}

std::optional<levelkit::Grid> MakePattern(const SeriesShape& shape, Rng& rng) {
    const double target = shape.minDensity + (shape.maxDensity - shape.minDensity) * rng.Unit();
    levelkit::Grid grid = GrowPattern(shape, target, rng);
    if (grid.Density() < shape.minDensity || SlotCount(grid) < shape.minWords) return std::nullopt;
    return grid;
}


} // namespace levelgen
