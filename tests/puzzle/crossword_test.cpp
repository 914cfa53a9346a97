// The level reader over the edge cases of the level format, one table row each.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <ostream>
#include <string>

#include "puzzle/engine.h"

namespace {

// A 2x2 level: "ab" across, "ac" down, the last cell blocked.
//   a b
//   c #
std::string BaseLevel() {
    return "tiny\n"
           "2\n"
           "0\t1\t1\ta\t0\t0\t2\t1\t1\t0\t0\t2\n"
           "0\t0\t0\tb\t0\t0\t2\t1\t0\t0\t1\t1\n"
           "0\t0\t0\tc\t1\t0\t1\t0\t1\t0\t0\t2\n"
           "1\t0\t0\tx\t0\t0\t0\t0\t0\t0\t0\t0\n"
           "1\n"
           "1\tab\tFirst two letters\n"
           "1\n"
           "1\tac\tA pair of letters\n";
}

// BaseLevel with line `line` (from 0) replaced.
std::string WithLine(size_t line, const std::string& text) {
    std::string level = BaseLevel();
    size_t start = 0;
    for (size_t i = 0; i < line; ++i) start = level.find('\n', start) + 1;
    const size_t end = level.find('\n', start);
    return level.replace(start, end - start, text);
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text. Turning "\n" into "\r\n" would otherwise find
    // its own newline again and never end. from must not be empty, and if it does not occur the
    // text comes back unchanged.
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

// Everything the reader fills in, as text, so two parses compare in one check.
std::string Describe(const Crossword& crossword) {
    // Only what the level text supplies goes in; showIncorrect, timer and completed are left out.
    // The letter is printed as its code, so any character can be compared.
    std::string out = fmt::format("{}|{}|", crossword.name, crossword.size);
    for (const auto& row : crossword.cells) {
        for (const auto& cell : row) {
            out += fmt::format("[{}{} {} {} ({},{}) ({},{})-({},{}) ({},{})-({},{})]", int(cell.isBlock), int(cell.isNumbered),
                               cell.number, int(cell.correctCharacter), cell.thisPos.rowIndex, cell.thisPos.colIndex,
                               cell.acrossStartPos.rowIndex, cell.acrossStartPos.colIndex, cell.acrossEndPos.rowIndex,
                               cell.acrossEndPos.colIndex, cell.downStartPos.rowIndex, cell.downStartPos.colIndex,
                               cell.downEndPos.rowIndex, cell.downEndPos.colIndex);
        }
    }
    for (const auto* list : {&crossword.acrossClues, &crossword.downClues}) {
        out += "|";
        for (const auto& clue : *list) out += fmt::format("{}={};", clue.number, clue.clue);
    }
    return out;
}

// A row describes either a level that parses or one that fails. error decides which: if it is set,
// check is never called and may be null; if it is null, check has to hold a function.
struct ReaderCase {
    const char* name;
    std::string text;
    std::function<void(const Crossword&)> check;  // for a file that parses
    const char* error = nullptr;  // for one that fails: the start of the message
};

std::vector<ReaderCase> ReaderCases() {
    // Taken without a check, so BaseLevel itself has to parse. The rows are built before any test
    // runs, and the lambdas copy this string because they are called long after this function has
    // returned.
    const std::string base = Describe(*InGame::Engine::ParseCrosswordFile(BaseLevel()));
    return {
        {"LfBaseline", BaseLevel(),
         [](const Crossword& c) {
             EXPECT_EQ(c.name, "tiny");
             ASSERT_EQ(c.size, 2);
             ASSERT_EQ(c.cells.size(), 2u);
             const CrosswordCell& first = c.cells[0][0];
             EXPECT_TRUE(first.isNumbered);
             EXPECT_EQ(first.number, 1);
             EXPECT_EQ(first.correctCharacter, u'a');
             // The file gives a start and a length, and the end is start + length - 1: column 0
             // with length 2 ends in column 1. The failing rows near the limits of int rely on
             // this, since 2147483647 + 2 - 1 does not fit.
             EXPECT_EQ(first.acrossEndPos, Pos(0, 1));
             EXPECT_EQ(first.downEndPos, Pos(1, 0));
             EXPECT_EQ(c.cells[1][0].thisPos, Pos(1, 0));
             ASSERT_EQ(c.acrossClues.size(), 1u);
             EXPECT_EQ(c.acrossClues[0].clue, "First two letters");
             ASSERT_EQ(c.downClues.size(), 1u);
             EXPECT_EQ(c.downClues[0].number, 1);
             // The format has no field for these three, so they must keep their starting values.
             EXPECT_FALSE(c.showIncorrect);
             EXPECT_EQ(c.timer, 0);
             EXPECT_FALSE(c.completed);
         }},
        {"CrLfReadsLikeLf", Replace(BaseLevel(), "\n", "\r\n"),
         [base](const Crossword& c) { EXPECT_EQ(Describe(c), base); }},
        {"CarriageReturnsAnywhereAreDropped", Replace(BaseLevel(), "First two", "First\r two\r"),
         [](const Crossword& c) { EXPECT_EQ(c.acrossClues[0].clue, "First two letters"); }},
        {"BlockedCell", BaseLevel(),
         [](const Crossword& c) {
             const CrosswordCell& cell = c.cells[1][1];
             EXPECT_TRUE(cell.isBlock);
             EXPECT_FALSE(cell.isNumbered);
             EXPECT_EQ(cell.number, 0);
             // A blocked cell still has its letter read, which is why an empty answer fails there
             // as well.
             EXPECT_EQ(cell.correctCharacter, u'x');
         }},
        {"NumberWithLeadingBlank", WithLine(2, "0\t1\t 7\ta\t0\t0\t2\t1\t1\t0\t0\t2"),
         [](const Crossword& c) { EXPECT_EQ(c.cells[0][0].number, 7); }},
        {"NumberNotReadWhenNotNumbered", WithLine(3, "0\t0\tnot a number\tb\t0\t0\t2\t1\t0\t0\t1\t1"),
         [](const Crossword& c) {
             // The third field is not even looked at unless the second is 1, so text that is no
             // number does no harm here.
             EXPECT_FALSE(c.cells[0][1].isNumbered);
             EXPECT_EQ(c.cells[0][1].number, 0);
         }},
        {"OnlyTheTextOneMarksBlockAndNumber", WithLine(3, "01\t1 \t0\tb\t0\t0\t2\t1\t0\t0\t1\t1"),
         [](const Crossword& c) {
             // The two flags are compared as text, not read as integers: "01" and "1 " both count
             // as not set, although a number field accepts blanks around it.
             EXPECT_FALSE(c.cells[0][1].isBlock);
             EXPECT_FALSE(c.cells[0][1].isNumbered);
         }},
        {"CapitalsGiveLowerFirstLetter", WithLine(3, "0\t0\t0\tAB\t0\t0\t2\t1\t0\t0\t1\t1"),
         [](const Crossword& c) { EXPECT_EQ(c.cells[0][1].correctCharacter, u'a'); }},
        {"NonAsciiLetterLowerCased", WithLine(3, "0\t0\t0\t\xC3\x84\t0\t0\t2\t1\t0\t0\t1\t1"),
         [](const Crossword& c) { EXPECT_EQ(c.cells[0][1].correctCharacter, u'\u00e4'); }},
        {"SignsAndBlanksAroundIntegers", WithLine(1, " +2 "), [](const Crossword& c) { EXPECT_EQ(c.size, 2); }},
        {"ThisPosFollowsFileOrder", WithLine(4, "0\t0\t0\tc\t9\t9\t1\t0\t1\t-3\t0\t2"),
         [](const Crossword& c) {
             // The position comes from the order of the lines: this is the third cell, index 2, so
             // row 2 / 2 = 1 and column 2 % 2 = 0. The start positions are taken as written, even
             // outside the grid or below zero.
             EXPECT_EQ(c.cells[1][0].thisPos, Pos(1, 0));
             EXPECT_EQ(c.cells[1][0].acrossStartPos, Pos(9, 9));
             EXPECT_EQ(c.cells[1][0].downStartPos, Pos(-3, 0));
         }},
        {"FieldsAfterElevenIgnored", WithLine(5, "1\t0\t0\tx\t0\t0\t0\t0\t0\t0\t0\t0\textra\tmore"),
         [](const Crossword& c) { EXPECT_TRUE(c.cells[1][1].isBlock); }},
        {"AcrossCountZero",
         Replace(BaseLevel(), "1\n1\tab\tFirst two letters\n1\n", "0\n1\n"),
         [](const Crossword& c) {
             // With a count of zero no clue line is used up, so the next line has to be read as
             // the down count.
             EXPECT_TRUE(c.acrossClues.empty());
             ASSERT_EQ(c.downClues.size(), 1u);
             EXPECT_EQ(c.downClues[0].clue, "A pair of letters");
         }},
        {"TrailingLinesIgnored", BaseLevel() + "\n1\tab\tcopied tail\nnot a level line\n",
         [base](const Crossword& c) { EXPECT_EQ(Describe(c), base); }},
        {"ClueTextVerbatim", WithLine(7, "12\tanything\t  Is it this?"),
         [](const Crossword& c) {
             // The word in the second field is not compared with the grid, and the blanks before
             // the clue are kept.
             EXPECT_EQ(c.acrossClues[0].number, 12);
             EXPECT_EQ(c.acrossClues[0].clue, "  Is it this?");
         }},
        {"ClueFieldsAfterTextIgnored", WithLine(9, "1\tac\tA pair\tignored"),
         [](const Crossword& c) { EXPECT_EQ(c.downClues[0].clue, "A pair"); }},

        {"LetterBeyondTheBasicPlaneFails", WithLine(3, "0\t0\t0\t\xF0\x9D\x90\x80\t0\t0\t2\t1\t0\t0\t1\t1"), nullptr,
         "line 4, field 4: the letter U+1D400 lies outside the Basic Multilingual Plane"},
        {"EmptyAnswerFails", WithLine(3, "0\t0\t0\t\t0\t0\t2\t1\t0\t0\t1\t1"), nullptr, "line 4, field 4: answer field is empty"},
        {"EmptyAnswerInBlockedCellFails", WithLine(5, "1\t0\t0\t\t0\t0\t0\t0\t0\t0\t0\t0"), nullptr, "line 6, field 4:"},
        {"ClueWithTwoFieldsFails", WithLine(9, "1\tac"), nullptr, "line 10: clue line has 2 fields, needs 3"},
        {"CellWithElevenFieldsFails", WithLine(2, "0\t1\t1\ta\t0\t0\t2\t1\t1\t0\t0"), nullptr, "line 3: cell line has 11 fields"},
        {"BlockedCellNeedsIntegers", WithLine(5, "1\t0\t0\tx\t0\t0\t0\t0\t0\tz\t0\t0"), nullptr,
         "line 6, field 10: word position is not an integer"},
        {"NumberedCellNeedsInteger", WithLine(2, "0\t1\tone\ta\t0\t0\t2\t1\t1\t0\t0\t2"), nullptr,
         "line 3, field 3: clue number is not an integer"},
        {"SizeNotAnInteger", WithLine(1, "two"), nullptr, "line 2: grid size is not an integer"},
        {"NegativeSizeFails", WithLine(1, "-2"), nullptr, "line 2: grid size is negative"},
        {"TooFewCellLines", "tiny\n3\n0\t0\t0\ta\t0\t0\t1\t0\t0\t0\t0\t1\n", nullptr, "line 2: grid size 3 needs 9 cell lines"},
        {"MissingDownClueFails", Replace(BaseLevel(), "1\tac\tA pair of letters\n", ""), nullptr,
         "line 10: clue line has 1 fields"},
        {"FileEndsAtDownCountFails", Replace(BaseLevel(), "1\n1\tac\tA pair of letters\n", "1"), nullptr,
         "line 9: down clue count 1 runs past the end of the file"},
        {"ClueNumberNotAnInteger", WithLine(7, "x1\tab\tFirst"), nullptr, "line 8, field 1: clue number is not an integer"},
        {"HugeCountFails", WithLine(6, "99999999999"), nullptr, "line 7: across clue count is not an integer"},
        {"EmptyFileFails", "", nullptr, "line 2: file ends before the grid size"},
        {"AcrossEndBeyondIntFails", WithLine(2, "0\t1\t1\ta\t0\t2147483647\t2\t1\t1\t0\t0\t2"), nullptr,
         "line 3, field 7: word length 2 runs out of range"},
        {"DownEndBelowIntFails", WithLine(2, "0\t1\t1\ta\t0\t0\t2\t1\t1\t-2147483648\t0\t-1"), nullptr,
         "line 3, field 12: word length -1 runs out of range"},
    };
}

// Test names carry the case; gtest need not dump the bytes.
void PrintTo(const ReaderCase& row, std::ostream* out) { *out << row.name; }

class ReaderTest : public testing::TestWithParam<ReaderCase> {};

// The text and the row name come from the table, so a new edge case needs only a new row there.
TEST_P(ReaderTest, ReadsAsTheFormatSays) {
    const ReaderCase& row = GetParam();
    std::string error;
    const auto crossword = InGame::Engine::ParseCrosswordFile(row.text, &error);
    if (row.error) {
        EXPECT_FALSE(crossword.has_value());
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for a prefix and a row may leave out the tail of its message.
        EXPECT_EQ(error.rfind(row.error, 0), 0u) << "error was: " << error;
    } else {
        // Stops here on failure, as the next line would otherwise read an empty optional.
        ASSERT_TRUE(crossword.has_value()) << error;
        row.check(*crossword);
    }
}

// The name becomes part of the test's name, so each has to be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(LevelFormat, ReaderTest, testing::ValuesIn(ReaderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReaderErrorTest, FailureWithoutErrorOutIsStillNothing) {
    // The same fault as in ClueWithTwoFieldsFails, but with no place given for the message: the
    // reader must not write through the missing pointer.
    EXPECT_FALSE(InGame::Engine::ParseCrosswordFile(WithLine(9, "1\tac")).has_value());
}

} // namespace
