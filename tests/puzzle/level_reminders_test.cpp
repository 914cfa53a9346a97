// The reminder clue list read from the tail of a level file.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "app/wordlace.h"
#include "platform/logger.h"
#include "platform/resources.h"
#include "puzzle/engine.h"

namespace {

class ReminderTest : public testing::Test {
protected:
    void SetUp() override {
        savedRoots_ = Platform::Resources::Roots();
        Platform::Logger::SetStderrEnabled(false);
    }
    void TearDown() override {
        Platform::Resources::SetRoots(savedRoots_);
        Platform::Logger::SetStderrEnabled(true);
    }

private:
    std::vector<std::string> savedRoots_;
};

struct ReminderCase {
    const char* file;
    std::optional<std::vector<std::string>> expected;
};

// Test names carry the case; gtest need not dump the bytes.
void PrintTo(const ReminderCase& row, std::ostream* out) { *out << row.file; }

class ReminderTableTest : public ReminderTest, public testing::WithParamInterface<ReminderCase> {};

TEST_P(ReminderTableTest, ReadsTheLastNineLines) {
    Platform::Resources::SetRoots({std::string(WORDLACE_FIXTURES) + "/levels"});
    EXPECT_EQ(App::Wordlace::GetLastQuestion(GetParam().file), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Tails, ReminderTableTest,
    testing::Values(
        // Second-to-last line first, question marks dropped, the two-field line
        // skipped, and nothing before the nine visited lines.
        ReminderCase{"reminders_eleven_lines",
                     std::vector<std::string>{"Q.What is T?", "Q.Ninth really?", "Q.Eighth?", "Q.Seventh?", "Q.Sixth?",
                                              "Q.Fifth?", "Q.Fourth?", "Q.Third?"}},
        // Fewer than ten lines: only the lines that exist; a one-field line is skipped.
        ReminderCase{"reminders_short", std::vector<std::string>{"Q.Three?", "Q.Two?", "Q.One?"}},
        // Without a final line feed the last line is never visited.
        ReminderCase{"reminders_no_final_line_feed", std::vector<std::string>{"Q.A?"}},
        // Lines are cut at line feeds only, so a carriage return stays in the text.
        ReminderCase{"reminders_crlf", std::vector<std::string>{"Q.B\r?", "Q.A\r?"}},
        ReminderCase{"no_such_level", std::nullopt}),
    [](const auto& info) { return std::string(info.param.file); });

// Every reminder of a shipped level is one of its own clues, nine different ones.
TEST_F(ReminderTest, ShippedLevelGivesNineOfItsClues) {
    Platform::Resources::SetRoots({WORDLACE_SOURCE_ASSETS});
    for (const char* name : {"season1_5x5_1", "season1_5x5_2", "season1_10x10_250"}) {
        SCOPED_TRACE(name);
        const auto reminders = App::Wordlace::GetLastQuestion(name);
        ASSERT_TRUE(reminders.has_value());
        ASSERT_EQ(reminders->size(), 9u);
        EXPECT_EQ(std::set<std::string>(reminders->begin(), reminders->end()).size(), 9u);

        const auto text = Platform::Resources::LoadText(std::string("text/level/") + name);
        ASSERT_TRUE(text.has_value());
        const auto crossword = InGame::Engine::ParseCrosswordFile(*text);
        ASSERT_TRUE(crossword.has_value());
        std::vector<std::string> asked;
        for (const auto* list : {&crossword->acrossClues, &crossword->downClues}) {
            for (const auto& clue : *list) {
                std::string question = "Q.";
                for (char c : clue.clue) {
                    if (c != '?') question.push_back(c);
                }
                asked.push_back(question + "?");
            }
        }
        for (const auto& reminder : *reminders) {
            EXPECT_NE(std::find(asked.begin(), asked.end(), reminder), asked.end()) << reminder;
        }
        // The last down clue is the last clue line of the list, so it is asked
        // unless copies of across clues follow it.
        if (crossword->downClues.size() >= 9) {
            EXPECT_EQ(reminders->front(), asked.back());
        }
    }
}

} // namespace
