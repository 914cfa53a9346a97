// The rules every shipped level must meet, checked file by file and then
// across the season (clue texts, answer repeats, rising difficulty).
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "levelkit/clue_rules.h"
#include "levelkit/grid.h"
#include "levelkit/wordnet.h"

namespace levelcheck {

inline constexpr double kMinDensity = 0.5;
inline constexpr int kMaxUsesPerSeries = 3;
inline constexpr int kReminderLines = 9;
inline constexpr int kStagesPerBlock = 50;

struct SeriesFigures {
    int levels = 0;
    double density = 0;
    double words = 0;
    std::map<int, std::pair<double, int>> familiarityByBlock;  // (sum, levels)
};

class SeasonCheck {
public:
    SeasonCheck(const levelkit::Blocklist& blocklist, const levelkit::WordNet* wordnet)
        : blocklist_(blocklist), wordnet_(wordnet) {}

    // name is the file name; the series and stage are read from it when it has
    // the season's form "season1_{S}x{S}_{n}".
    void CheckFile(const std::string& name, const std::string& text);
    // Season-wide rules; call once after every file was checked.
    void Finish(bool wholeSeason);

    const std::vector<std::string>& Faults() const { return faults_; }
    const std::map<int, SeriesFigures>& Figures() const { return figures_; }
    int Files() const { return files_; }

private:
    void Fault(const std::string& name, const std::string& what) { faults_.push_back(name + ": " + what); }

    const levelkit::Blocklist& blocklist_;
    const levelkit::WordNet* wordnet_;
    std::vector<std::string> faults_;
    std::unordered_map<std::string, std::string> clueOwner_;  // lower-cased clue -> file
    std::map<int, std::map<std::string, int>> answerUses_;  // series -> answer -> uses
    std::map<int, SeriesFigures> figures_;
    std::set<std::string> names_;
    int files_ = 0;
};

// "season1_7x7_12" -> (7, 12).
std::optional<std::pair<int, int>> SeriesAndStage(const std::string& name);

// The level as a player sees it: the grid, then the clues.
std::optional<std::string> ShowLevel(const std::string& text, std::string* error);

} // namespace levelcheck
