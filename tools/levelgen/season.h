// The season: 250 stages for each of the five daily sizes, made stage by stage
// across the sizes so no size gets all the best words. A clue text belongs to
// one answer and is printed at most once per series; the bank's clues are
// all spent before any is printed in a second series. What one level uses is
// kept for all the levels after it.
#pragma once

#include <array>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "levelgen/filler.h"
#include "levelgen/level_file.h"
#include "levelgen/lexicon.h"
#include "levelgen/pattern.h"

namespace levelgen {

// How a series' grids change from its first stage to its last: longer words
// and a fuller grid later on.
struct Series {
    int size = 5;  // the daily slot's grid size, as in the file name
    SeriesShape first;  // the shape of stage 1
    int lastMaxLength = 5;  // the longest word of the last stage
    double lastMinDensity = 0.55;
    double lastMaxDensity = 0.8;
    // A level may cross fewer of its letters than first.minChecked asks, down
    // to this, when the series' mean stays at first.minChecked or above.
    double checkedFloor = 0.6;

    SeriesShape ShapeAt(double progress) const;
};

// The five series; the 11 slot is played on the 10-row board, so its grids
// have ten rows, with the longest answers.
std::vector<Series> SeasonSeries();

inline constexpr int kMaxUsesPerSeries = 4;
// When a level cannot be made otherwise, a series may print an answer's clue
// again this many stages after it last did, up to this many uses.
inline constexpr int kRepeatGap = 60;
inline constexpr int kMaxUsesRelaxed = 8;

class Season {
public:
    // threads: how many attempts at a level run side by side (the files do
    // not depend on it).
    Season(const Lexicon& lexicon, uint64_t seed, int threads = 1);

    // One level, or nothing when no pattern could be filled.
    std::optional<Level> MakeLevel(const Series& series, int stage, int stages);

    int Attempts() const { return attempts_; }

    // Why patterns were thrown away, over the whole season so far.
    struct Misses {
        int noPattern = 0;  // the pattern search did not meet the shape
        int unfilled = 0;  // no fill within the step limit
        int clueClashes = 0;  // two answers wanted the same clue text
        int lookAlikes = 0;  // too many answers of an earlier level of the series
    };
    const Misses& GetMisses() const { return misses_; }

    // Clue levels used so far (index 1..3) and answers outside the familiar list.
    const std::vector<int>& CluesByLevel() const { return cluesByLevel_; }
    int UnfamiliarAnswers() const { return unfamiliar_; }
    // Clue texts printed again in another series, and in the same series
    // (only when a level cannot be made otherwise, and long after).
    int RepeatedClues() const { return repeatedClues_; }
    int RepeatedInSeries() const { return repeatedInSeries_; }

private:
    // relaxed: also the words the series used within the last few stages;
    // freshOnly: only words with a clue no series printed yet.
    Choice ChoiceFor(const Series& series, int stage, bool relaxed, bool freshOnly);
    // Clues of the word not printed yet; with a series size, also those only
    // other series printed (relaxed: or this series long ago).
    int FreeClues(int id, int seriesSize, int stage = 0, bool relaxed = false) const;
    // More answers in common with an earlier level of the series than allowed.
    bool SharesTooMuch(int seriesSize, const std::vector<int>& ids) const;
    Level Build(const Series& series, int stage, const levelkit::Grid& pattern, const levelkit::Slots& slots,
                const std::vector<int>& ids, const std::vector<size_t>& picks);
    std::optional<std::vector<size_t>> TakeClues(const std::vector<int>& ids, double targetLevel, int seriesSize, int stage,
                                                 bool relaxed);

    const Lexicon& lexicon_;
    Filler filler_;
    uint64_t seed_;
    int threads_;
    struct ClueUse {
        int owner = -1;  // the word it was printed for
        uint32_t series = 0;  // bit per series size that printed it
        std::array<int, 12> lastStage{};  // by series size, the last stage that printed it
    };
    bool Usable(const ClueUse& use, int id, int seriesSize, int stage, bool relaxed) const;
    std::unordered_map<std::string, ClueUse> usedClues_;  // lower-cased clue text
    std::vector<std::vector<std::string>> clueKeys_;  // per word id, lower-cased clues
    std::vector<std::vector<int>> seriesUsage_;  // by series size, per word id
    std::vector<std::vector<int>> lastStage_;  // by series size, per word id: the last stage using it
    std::vector<int> rank_;  // per word id, for the filler
    std::vector<int> cluesByLevel_ = std::vector<int>(4, 0);
    int unfamiliar_ = 0;
    int repeatedClues_ = 0;
    int repeatedInSeries_ = 0;
    std::vector<std::vector<std::vector<int>>> seriesLevels_ = std::vector<std::vector<std::vector<int>>>(12);  // sorted answer ids
    std::vector<double> checkedSum_ = std::vector<double>(12, 0.0);  // by series size
    std::vector<int> levels_ = std::vector<int>(12, 0);
    int attempts_ = 0;
    Misses misses_;
};

} // namespace levelgen
