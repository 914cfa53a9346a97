// The board and its cells: index mapping, links, the numbered-cell search,
// drawing order, the coin word, the looks of the five states and the bob.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <set>
#include <string>
#include <vector>

#include "platform/grid_layout.h"
#include "platform/image.h"
#include "platform/text.h"
#include "puzzle/engine_fixture.h"

namespace EngineTest {
namespace {

using Platform::Vector2;

// Tests take the first board of the screen and set it up again through Init or Lay. Init keeps the
// Block objects and some of their fields, so a test that lays several patterns in a loop works on
// the same cells each time and must not rely on them being blank.
class BoardTest : public EngineFixture {
protected:
    Base& Board5() { return *screen_->boards[0]; }

    // Lays a pattern on the 5x5 board with Init(rows) and links it:
    // '#' blocked; a letter is an open cell with that answer; an upper-case
    // letter is also numbered (1, 2, ... in reading order) and, like '*',
    // solved. Rows are separated by '/'.
    Base& Lay(const std::string& pattern) {
        // Splits at each '/': "ab/c" gives "ab", then start moves to 3 and gives "c". For the last
        // row end is npos, so the length is far too large and substr cuts it to what is left.
        std::vector<std::string> rows;
        for (size_t start = 0;;) {
            const size_t end = pattern.find('/', start);
            rows.push_back(pattern.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // The number of rows also sets the number of columns, so a pattern has to be square: four
        // rows need four characters each, and the cell at x, y then has index x + 4 * y.
        Base& board = *Board5().Init(static_cast<int>(rows.size()));
        int number = 0;
        for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
            for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
                const char c = rows[y][x];
                Block* block = board(x, y);
                // Init leaves the old number in place, so it is cleared here, ahead of the test
                // for '#'. Otherwise a blocked cell could carry a number over from the pattern
                // laid before.
                block->questionNumber = 0;
                if (c == '#') continue;
                block->answerText = std::string(1, static_cast<char>(std::tolower(c)));
                block->SetQuestionState();
                if (std::isupper(c)) block->questionNumber = ++number;
            }
        }
        // Linking waits until every letter cell has left State::None. A blocked cell may still
        // hold the answer of an earlier pattern, so its state is what sets it apart. Solved cells
        // are marked in a second pass, after the links exist.
        board.LinkBlocks();
        for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
            for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
                if (std::isupper(rows[y][x]) || rows[y][x] == '*') board(x, y)->SetDoneState();
            }
        }
        return board;
    }

    // Turns a null pointer into -1, so that a missing neighbour or an empty search result can
    // stand in the tables as a plain number.
    static int Index(const Block* block) { return block ? block->idx : -1; }
};

// --- index mapping ---

struct IndexCase {
    int x, y;
    int index;  // -1: none
};

// With five rows the cell at 4, 4 is 4 + 4 * 5 = 24. Each coordinate has to be checked by itself:
// 5, 0 would otherwise come out as 5, which is the first cell of the second row.
TEST_F(BoardTest, CellsStandAtColumnPlusRowTimesRows) {
    Base& board = *Board5().Init(5);
    const IndexCase cases[] = {{0, 0, 0}, {4, 0, 4}, {0, 1, 5}, {4, 4, 24}, {5, 0, -1}, {0, 5, -1}, {-1, 0, -1}, {0, -1, -1}};
    for (const IndexCase& c : cases) EXPECT_EQ(Index(board(c.x, c.y)), c.index) << c.x << "," << c.y;
    for (int i : {0, 24}) EXPECT_EQ(Index(board[i]), i);
    for (int i : {25, 26, 1000, -1}) EXPECT_EQ(board[i], nullptr) << i;

    // Fewer rows on the same board: the mapping follows rowCnt.
    board.Init(3);
    // With three rows the cell at 0, 1 is 0 + 1 * 3 = 3, and column 3 no longer exists. Access by
    // plain index is not narrowed: all 25 cells stay in the list, so 24 is still found.
    EXPECT_EQ(Index(board(0, 1)), 3);
    EXPECT_EQ(board(3, 0), nullptr);
    EXPECT_EQ(Index(board[24]), 24);
}

TEST_F(BoardTest, InitMakesTheCellsOnceAndResetsThemEveryTime) {
    Base& board = Board5();
    board.Init(5);
    ASSERT_EQ(board.blocks.size(), 25u);
    Platform::Node* cells = board.m_GridLayout->node();
    Platform::Node* labels = board.m_PrefBlockText->parent();
    ASSERT_EQ(cells->childCount(), 25u);
    ASSERT_EQ(labels->childCount(), 25u);
    // The prefab itself serves as cell 0, so 25 cells take only 24 copies, and a change to the
    // prefab after Init is a change to that cell.
    EXPECT_EQ(board.blocks[0], board.m_PrefBlock);
    for (int i = 0; i < 25; ++i) {
        const Block* block = board.blocks[i];
        EXPECT_EQ(block->node()->name(), fmt::format("block ({})", i));
        EXPECT_EQ(block->idx, i);
        EXPECT_EQ(block->node()->GetSiblingIndex(), i);
        EXPECT_EQ(block->m_State, State::None);
        ASSERT_NE(block->m_Text, nullptr);
        EXPECT_EQ(block->m_Text->node()->parent()->name(), fmt::format("blockTxt ({})", i));
        EXPECT_NE(block->m_box1, nullptr);
        EXPECT_TRUE(block->m_box1->node()->IsDescendantOf(block->node())) << i;
    }

    // A played board: letters, links, coins, order all changed.
    board.blocks[3]->answerText = "q";
    board.blocks[3]->questionNumber = 4;
    board.blocks[3]->SetQuestionState();
    board.blocks[4]->SetQuestionState();
    board.LinkBlocks();
    board.blocks[3]->hasCoin = true;
    // Selecting a cell moves it to the end of the drawing order, which gives the second Init an
    // order to restore.
    board.blocks[3]->SetSelectState("x");
    const std::vector<Block*> before = board.blocks;

    board.Init(5);
    // Comparing the pointers shows that the same objects are reused; pointers held by a caller
    // outlive a second Init.
    EXPECT_EQ(board.blocks, before);
    EXPECT_EQ(cells->childCount(), 25u);
    for (int i = 0; i < 25; ++i) {
        const Block* block = board.blocks[i];
        EXPECT_EQ(block->m_State, State::None);
        EXPECT_EQ(block->node()->GetSiblingIndex(), i);
        EXPECT_FALSE(block->right || block->down || block->left || block->up) << i;
        EXPECT_FALSE(block->hasCoin);
    }
    // Left for the engine to overwrite.
    EXPECT_EQ(board.blocks[3]->answerText, "q");
    EXPECT_EQ(board.blocks[3]->questionNumber, 4);
}

TEST_F(BoardTest, InitPlacesTheCellsInRowsAndSwitchesTheGridOffTwoFramesLater) {
    Frames(1);
    Base& board = *Board5().Init(5);
    EXPECT_TRUE(board.m_GridLayout->enabled());
    // Read before any further frame has run: the cells already have their places when Init
    // returns. The y axis points up, so the second row has the smaller y.
    const Vector2 first = board(0, 0)->node()->position();
    EXPECT_GT(board(1, 0)->node()->position().x, first.x);
    EXPECT_FLOAT_EQ(board(1, 0)->node()->position().y, first.y);
    EXPECT_LT(board(0, 1)->node()->position().y, first.y);
    EXPECT_FLOAT_EQ(board(0, 1)->node()->position().x, first.x);
    Frames(1);
    // The grid has to last through the first frame after Init and be off after the second.
    EXPECT_TRUE(board.m_GridLayout->enabled());
    Frames(1);
    EXPECT_FALSE(board.m_GridLayout->enabled());

    // Reordering after the grid is off leaves every cell where it stands.
    board(0, 0)->SetSelectState("a");
    Frames(1);
    EXPECT_EQ(board(0, 0)->node()->position(), first);
}

// --- links ---

struct LinkCase {
    const char* pattern;
    int x, y;
    int right, down, left, up;  // indexes on the pattern's row count; -1 none
};

// Indexes follow the four rows of each pattern. In the crossing case the cell at 1, 1 is 5, with 6
// to the right, 9 below, 4 to the left and 1 above. In the last case the cell at 3, 0 is index 3
// and index 4 holds a letter too, but that one starts the next row, so no link may form.
TEST_F(BoardTest, LinksJoinOnlyNeighbouringLetterCells) {
    const LinkCase cases[] = {
        // letter, blocked, letter, letter: no link across the block.
        {"a#bc/####/####/####", 0, 0, -1, -1, -1, -1},
        {"a#bc/####/####/####", 2, 0, 3, -1, -1, -1},
        {"a#bc/####/####/####", 3, 0, -1, -1, 2, -1},
        // A column: down and up links, none past the border.
        {"a###/b###/c###/####", 0, 1, -1, 8, -1, 0},
        {"a###/b###/c###/####", 0, 2, -1, -1, -1, 4},
        // A crossing cell is linked four ways.
        {"#a##/bcd#/#e##/####", 1, 1, 6, 9, 4, 1},
        // The right border: no link to the next row's first cell.
        {"###a/b###/####/####", 3, 0, -1, -1, -1, -1},
    };
    for (const LinkCase& c : cases) {
        Base& board = Lay(c.pattern);
        const Block* block = board(c.x, c.y);
        EXPECT_EQ(Index(block->right), c.right) << c.pattern << " " << c.x << "," << c.y;
        EXPECT_EQ(Index(block->down), c.down) << c.pattern << " " << c.x << "," << c.y;
        EXPECT_EQ(Index(block->left), c.left) << c.pattern << " " << c.x << "," << c.y;
        EXPECT_EQ(Index(block->up), c.up) << c.pattern << " " << c.x << "," << c.y;
    }
}

// --- the first numbered cell with open work ---

struct NumberCase {
    const char* pattern;
    int expected;  // index, -1 none
    const char* why;
};

// A solved numbered cell counts only if an open cell lies somewhere along its run to the right or
// down. In "A**b" the search starts at 0 and passes the solved cells 1 and 2 before it meets the
// open cell 3, so the answer is 0. In "A*#/#B#/#c#" cell 0 has nothing open on its run, and cell 4
// wins through the open cell 7 below it.
TEST_F(BoardTest, GetNumberBlockFindsTheFirstNumberedCellWithOpenWorkRightOrDown) {
    const NumberCase cases[] = {
        {"Ab#/c##/###", 0, "a solved numbered cell whose down neighbour is open"},
        {"Ab#/###/###", 0, "a solved numbered cell whose right neighbour is open"},
        {"aB#/###/###", -1, "the only open neighbour lies left"},
        {"a##/B##/###", -1, "the only open neighbour lies up"},
        {"A*#/#B#/#c#", 4, "the first qualifying cell in index order"},
        {"A**b/####/####/####", 0, "open work further along the run, past solved cells"},
        {"A###/*###/*###/b###", 0, "open work further down the run"},
        {"A*#/*##/###", -1, "everything solved"},
    };
    for (const NumberCase& c : cases) {
        Base& board = Lay(c.pattern);
        // Numbered open cells are made by hand: the pattern solves numbered ones.
        EXPECT_EQ(Index(board.GetNumberBlock()), c.expected) << c.pattern << ": " << c.why;
    }
    Base& board = Lay("ab#/###/###");
    // Cell 1 has no neighbour to the right or below, so only its own open state can qualify it.
    // Cell 0 is open as well and comes first, but it has no number and must be passed over.
    board(1, 0)->questionNumber = 3;
    EXPECT_EQ(Index(board.GetNumberBlock()), 1) << "an open numbered cell qualifies by itself";
}

// --- drawing order ---

TEST_F(BoardTest, ReorderingPutsSolvedCellsAboveTheOthers) {
    Base& board = *Board5().Init(5);
    for (Block* block : board.blocks) block->SetQuestionState();
    board[0]->SetDoneState();
    board[2]->SetDoneState();
    board.ReorderingDoneBlock();
    // Bottom to top: the others in reverse index order, then the solved ones.
    std::vector<int> expected;
    // Cells 24 down to 3 are all open. The last three are open cell 1, then the solved cells 2 and
    // 0, so the solved ones run in reverse order too. Later children are drawn on top.
    for (int i = 24; i >= 3; --i) expected.push_back(i);
    for (int i : {1, 2, 0}) expected.push_back(i);
    std::vector<int> order;
    for (const auto& child : board.m_GridLayout->node()->children()) order.push_back(child->GetComponent<Block>()->idx);
    EXPECT_EQ(order, expected);
}

// --- the coin word ---

TEST_F(BoardTest, PlaceCoinBlockPrefersTheVerticalWordOfThePickedCell) {
    // An across word "bcd" crossed by the down word "ace" at c, and an across
    // word "fg" with no down word.
    const char* pattern = "#a###/bcd##/#e###/####f/####g";
    // Gathers the cells that the seeds led to, so that the end of the test can tell whether the
    // cases of interest came up at all.
    std::set<int> pickedCells;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        Base& board = Lay(pattern);
        std::vector<Block*> letters;
        // Columns outside, rows inside: the letters come out as 5, 1, 6, 11, 7, 19, 24. The
        // prediction holds only while PlaceCoinBlock lists them in the same order and picks with
        // the same call to Range; walking row by row here would name other cells for the same
        // seed.
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y)
                if (board(x, y)->m_State != State::None) letters.push_back(board(x, y));
        Platform::Random::Seed(seed);
        Block* picked = letters[static_cast<size_t>(Platform::Random::Range(0, static_cast<int>(letters.size())))];
        pickedCells.insert(picked->idx);
        // The prediction above used up the first draw. Seeding again gives PlaceCoinBlock that
        // same draw, and anything random put between these two lines would break the match.
        Platform::Random::Seed(seed);
        board.PlaceCoinBlock();

        std::set<int> expected;
        // Both walks go back to the start of the word. From cell 11 the way up is 6, then 1; from
        // cell 7 the way left is 6, then 5.
        Block* top = picked;
        while (top->up) top = top->up;
        Block* first = picked;
        while (first->left) first = first->left;
        // A link down from the top cell means a vertical word of at least two letters, and that
        // wins even if the cell also lies in a row. Cell 5 has no link up or down, so its row 5,
        // 6, 7 is taken.
        if (top->down) {
            for (Block* b = top; b; b = b->down) expected.insert(b->idx);
        } else {
            for (Block* b = first; b; b = b->right) expected.insert(b->idx);
        }
        std::set<int> coins;
        for (const Block* block : board.blocks) {
            if (!block->hasCoin) continue;
            coins.insert(block->idx);
            // Lay leaves these cells in the question state, where the coin background shows only
            // once the look is applied again with hasCoin set. Setting the flag alone would not
            // pass.
            EXPECT_TRUE(block->m_coin_bg->node()->activeSelf()) << "refreshed: the coin shows";
        }
        EXPECT_EQ(coins, expected) << "picked " << picked->idx;
        if (picked->idx == 6) {
            EXPECT_EQ(coins, (std::set<int>{1, 6, 11})) << "the crossing cell takes the down word";
        }
        if (picked->idx == 5) {
            EXPECT_EQ(coins, (std::set<int>{5, 6, 7})) << "an across-only cell takes its row";
        }
    }
    // Without this the two checks on cells 6 and 5 might never run and the test would still pass.
    EXPECT_TRUE(pickedCells.count(6) && pickedCells.count(5) && pickedCells.count(19)) << "the seeds cover the cases";
}

// With no letter cell there is nothing to pick from, so the call has to return without taking an
// element of an empty list.
TEST_F(BoardTest, PlaceCoinBlockOnABoardWithoutLettersPlacesNothing) {
    Base& board = Lay("###/###/###");
    board.PlaceCoinBlock();
    for (const Block* block : board.blocks) EXPECT_FALSE(block->hasCoin);
}

// --- looks of the states ---

struct LookCase {
    const char* name;
    void (*apply)(Block&);
    bool hasCoin;
    const char* shown;  // the parts shown, in field order
    const char* letter;
    Vector2 letterAt;
    int siblingIndex;  // -1: last; the cell stood at 2 and has index 7
};

// Builds one string from the parts that are switched on, in the fixed order of the array and with
// the label last. The table compares it whole, so a part that wrongly stays on fails just like one
// that is missing. activeSelf reads the node's own switch, whatever its parents are set to.
std::string Shown(const Block& block) {
    std::string out;
    const std::pair<const char*, Platform::Image*> parts[] = {
        {"box1", block.m_box1},   {"box2", block.m_box2},     {"select", block.m_select}, {"answer", block.m_answer},
        {"focus1", block.m_focus1}, {"focus2", block.m_focus2}, {"coin", block.m_coin},     {"coin_bg", block.m_coin_bg}};
    for (const auto& [name, image] : parts) {
        if (image->node()->activeSelf()) out += std::string(out.empty() ? "" : " ") + name;
    }
    if (block.m_Text->node()->activeSelf()) out += " label";
    return out;
}

// Cell 7 is put at place 2 before each row, so the last column tells three behaviours apart: None
// and Done leave it at 2, Question and Focus send it back to its index 7, and Select makes it the
// last child, 24 on this board.
TEST_F(BoardTest, EachStateShowsItsLookAndTakesItsPlaceInTheDrawingOrder) {
    const LookCase cases[] = {
        {"None", [](Block& b) { b.SetNone(); }, true, "box1", "", {0, 0}, 2},
        {"Question", [](Block& b) { b.SetQuestionState(); }, false, "box2", "", {0, 0}, 7},
        {"Question with coin", [](Block& b) { b.SetQuestionState(); }, true, "box2 coin_bg", "", {0, 0}, 7},
        {"Focus", [](Block& b) { b.SetFocusState(); }, false, "box2 focus1 focus2", "", {0, 0}, 7},
        {"Focus with coin", [](Block& b) { b.SetFocusState(); }, true, "box2 focus1 focus2 coin", "", {0, 0}, 7},
        {"Select", [](Block& b) { b.SetSelectState("Q"); }, false, "select label", "Q", {0, 15}, -1},
        {"Select with coin", [](Block& b) { b.SetSelectState("Q"); }, true, "select coin label", "Q", {0, 15}, -1},
        {"Done", [](Block& b) { b.SetDoneState(); }, false, "answer label", "k", {0, 0}, 2},
        {"Done with coin", [](Block& b) { b.SetDoneState(); }, true, "answer coin label", "k", {0, 0}, 2},
        {"RevertCoin on Done", [](Block& b) { b.SetDoneState(); b.RevertCoin(); }, true, "answer label", "k", {0, 0}, 2},
    };
    Base& board = *Board5().Init(5);
    Block& block = *board[7];
    block.answerText = "k";
    for (const LookCase& c : cases) {
        // From a cell that showed everything, somewhere else in the order.
        block.hasCoin = c.hasCoin;
        // Selecting comes before SetSiblingIndex because it moves the cell to the end itself; the
        // other way round, the start at place 2 would be lost.
        block.SetSelectState("z");
        // Red is a colour no state uses here, so finding white afterwards proves that the state
        // sets the colour itself.
        block.m_Text->SetColor(Platform::Color::Red());
        block.node()->SetSiblingIndex(2);
        c.apply(block);
        EXPECT_EQ(Shown(block), c.shown) << c.name;
        EXPECT_EQ(block.m_Text->text(), c.letter) << c.name;
        EXPECT_EQ(block.m_Text->color(), Platform::Color::White()) << c.name;
        // The place of the label matters only when it holds a letter; rows with an empty text
        // carry 0, 0 merely to fill the field.
        if (*c.letter) {
            EXPECT_EQ(block.m_Text->node()->anchoredPosition(), c.letterAt) << c.name;
        }
        const int last = static_cast<int>(block.node()->parent()->childCount()) - 1;
        EXPECT_EQ(block.node()->GetSiblingIndex(), c.siblingIndex < 0 ? last : c.siblingIndex) << c.name;
    }
}

TEST_F(BoardTest, RefreshReappliesTheStateAndKeepsAnEnteredLetter) {
    Base& board = *Board5().Init(5);
    Block& block = *board[3];
    block.answerText = "a";
    block.SetSelectState("b");
    // The flag is set after the state, so the coin can appear only through Refresh. The entered
    // "b" differs from the answer "a", which would show up if Refresh wrote the answer instead.
    block.hasCoin = true;
    block.Refresh();
    EXPECT_EQ(block.m_State, State::Select);
    EXPECT_EQ(block.m_Text->text(), "b");
    EXPECT_EQ(Shown(block), "select coin label");
    block.SetQuestionState();
    block.Refresh();
    EXPECT_EQ(Shown(block), "box2 coin_bg");
}

struct SuccessCase {
    const char* shown;
    bool select;
    bool expected;
};

// Case counts: "A" does not match the answer "a". The last row goes to Focus right after "b" was
// entered; that state shows no letter, so the cell cannot succeed.
TEST_F(BoardTest, IsSuccessComparesTheShownLetterExactly) {
    const SuccessCase cases[] = {{"a", true, true}, {"A", true, false}, {"b", true, false}, {"", false, false}};
    Block& block = *Board5().Init(5)->blocks[0];
    block.answerText = "a";
    for (const SuccessCase& c : cases) {
        if (c.select) block.SetSelectState(c.shown);
        else block.SetFocusState();
        EXPECT_EQ(block.IsSuccess(), c.expected) << "'" << c.shown << "'";
    }
    // A solved cell shows its own answer, so it succeeds whatever was entered before.
    block.SetDoneState();
    EXPECT_TRUE(block.IsSuccess());
}

// --- the bob of the focus marker ---

TEST_F(BoardTest, TheFocusMarkerRisesSevenUnitsInASecondFallsBackAndRepeats) {
    Block& block = *Board5().Init(5)->blocks[0];
    block.SetFocusState();
    // Reads the position anew at each call, so every check sees the marker where the last frame
    // left it.
    auto y = [&] { return block.m_focus2->node()->anchoredPosition().y; };
    EXPECT_FLOAT_EQ(y(), -2);
    struct Step {
        int frames;  // since the previous row
        float y;
    };
    // The marker moves evenly from -2 to 5 in 60 frames, so 30 frames give -2 + 3.5 = 1.5. The
    // next 60 bring it back down, and the last row shows the climb starting again.
    const Step steps[] = {{30, 1.5f}, {30, 5}, {30, 1.5f}, {30, -2}, {30, 1.5f}};
    for (const Step& s : steps) {
        Frames(s.frames);
        // One frame moves the marker by 7 / 60, about 0.12, so the tolerance allows for being one
        // frame early or late.
        EXPECT_NEAR(y(), s.y, 0.15f);
    }

    // Focused again half-way: one bob, started over.
    Frames(15);
    // The marker stands near 1.5 + 1.75 = 3.25 here. Starting over takes it to -2, and 30 frames
    // later to 1.5; an earlier routine still running would pull it off that value.
    block.SetFocusState();
    Frames(30);
    EXPECT_NEAR(y(), 1.5f, 0.15f);

    // Out of Focus the routine ends and the marker stays.
    block.SetQuestionState();
    // Gives the routine one frame to notice the change of state before the resting place is read.
    Frames(1);
    const float still = y();
    Frames(20);
    EXPECT_FLOAT_EQ(y(), still);
}

} // namespace
} // namespace EngineTest
