// Every shipped level played to its end through the engine alone: the
// letters of each word entered as a player would, the right-result effect's
// SetNextQuestion called at once instead of a second later.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <regex>
#include <string>
#include <vector>

#include "puzzle/engine_fixture.h"

namespace EngineTest {
namespace {

// Finds the level files by name, sorts them and plays them one after another on one engine, with
// no reset in between. Problems are collected as lines of text instead of asserted, so a bad level
// does not hide those after it. End callbacks, coin flights and log lines pile up over the whole
// run: PlayToEnd notes their counts before a stage and judges the growth, while the closing cash
// check adds up all flights.
struct SeasonLevel {
    std::string path;  // resource path
    int size = 0;
    int stage = 0;
};

std::vector<SeasonLevel> ShippedLevels() {
    std::vector<SeasonLevel> levels;
    const std::regex name(R"(season1_(\d+)x\d+_(\d+))");
    for (const auto& entry : std::filesystem::directory_iterator(std::string(WORDLACE_SOURCE_ASSETS) + "/text/level")) {
        const std::string file = entry.path().filename().string();
        std::smatch match;
        // The whole file name must fit, so a name with an extension is passed over. season1_7x7_1
        // gives size 7 and stage 1.
        if (!std::regex_match(file, match, name)) continue;
        levels.push_back({"text/level/" + file, std::stoi(match[1]), std::stoi(match[2])});
    }
    // Directory order is unspecified, and a level's index decides its day slot, so sorting keeps
    // runs repeatable. Numbers are compared, which puts size 9 before size 10.
    std::sort(levels.begin(), levels.end(), [](const SeasonLevel& a, const SeasonLevel& b) {
        return std::tie(a.size, a.stage) < std::tie(b.size, b.stage);
    });
    return levels;
}

class SeasonTest : public EngineFixture {
protected:
    // Plays the stage to its end; the faults found, one line each.
    std::vector<std::string> PlayToEnd(const SeasonLevel& level, int today) {
        std::vector<std::string> faults;
        const size_t endsBefore = ends_.size();
        const size_t flightsBefore = hud_.coinFlights.size();
        // Both spellings are searched for, since a line with one does not match the other.
        const size_t errorsBefore = LinesContaining("CRITICAL_ERROR") + LinesContaining("CRITIAL_ERROR");
        if (!Play(level.path, level.size, true, 0, today, true)) return {"PlayGame failed"};

        const Crossword& crossword = *Engine::ActiveCrossword();
        // The number of letter cells caps the loop below, so a stage whose end callback does not
        // come is reported instead of looping forever.
        int letters = 0;
        for (const auto& row : crossword.cells) letters += static_cast<int>(std::count_if(row.begin(), row.end(), [](const auto& c) { return !c.isBlock; }));
        for (int word = 0; ends_.size() == endsBefore; ++word) {
            if (word > letters) {
                faults.push_back("no end after as many words as letters");
                break;
            }
            // Fetched anew for each word because a new clue may move the vector's storage. If the
            // clue text repeats, this is still the earlier entry, which is what the buttons show.
            const auto* offered = screen_->LastBottomInfo();
            for (const Block* block : Engine::CurrentQuestionBlocks()) {
                if (!offered || std::find(offered->answerList.begin(), offered->answerList.end(), block->answerText) ==
                                    offered->answerList.end()) {
                    faults.push_back(fmt::format("word {}: letter {} is not offered", Word(), block->answerText));
                }
            }
            const size_t resultsBefore = screen_->results.size();
            EnterCorrectLetters();
            if (screen_->results.size() != resultsBefore + 1 || !screen_->results.back()) {
                faults.push_back(fmt::format("word {} was not judged right", Word()));
                break;
            }
            Engine::SetNextQuestion();
        }
        // The last entry of ends_ belongs to this stage only if exactly one was added, so the
        // count is checked first.
        if (ends_.size() != endsBefore + 1) faults.push_back(fmt::format("{} end callbacks", ends_.size() - endsBefore));
        else if (!ends_.back()) faults.push_back("the end callback reported the mission failed");
        for (const auto& row : crossword.cells) {
            for (const CrosswordCell& cell : row) {
                const Block* block = Cell(cell.thisPos.rowIndex, cell.thisPos.colIndex);
                if (!cell.isBlock && block->m_State != State::Done)
                    faults.push_back(fmt::format("cell ({}, {}) is not solved", cell.thisPos.rowIndex, cell.thisPos.colIndex));
            }
        }
        if (hud_.coinFlights.size() == flightsBefore) faults.push_back("the coin word paid nothing");
        const size_t errors = LinesContaining("CRITICAL_ERROR") + LinesContaining("CRITIAL_ERROR") - errorsBefore;
        if (errors) faults.push_back(fmt::format("{} critical errors logged", errors));
        return faults;
    }
};

TEST_F(SeasonTest, EveryShippedLevelPlaysToItsEndWithEveryLetterSolved) {
    const std::vector<SeasonLevel> levels = ShippedLevels();
    // Fixes the expected number, so a scan that finds too few files cannot pass.
    ASSERT_EQ(levels.size(), 1250u);
    std::vector<std::string> faults;
    for (size_t i = 0; i < levels.size(); ++i) {
        // The day runs 0 to 4 in turn, which fills the bonus slots 1 to 5 checked at the end.
        for (const std::string& fault : PlayToEnd(levels[i], static_cast<int>(i % 5)))
            faults.push_back(levels[i].path + ": " + fault);
    }
    // The message is built only on failure, when faults has a first entry.
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
    EXPECT_EQ(ends_.size(), levels.size());

    // The coins of every paying word arrive half a second later, its length each.
    Frames(31);
    // A flight holds one position per paid cell, so its size is the coins it brings.
    const int expectedCash = std::accumulate(hud_.coinFlights.begin(), hud_.coinFlights.end(), 0,
                                             [](int sum, const auto& flight) { return sum + static_cast<int>(flight.size()); });
    EXPECT_EQ(WLUser::Cash(), expectedCash);
    for (int slot = 1; slot <= 5; ++slot) EXPECT_TRUE(WLUser::BonusCoin(slot)) << slot;
}

} // namespace
} // namespace EngineTest
