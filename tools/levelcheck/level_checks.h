// The rules every shipped level must meet, checked file by file and then
// across the season (clue texts, answer repeats, the series' figures).
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "levelkit/clue_bank.h"
#include "levelkit/clue_rules.h"
#include "levelkit/grid.h"
#include "levelkit/sensitive.h"
#include "levelkit/wordnet.h"

namespace levelcheck {

inline constexpr double kMinDensity = 0.55;
// An answer's uses in a series; its clue may come back in the same series only
// this many stages after it was printed there.
inline constexpr int kMaxUsesPerSeries = 8;
inline constexpr int kRepeatGap = 60;
inline constexpr int kReminderLines = 9;
inline constexpr int kStagesPerBlock = 50;
inline constexpr double kMaxGlossShare = 0.10;
inline constexpr double kMaxUnfamiliarShare = 0.03;

// Letters crossed by both an across and a down word, by grid size: the
// series' mean, and the least any one grid may have.
double MinCheckedShare(int gridSize);
double CheckedFloor(int gridSize);

struct SeriesFigures {
    int levels = 0;
    int symmetric = 0;
    double density = 0, minDensity = 1;
    double checked = 0, minChecked = 1;
    double words = 0;
    std::vector<size_t> clueLengths;  // characters (code points)
    int glossClues = 0;  // equal to a dictionary definition
    int stemLeaks = 0;
    int sensitiveHits = 0;
    int answers = 0;
    int unfamiliar = 0;  // answers outside the familiar list
    int repeatedClues = 0;  // printed for the same answer in an earlier series
    int repeatedInSeries = 0;  // printed for the same answer earlier in this series
    std::map<int, std::pair<double, int>> lengthByBlock;  // block of stages -> (sum of mean answer lengths, levels)
    std::map<int, std::pair<double, int>> clueLevelByBlock;  // block of stages -> (sum of bank clue levels, clues)
};

// What the checker judges with; everything but the blocklist may be missing
// (then the rules that need it are not applied).
struct CheckLists {
    const levelkit::Blocklist& blocklist;
    const levelkit::SensitiveWords* sensitive = nullptr;
    const levelkit::WordNet* wordnet = nullptr;
    const std::unordered_set<std::string>* familiar = nullptr;  // the familiar list
    const std::unordered_set<std::string>* words = nullptr;  // every answer must be in it
    const levelkit::ClueBank* bank = nullptr;  // every clue must be one of its answer's
};

class SeasonCheck {
public:
    explicit SeasonCheck(const CheckLists& lists);

    // name is the file name; the series and stage are read from it when it has
    // the season's form "season1_{S}x{S}_{n}".
    void CheckFile(const std::string& name, const std::string& text);
    // Season-wide rules; call once after every file was checked.
    void Finish(bool wholeSeason);

    const std::vector<std::string>& Faults() const { return faults_; }
    // By series size; files outside the season count under their grid size.
    const std::map<int, SeriesFigures>& Figures() const { return figures_; }
    int Files() const { return files_; }

private:
    void Fault(const std::string& name, const std::string& what) { faults_.push_back(name + ": " + what); }

    CheckLists lists_;
    std::unordered_set<std::string> definitions_;
    std::vector<std::string> faults_;
    struct ClueUse {
        std::string answer;
        std::string file;  // the first file that printed it
        std::map<int, int> lastStage;  // by series, the last stage that printed it (0 outside the season)
    };
    std::unordered_map<std::string, ClueUse> clueOwner_;  // lower-cased clue
    std::map<int, std::map<std::string, int>> answerUses_;  // series -> answer -> uses
    std::map<int, std::vector<std::pair<std::string, std::set<std::string>>>> seriesAnswers_;  // series -> (file, answers)
    std::map<int, SeriesFigures> figures_;
    std::set<std::string> names_;
    int files_ = 0;
};

// "season1_7x7_12" -> (7, 12).
std::optional<std::pair<int, int>> SeriesAndStage(const std::string& name);

// The level as a player sees it: the grid, then the clues.
std::optional<std::string> ShowLevel(const std::string& text, std::string* error);

} // namespace levelcheck
