// The season: 250 stages for each of the five daily sizes, made stage by stage
// across the sizes so no size gets all the best clues. What one level uses
// (clue texts, answers per series) is kept for all the levels after it.
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "levelgen/filler.h"
#include "levelgen/level_file.h"
#include "levelgen/lexicon.h"
#include "levelgen/pattern.h"

namespace levelgen {

struct Series {
    int size = 5;  // the daily slot's grid size, as in the file name
    SeriesShape shape;
    // Share of each length's words open to the first and to the last stage,
    // most familiar first; the stages between open more words evenly.
    double firstShare = 0.2;
    double lastShare = 0.8;
};

// The five series; the 11 slot is played on the 10-row board, so its grids
// have ten rows, with the longest answers and the densest fill.
std::vector<Series> SeasonSeries();

inline constexpr int kMaxUsesPerSeries = 3;

class Season {
public:
    Season(const Lexicon& lexicon, uint64_t seed);

    // One level, or nothing when no pattern could be filled.
    std::optional<Level> MakeLevel(const Series& series, int stage, int stages);

    int Attempts() const { return attempts_; }

    // Why patterns were thrown away, over the whole season so far.
    struct Misses {
        int thinPatterns = 0;  // too few letters or words
        int unfilled = 0;  // no fill within the step limit
        int clueClashes = 0;  // two answers wanted the same definition
    };
    const Misses& GetMisses() const { return misses_; }

private:
    Choice ChoiceFor(const Series& series, int stage, int stages, double widen);
    bool HasFreeClue(int id);
    std::optional<std::vector<std::string>> TakeClues(const std::vector<int>& ids);

    const Lexicon& lexicon_;
    Filler filler_;
    uint64_t seed_;
    std::unordered_set<std::string> usedClues_;  // lower-cased, across the whole season
    std::vector<int> usage_;  // per word id, across the whole season
    std::vector<std::vector<int>> seriesUsage_;  // by series size, per word id
    std::vector<std::vector<std::string>> clueKeys_;  // per word id, lower-cased clues
    std::vector<size_t> firstFree_;  // per word id, the first clue not yet taken
    int attempts_ = 0;
    Misses misses_;
};

} // namespace levelgen
