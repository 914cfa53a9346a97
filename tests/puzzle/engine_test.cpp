// The play engine over small levels (tests/fixtures/engine): starting a
// stage, selecting words, entering and judging letters, the coin word, the
// mission flag, the next word and the end of the stage, and bad levels.
//
// The level "cross":        "skip":         "twins" (both clues "Same clue"):
//      s t a r #            a b c # #       a b c # #
//      o # y e #            # d # # #       # d # # #
//      f l a g s            # e # # #       # e # # #
//      a # # a #
//      # # # l #
// across 1 star, 4 ye, 5 flags; down 1 sofa, 2 aya, 3 regal.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/capture.h"
#include "platform/input.h"
#include "platform/text.h"
#include "puzzle/engine_fixture.h"

namespace EngineTest {
namespace {

using InGame::EBASE_CNT;

// Drives the engine through its static calls and compares what it leaves behind: cell states, the
// current word, the recorded screen and HUD calls, the end callbacks and the log. No result effect
// runs here, so the tests call SetNextQuestion or Revert themselves at the point where the effect
// would. Tests that loop over a table share one engine and one set of recorders, so they reset the
// engine and clear the records they count before each case. Positions are compared as row and
// column pairs.
struct RowCol {
    int row, col;
    bool operator==(const RowCol&) const = default;
};

// Cells are numbered row by row, so on a 5-row board idx 7 is (1, 2). A null block gives (-1, -1),
// which matches no cell, so a comparison fails instead of crashing. A board must already be laid
// out, because its row count is read first.
RowCol Where(const Block* block) {
    const int rows = Engine::CrossWordBase()->rowCnt();
    return block ? RowCol{block->idx / rows, block->idx % rows} : RowCol{-1, -1};
}

// Lets the test framework print a readable position when a comparison of two RowCol values fails.
std::ostream& operator<<(std::ostream& out, const RowCol& at) { return out << "(" << at.row << ", " << at.col << ")"; }

class EngineTestBase : public EngineFixture {
protected:
    // Passes one char per press, so it suits single-byte letters only. The press that fills the
    // word's last open cell also triggers the judging.
    static void Enter(const std::string& letters) {
        for (char c : letters) Engine::InputAnswer(std::string(1, c));
    }
    // A single tap, whose result depends on the present orientation. SelectWord taps up to twice
    // to reach a given one.
    static void Tap(int row, int col) { Engine::ChangeQuestion(Cell(row, col)); }
    // Reads the text objects on the board rather than the cell states, so it shows what is
    // visible, including a wrong letter not yet taken back. A cell whose text object is inactive
    // gives a dot.
    static std::string Shown(int row) {
        std::string out;
        for (int col = 0; col < Engine::CrossWordBase()->rowCnt(); ++col) {
            const Block* block = Cell(row, col);
            out += block->m_Text->node()->activeSelf() ? block->m_Text->text() : ".";
        }
        return out;
    }
};

// --- starting a stage ---

TEST_F(EngineTestBase, AStageStartsOnTheFirstNumberedWordAcross) {
    ASSERT_TRUE(Play("cross"));
    ASSERT_EQ(screen_->stages.size(), 1u);
    EXPECT_EQ(screen_->stages[0].board, EBASE_CNT::BASE_5X5);
    EXPECT_EQ(screen_->stages[0].fn, "cross");
    EXPECT_EQ(Word(), "star");
    EXPECT_TRUE(Engine::RowToggle());
    EXPECT_EQ(Where(Engine::GetCurrentBlock()), (RowCol{0, 0}));
    EXPECT_EQ(Engine::GetCurrentBlockText(), "s");
    // The four cells of star have the focus, the other letter cells are open questions, and the
    // dots are blocked cells.
    EXPECT_EQ(States(), "FFFF./q.qq./qqqqq/q..q./...q.");
    ASSERT_EQ(screen_->bottomInfos.size(), 1u);
    EXPECT_EQ(screen_->bottomInfos[0].question, "Across star");
    EXPECT_EQ(Cell(0, 3)->questionNumber, 3);
    // (1, 0) lies inside sofa and starts no word, so it has no number, whereas (0, 3) starts
    // regal.
    EXPECT_EQ(Cell(1, 0)->questionNumber, 0);
    EXPECT_EQ(Cell(1, 1)->answerText, "");
    EXPECT_EQ(Cell(0, 0)->down, Cell(1, 0));
    // The cell below (0, 1) is blocked, so the link is null, while (0, 0) links to the next letter
    // of sofa.
    EXPECT_EQ(Cell(0, 1)->down, nullptr);
    EXPECT_TRUE(ends_.empty());
    EXPECT_EQ(LinesContaining("CRITICAL_ERROR"), 0u);
}

// --- the board and the answer letters per grid size ---

struct SizeCase {
    const char* file;
    int size;
    EBASE_CNT board;
    // The rows of the board that is really used, which differ from size where the size has no
    // board of its own: 11 gives 10 and 6 gives 5.
    int rows;
    // The buttons are the word's distinct letters plus fillers plus empties. For aba_many at size
    // 7 that is 2 + 9 + 1 = 12; for aba_few at size 5 it is 2 + 5 + 3 = 10.
    size_t buttons;
    size_t fillers;
    size_t empties;
};

TEST_F(EngineTestBase, TheGridSizeChoosesTheBoardAndTheNumberOfAnswerLetters) {
    // "aba_many": the first word aba, nine other letters c..k on the board;
    // "aba_few": aba and five others.
    const SizeCase cases[] = {
        {"aba_many", 5, EBASE_CNT::BASE_5X5, 5, 10, 8, 0},   {"aba_many", 7, EBASE_CNT::BASE_7X7, 7, 12, 9, 1},
        {"aba_many", 9, EBASE_CNT::BASE_9X9, 9, 14, 9, 3},   {"aba_many", 10, EBASE_CNT::BASE_10X10, 10, 14, 9, 3},
        {"aba_many", 11, EBASE_CNT::BASE_10X10, 10, 14, 9, 3},
        // Any other size plays on the 5-row board and, not being 5 or 7, offers 14.
        {"aba_many", 6, EBASE_CNT::BASE_5X5, 5, 14, 9, 3},
        {"aba_few", 5, EBASE_CNT::BASE_5X5, 5, 10, 5, 3},
    };
    const std::set<std::string> others{"c", "d", "e", "f", "g", "h", "i", "j", "k"};
    for (const SizeCase& c : cases) {
        const std::string name = fmt::format("{} at size {}", c.file, c.size);
        Engine::Reset();  // a clue shown before would keep its buttons
        // The checks below read entry 0 and absolute counts, so earlier cases must be cleared. The
        // stages are left to grow, which is why their last entry is read.
        screen_->bottomInfos.clear();
        log_->lines.clear();
        ASSERT_TRUE(Play(c.file, c.size)) << name;
        EXPECT_EQ(screen_->stages.back().board, c.board) << name;
        EXPECT_EQ(Engine::CrossWordBase()->rowCnt(), c.rows) << name;
        // Size 6 is logged when it falls back to the 5-row board; size 11 takes the 10-row board
        // without such a line.
        EXPECT_EQ(LinesContaining("CRITIAL_ERROR"), c.size == 6 ? 1u : 0u) << name;
        ASSERT_EQ(screen_->bottomInfos.size(), 1u) << name;
        const std::vector<std::string>& list = screen_->bottomInfos[0].answerList;
        EXPECT_EQ(list.size(), c.buttons) << name;
        // The letter a occurs twice in aba but gets one button, as pressing a button does not use
        // it up.
        EXPECT_EQ(std::count(list.begin(), list.end(), "a"), 1) << name;
        EXPECT_EQ(std::count(list.begin(), list.end(), "b"), 1) << name;
        EXPECT_EQ(static_cast<size_t>(std::count(list.begin(), list.end(), "")), c.empties) << name;
        std::set<std::string> fillers;
        for (const std::string& letter : list) {
            if (letter.empty() || letter == "a" || letter == "b") continue;
            EXPECT_TRUE(others.count(letter)) << name << ": " << letter;
            // insert reports false for a letter already in the set, which exposes a filler offered
            // twice.
            EXPECT_TRUE(fillers.insert(letter).second) << name << ": " << letter << " twice";
        }
        EXPECT_EQ(fillers.size(), c.fillers) << name;
    }
}

TEST_F(EngineTestBase, AnswerLettersIncludeTheSolvedLettersOfTheWordAndLandInRandomPlaces) {
    ASSERT_TRUE(Play("skip"));
    SelectWord(0, 1, false);
    SolveAndMoveOn();  // bde, then abc with its b solved
    ASSERT_EQ(Word(), "abc");
    const std::vector<std::string> list = Engine::Instance().GetAnswerStringList(10);
    for (const char* letter : {"a", "b", "c"}) EXPECT_EQ(std::count(list.begin(), list.end(), letter), 1) << letter;
    // Outside abc the board holds only d and e, so three word letters and two fillers leave 5 of
    // the 10 places empty.
    EXPECT_EQ(std::count(list.begin(), list.end(), "d") + std::count(list.begin(), list.end(), "e"), 2);
    EXPECT_EQ(std::count(list.begin(), list.end(), ""), 5);

    // The word's letters are not always at the end.
    std::set<size_t> placesOfA;
    // The random source is seeded in SetUp, so these 40 draws repeat from run to run and the
    // spread below cannot fail by chance.
    for (int draw = 0; draw < 40; ++draw) {
        const auto again = Engine::Instance().GetAnswerStringList(10);
        placesOfA.insert(static_cast<size_t>(std::find(again.begin(), again.end(), "a") - again.begin()));
    }
    EXPECT_GT(placesOfA.size(), 3u);
}

// --- selecting a word ---

struct SelectCase {
    const char* name;
    // Runs after the stage has started on star, so the actions begin with an across word current.
    std::function<void()> actions;
    const char* word;
    bool across;
    RowCol current;
    // Counts the clues shown since the start, with star's own as the first. Re-selecting a word
    // whose clue is already shown adds none.
    size_t bottomInfos;
    const char* firstRows;  // States() of rows 0 and 1
    size_t errors;
};

// A tap first tries the other orientation. At (0, 0) that turns star into sofa, and a second tap
// turns it back, which makes three clues. (2, 1) has no down word, so the tap settles on flags.
// Re-selecting also drops unjudged letters: after s and t, a tap on (0, 1) returns to star with
// the current cell back at (0, 0). A tap that finds nothing to select leaves the entries alone and
// logs one error.
TEST_F(EngineTestBase, TappingAlternatesAcrossAndDownAndFallsBackToTheOtherOrientation) {
    const SelectCase cases[] = {
        {"a cell whose down word is open selects it", [] { Tap(0, 0); }, "sofa", false, {0, 0}, 2, "Fqqq./F.qq.", 0},
        {"the same cell again returns across", [] { Tap(0, 0); Tap(0, 0); }, "star", true, {0, 0}, 3, "FFFF./q.qq.", 0},
        {"unjudged entries are discarded", [] { Enter("s"); Tap(0, 0); }, "sofa", false, {0, 0}, 2, "Fqqq./F.qq.", 0},
        {"a single-cell crossing re-selects the word, clue kept", [] { Enter("st"); Tap(0, 1); }, "star", true, {0, 0},
         1, "FFFF./q.qq.", 0},
        {"a cell in no down word falls back across", [] { Tap(2, 1); }, "flags", true, {2, 0}, 2, "qqqq./q.qq.", 0},
        {"a blocked cell changes nothing", [] { Enter("s"); Tap(1, 1); }, "star", true, {0, 1}, 1, "SFFF./q.qq.", 1},
        {"a cell with both words solved changes nothing",
         [] {
             // Solving sofa also solves the first cell of flags, so the current cell there is (2,
             // 1) and not (2, 0).
             SolveAndMoveOn();  // star, then sofa
             SolveAndMoveOn();  // sofa, then flags
             Tap(0, 0);
         },
         "flags", true, {2, 1}, 3, "DDDD./D.qq.", 1},
    };
    for (const SelectCase& c : cases) {
        Engine::Reset();
        screen_->bottomInfos.clear();
        log_->lines.clear();
        ASSERT_TRUE(Play("cross")) << c.name;
        c.actions();
        EXPECT_EQ(Word(), c.word) << c.name;
        EXPECT_EQ(Engine::RowToggle(), c.across) << c.name;
        EXPECT_EQ(Where(Engine::GetCurrentBlock()), c.current) << c.name;
        EXPECT_EQ(screen_->bottomInfos.size(), c.bottomInfos) << c.name;
        // Two rows of five characters and the slash between them make 11.
        EXPECT_EQ(States().substr(0, 11), c.firstRows) << c.name;
        EXPECT_EQ(LinesContaining("[Engine] CRITICAL_ERROR"), c.errors) << c.name;
    }
}

class OnScreenEngineTest : public EngineTestBase {
protected:
    // Read by SetUp when it creates the screen, so the four boards go under the scene root, where
    // they can be tapped and drawn.
    bool OnScreen() const override { return true; }
};

TEST_F(OnScreenEngineTest, ATapOnACellReachesTheEngineThroughTheCellsButton) {
    ASSERT_TRUE(Play("cross"));
    Frames(1);
    const Platform::Vector2 at = Cell(0, 0)->node()->WorldRect().center();
    Platform::Input::QueuePointer(Platform::PointerPhase::Down, 0, at);
    // Down and up at the same place make one press. Should the engine receive it twice, the word
    // would be star again, so sofa shows it arrived once.
    Platform::Input::QueuePointer(Platform::PointerPhase::Up, 0, at);
    Frames(1);
    EXPECT_EQ(Word(), "sofa");
}

// --- entering letters ---

TEST_F(EngineTestBase, EnteringALetterSkipsCellsSolvedByACrossingWord) {
    ASSERT_TRUE(Play("skip"));
    SelectWord(0, 1, false);
    ASSERT_EQ(Word(), "bde");
    SolveAndMoveOn();
    ASSERT_EQ(Word(), "abc");
    ASSERT_EQ(Where(Engine::GetCurrentBlock()), (RowCol{0, 0}));
    Enter("a");
    // (0, 1) was solved as the first letter of bde, so the step from a goes past it to c.
    EXPECT_EQ(Where(Engine::GetCurrentBlock()), (RowCol{0, 2}));
    // States(3) limits both rows and columns to three, so only the part of the board that holds
    // the letters is compared.
    EXPECT_EQ(States(3), "SDF/.D./.D.");
}

TEST_F(EngineTestBase, AWrongLastLetterIsTheOnlyOneTakenBack) {
    ASSERT_TRUE(Play("cross"));
    Enter("stax");
    EXPECT_EQ(screen_->results, std::vector<bool>{false});
    EXPECT_EQ(Shown(0), "stax.");
    // The fourth letter completes the word and gets it judged, yet all four cells stay in the
    // entered state and x stays visible until Revert.
    EXPECT_EQ(States().substr(0, 5), "SSSS.");
    EXPECT_EQ(Where(Engine::GetCurrentBlock()), (RowCol{0, 3}));
    EXPECT_TRUE(Engine::IsAvailableRevert());

    Engine::Revert();  // what the wrong-result effect does a second later
    EXPECT_EQ(Shown(0), "sta..");
    EXPECT_EQ(States().substr(0, 5), "SSSF.");
    EXPECT_EQ(Where(Engine::GetCurrentBlock()), (RowCol{0, 3}));

    // The three letters kept from before still count, so one right letter completes the word and
    // gets it judged a second time.
    Enter("r");
    EXPECT_EQ(screen_->results, (std::vector<bool>{false, true}));
    EXPECT_EQ(States().substr(0, 5), "DDDD.");
}

TEST_F(EngineTestBase, UndoTakesEntriesBackOneAtATimeLastFirst) {
    ASSERT_TRUE(Play("cross"));
    Enter("st");
    ASSERT_EQ(Where(Engine::GetCurrentBlock()), (RowCol{0, 2}));
    // Filled by the call below with the cell that an undo would clear: the last one entered, which
    // lies one before the current cell.
    Block* revert = nullptr;
    ASSERT_TRUE(Engine::Instance().IsAvailableRevertBlock(revert));
    EXPECT_EQ(Where(revert), (RowCol{0, 1}));
    Engine::Revert();
    EXPECT_EQ(States().substr(0, 5), "SFFF.");
    EXPECT_EQ(Where(Engine::GetCurrentBlock()), (RowCol{0, 1}));
    Engine::Revert();
    EXPECT_EQ(States().substr(0, 5), "FFFF.");
    EXPECT_FALSE(Engine::IsAvailableRevert());
    // With nothing left to take back, a further undo must leave the current cell at the start of
    // the word.
    Engine::Revert();
    EXPECT_EQ(Where(Engine::GetCurrentBlock()), (RowCol{0, 0}));
}

// --- the coin word ---

struct CoinCase {
    const char* name;
    // The cell only has to lie on the word. The flag picks the orientation, since two words can
    // share that cell.
    std::vector<std::pair<RowCol, bool>> words;  // solved in order: a cell and across
    std::vector<size_t> paid;                    // lengths of the paying words
    std::set<int> coinsLeft;                     // columns of row 2 that keep their coin
};

// Row 2 is filled with coins. sofa meets it at its third letter and a cell without a coin follows,
// so nothing is paid and the coin stays. aya ends on the row, so its single coin pays the word's
// length, 3, and goes. flags then meets a gap at column 2 and pays nothing, though four coins
// remain.
TEST_F(EngineTestBase, TheCoinIsPaidWhenEveryCellFromTheFirstCoinCellToTheEndCarriesOne) {
    const RowCol sofa{0, 0}, aya{0, 2}, regal{0, 3}, flags{2, 0};
    const CoinCase cases[] = {
        {"a down word crossing in its middle pays nothing", {{sofa, false}}, {}, {0, 1, 2, 3, 4}},
        {"another crossing before the end pays nothing", {{regal, false}}, {}, {0, 1, 2, 3, 4}},
        {"a down word ending on a coin pays its own length", {{aya, false}}, {3}, {0, 1, 3, 4}},
        {"the coin word with all its coins pays its length", {{flags, true}}, {5}, {}},
        {"after an unpaid crossing the coin word still pays", {{sofa, false}, {flags, true}}, {5}, {}},
        {"a coin taken in its middle leaves the coin word unpaid", {{aya, false}, {flags, true}}, {3}, {0, 1, 3, 4}},
    };
    for (const CoinCase& c : cases) {
        Engine::Reset();
        hud_.coinFlights.clear();
        hud_.shows.clear();
        WLUser::SetCash(0);
        // The flag lives in the profile store, which an engine reset is not relied on to clear.
        // Day 2 is slot 3, one more than the day.
        WLUser::SetBonusCoin(3, false);
        ASSERT_TRUE(Play("cross", 5, true, 0, 2)) << c.name;
        for (int col = 0; col < 5; ++col) {
            // The coins are set by hand, with random placing left off, so that their cells are
            // known.
            Cell(2, col)->hasCoin = true;
            Cell(2, col)->Refresh();
        }
        for (const auto& [at, across] : c.words) {
            SelectWord(at.row, at.col, across);
            EnterCorrectLetters();
            Engine::SetNextQuestion();
        }
        std::vector<size_t> flights;
        for (const auto& flight : hud_.coinFlights) flights.push_back(flight.size());
        EXPECT_EQ(flights, c.paid) << c.name;
        // A payment comes with one HUD call showing it for 1.0, so the list is as long as the list
        // of paying words.
        EXPECT_EQ(hud_.shows, std::vector<float>(c.paid.size(), 1.0f)) << c.name;
        std::set<int> left;
        for (int col = 0; col < 5; ++col) {
            if (Cell(2, col)->hasCoin) left.insert(col);
        }
        EXPECT_EQ(left, c.coinsLeft) << c.name;
        // Lets the delayed payment arrive before the cash is read, and keeps it from running into
        // the next case.
        Frames(31);
        size_t cash = 0;
        for (size_t n : c.paid) cash += n;
        EXPECT_EQ(WLUser::Cash(), static_cast<int>(cash)) << c.name;
        EXPECT_EQ(WLUser::BonusCoin(3), !c.paid.empty()) << c.name;
    }
}

TEST_F(EngineTestBase, TheCoinsArriveHalfASecondLaterForTheCompletedWordEvenAfterATapElsewhere) {
    ASSERT_TRUE(Play("cross", 5, true, 0, 4));
    for (int col = 0; col < 5; ++col) Cell(2, col)->hasCoin = true;
    SelectWord(2, 0, true);
    EnterCorrectLetters();
    ASSERT_EQ(hud_.coinFlights.size(), 1u);
    EXPECT_EQ(hud_.coinFlights[0].size(), 5u);
    // Positions are listed in word order, so entry 1 is the second cell of flags.
    EXPECT_EQ(hud_.coinFlights[0][1], Cell(2, 1)->node()->position());
    // The coins leave the cells as soon as the word is judged right, while the cash follows later.
    for (int col = 0; col < 5; ++col) EXPECT_FALSE(Cell(2, col)->hasCoin);

    // The player picks the three-letter word aya before the payment.
    Tap(1, 2);
    // aya has three letters and flags five, so a payment worked out from the current word on
    // arrival would show up as 3 instead of 5.
    ASSERT_EQ(Word(), "aya");
    // 25 frames fall short of the half second; the 10 more below go past it.
    Frames(25);
    EXPECT_EQ(WLUser::Cash(), 0);
    EXPECT_FALSE(WLUser::BonusCoin(5));
    Frames(10);
    EXPECT_EQ(WLUser::Cash(), 5);
    EXPECT_TRUE(WLUser::BonusCoin(5));

    // The right-result effect a second later leaves the player's choice alone.
    Engine::SetNextQuestion();
    EXPECT_EQ(Word(), "aya");
    EXPECT_EQ(Where(Engine::GetCurrentBlock()), (RowCol{0, 2}));
    EXPECT_EQ(Cell(0, 2)->m_State, State::Focus);
}

TEST_F(EngineTestBase, PlacingTheCoinWordAtTheStartMarksOneWholeWord) {
    ASSERT_TRUE(Play("cross", 5, true, 0, 0, true));
    std::vector<RowCol> coins;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col)
            if (Cell(row, col)->hasCoin) coins.push_back({row, col});
    // Two coins are needed to tell the direction, and the comparison below reads the first two
    // entries.
    ASSERT_GE(coins.size(), 2u);
    const bool across = coins[0].row == coins[1].row;
    for (size_t i = 1; i < coins.size(); ++i) {
        EXPECT_EQ(across ? coins[i].row : coins[i].col, across ? coins[0].row : coins[0].col);
        // The scan runs row by row, so the coins come in reading order. The one at index i must
        // lie i cells after the first, which rules out gaps as well as cells off the line.
        EXPECT_EQ(across ? coins[i].col : coins[i].row, (across ? coins[0].col : coins[0].row) + static_cast<int>(i));
    }
}

// --- the mission ---

struct MissionCase {
    const char* name;
    bool isMissionComplete;
    // The number of words already solved when the time runs out. 0 fires before the first letter;
    // 2 fires after the last word is judged but before SetNextQuestion ends the stage.
    int timeOutAfterWords;  // -1: never
    bool expected;
};

TEST_F(EngineTestBase, TheMissionIsMetUnlessTheCountDownRanOutDuringTheStage) {
    const MissionCase cases[] = {
        {"already won: no count-down", true, -1, true},
        {"finished in time", false, -1, true},
        {"ran out at the start", false, 0, false},
        {"ran out between the last word and the end", false, 2, false},
    };
    for (const MissionCase& c : cases) {
        Engine::Reset();
        ends_.clear();
        screen_->timerLimits.clear();
        screen_->hideTimerCount = 0;
        // Cleared so that a case cannot fire a count-down left over from the one before it.
        screen_->timerCallback = nullptr;
        hud_.missions.clear();
        ASSERT_TRUE(Play("skip", 5, c.isMissionComplete, 90)) << c.name;
        // A mission already won puts the timer away and starts none. Otherwise the limit goes to
        // the timer and the mission is announced on the HUD.
        EXPECT_EQ(screen_->hideTimerCount, c.isMissionComplete ? 1 : 0) << c.name;
        EXPECT_EQ(screen_->timerLimits, c.isMissionComplete ? std::vector<int>{} : std::vector<int>{90}) << c.name;
        ASSERT_EQ(hud_.missions.size(), c.isMissionComplete ? 0u : 1u) << c.name;
        if (!c.isMissionComplete) {
            EXPECT_EQ(hud_.missions[0].reward, 50);
            EXPECT_EQ(hud_.missions[0].min, 90);
            EXPECT_FALSE(hud_.missions[0].isComplete);
        }
        for (int word = 0; word < 2; ++word) {
            if (word == c.timeOutAfterWords) screen_->timerCallback();
            EnterCorrectLetters();
            if (word + 1 == c.timeOutAfterWords) screen_->timerCallback();
            Engine::SetNextQuestion();
        }
        // Compares the whole list, so a second end callback would fail this as well as a wrong
        // flag.
        EXPECT_EQ(ends_, std::vector<bool>{c.expected}) << c.name;
    }
}

TEST_F(EngineTestBase, ACountDownLeftFromAnEarlierStageCannotFailTheMission) {
    ASSERT_TRUE(Play("skip", 5, false, 30));
    // Keeps the callback of the first stage, to be fired while the second is running. The second
    // stage has its mission already won, so it must still end with true.
    const std::function<void()> earlier = screen_->timerCallback;
    ASSERT_TRUE(Play("skip", 5, true));
    earlier();
    SolveAndMoveOn();
    SolveAndMoveOn();
    EXPECT_EQ(ends_, std::vector<bool>{true});
}

// --- the next word and the end ---

TEST_F(EngineTestBase, TheNextWordCrossesOrTouchesANumberedCellOfTheWordJustSolved) {
    ASSERT_TRUE(Play("cross"));
    // star -> sofa (below its first cell) -> flags (right of sofa's 5) ->
    // aya (first open numbered cell) -> ye (right of aya's 4) -> regal,
    // whose first three cells are solved by then.
    const char* order[] = {"star", "sofa", "flags", "aya", "ye", "regal"};
    for (const char* word : order) {
        // Stops at the first word out of order, because each choice depends on the word solved
        // before it and later mismatches would say nothing new.
        ASSERT_EQ(Word(), word);
        SolveAndMoveOn();
    }
    EXPECT_EQ(ends_, std::vector<bool>{true});
    EXPECT_EQ(States(), "DDDD./D.DD./DDDDD/D..D./...D.");
    EXPECT_EQ(LinesContaining("CRITICAL_ERROR"), 0u);
}

TEST_F(EngineTestBase, TheEndCallbackRunsOnceAndPressesDuringTheResultEffectAreIgnored) {
    ASSERT_TRUE(Play("skip"));
    SolveAndMoveOn();
    // The last word is judged here, but the stage is still open until SetNextQuestion, which is
    // the gap the stray press falls into.
    EnterCorrectLetters();
    ASSERT_EQ(screen_->results, (std::vector<bool>{true, true}));
    // A press during the right-result effect must not judge the word again.
    Enter("q");
    EXPECT_EQ(screen_->results.size(), 2u);
    EXPECT_EQ(Shown(1), ".d...");
    Engine::SetNextQuestion();
    // The second call comes after the stage has ended and must not run the end callback again.
    Engine::SetNextQuestion();
    EXPECT_EQ(ends_, std::vector<bool>{true});
    EXPECT_EQ(States(3), "DDD/.D./.D.");
    EXPECT_EQ(Engine::GetCurrentBlock(), nullptr);
}

TEST_F(EngineTestBase, IdenticalClueTextsKeepTheButtonsWithinAndAcrossStages) {
    ASSERT_TRUE(Play("twins"));
    ASSERT_EQ(screen_->bottomInfos.size(), 1u);
    EXPECT_EQ(screen_->bottomInfos[0].question, "Same clue");
    // The clue is sent to the screen only when its text differs from the one last shown, so bde
    // adds no entry.
    SolveAndMoveOn();
    EXPECT_EQ(Word(), "bde");
    EXPECT_EQ(screen_->bottomInfos.size(), 1u);
    SolveAndMoveOn();
    ASSERT_EQ(ends_.size(), 1u);

    // Started without a reset, so the clue shown last is still remembered and its equal text again
    // sends nothing. The different clue of skip below is sent.
    ASSERT_TRUE(Play("twins_next"));
    EXPECT_EQ(Word(), "xyz");
    EXPECT_EQ(screen_->bottomInfos.size(), 1u);
    ASSERT_TRUE(Play("skip"));
    ASSERT_EQ(screen_->bottomInfos.size(), 2u);
    EXPECT_EQ(screen_->bottomInfos[1].question, "Across abc");
}

// --- levels that cannot be played ---

struct BadLevelCase {
    const char* file;
    // The part of the log line after the file name. It is matched in full, so a level rejected for
    // another reason does not pass.
    const char* fault;
};

TEST_F(EngineTestBase, ALevelThatCannotBeReadOnTheFirstStageLaysNothingOutAndReportsFailure) {
    const BadLevelCase cases[] = {
        {"missing", "the level file cannot be loaded"},
        {"bad_truncated", "line 2: grid size 5 needs 25 cell lines, the file has fewer"},
        {"bad_no_clue", "the down word at (0, 1) has no down clue 2"},
        {"bad_number_twice", "across clue 1 is given twice"},
        {"bad_no_number", "no cell is numbered"},
        {"bad_too_big", "the grid has 6 rows, the board 5"},
        {"bad_isolated", "the letter at (4, 3) lies in no word"},
    };
    for (const BadLevelCase& c : cases) {
        // Drops any crossword held from before. With one held, an unreadable level can fall back
        // to it and the start may succeed.
        Engine::Reset();
        log_->lines.clear();
        screen_->bottomInfos.clear();
        screen_->hideTimerCount = 0;
        EXPECT_FALSE(Play(c.file, 5, false, 60)) << c.file;
        EXPECT_EQ(LinesContaining(fmt::format("fileName {}: {}", c.file, c.fault)), 1u)
            << c.file << ": " << (log_->lines.empty() ? "" : log_->lines[0].message);
        EXPECT_EQ(log_->Count(Platform::LogType::Error), 1u) << c.file;
        // The board itself is set up before the level is refused, so its cells can be read, and
        // all of them are still blank.
        EXPECT_EQ(States(), "...../...../...../...../.....") << c.file;
        EXPECT_TRUE(screen_->bottomInfos.empty()) << c.file;
        EXPECT_EQ(screen_->hideTimerCount, 1) << c.file << ": the count-down is put away";
        // Neither call may judge a letter or end a stage when no level was laid out.
        Engine::InputAnswer("a");
        Engine::SetNextQuestion();
        EXPECT_TRUE(ends_.empty()) << c.file;
    }
}

TEST_F(EngineTestBase, ALaterUnreadableLevelKeepsTheCrosswordHeldBefore) {
    ASSERT_TRUE(Play("skip"));
    SolveAndMoveOn();
    // The start succeeds although the file is refused, because skip is still held and is laid out
    // afresh.
    ASSERT_TRUE(Play("bad_number_twice"));
    EXPECT_EQ(LinesContaining("fileName bad_number_twice: across clue 1 is given twice"), 1u);
    EXPECT_EQ(Word(), "abc");
    // bde was solved before, yet its cells are open again: the stage restarts from its first word.
    EXPECT_EQ(States(3), "FFF/.q./.q.");
    SolveAndMoveOn();
    SolveAndMoveOn();
    EXPECT_EQ(ends_, std::vector<bool>{true});

    // Held crossword too large for the new board: nothing can be laid out.
    ASSERT_TRUE(Play("text/level/season1_7x7_1", 7));
    // The held crossword has 7 rows and the new board 5, so falling back to it fails too.
    EXPECT_FALSE(Play("missing", 5));
    EXPECT_EQ(LinesContaining("the crossword held before cannot be played here"), 1u);
}

TEST_F(EngineTestBase, WithoutAnInGameScreenNothingStarts) {
    // Only the engine's pointer is cleared. The recording screen still exists, so its empty list
    // of stages can be checked below.
    Engine::SetScreen(nullptr);
    EXPECT_FALSE(Play("skip"));
    EXPECT_EQ(LinesContaining("[Engine] CRITICAL_ERROR no in-game screen"), 1u);
    EXPECT_TRUE(screen_->stages.empty());
}

// --- what the player sees ---

TEST_F(OnScreenEngineTest, TheBoardDrawsEachStateInItsOwnColour) {
    ASSERT_TRUE(Play("cross"));
    SolveAndMoveOn();  // star solved; sofa current
    Enter("o");        // (0, 0) is solved, so the o goes to (1, 0)
    Frames(2);
    struct Probe {
        RowCol at;
        uint8_t r, g, b;  // the face colour of the cell's picture
        const char* what;
    };
    // The set-up leaves one cell in each of the five states: star is solved, o was entered at (1,
    // 0), the rest of sofa is current, (2, 1) belongs to the open word flags, and (1, 1) is
    // blocked.
    const Probe probes[] = {
        {{0, 1}, 0x27, 0x80, 0x40, "solved"},  {{1, 0}, 0xc2, 0x54, 0x0f, "entered"},
        {{2, 0}, 0xff, 0xe0, 0x8a, "current word"}, {{2, 1}, 0xff, 0xf7, 0xea, "open"},
        {{1, 1}, 0x7d, 0x56, 0x40, "blocked"},
    };
    for (const Probe& p : probes) {
        const auto image = Platform::Capture::WorldRect(Cell(p.at.row, p.at.col)->node()->WorldRect());
        ASSERT_TRUE(image) << p.what;
        // Left of the letter, in the upper half of the face.
        const uint8_t* pixel = image->At(image->width / 5, image->height * 2 / 5);
        // A channel may be off by 12 out of 255. The current and open colours share their red
        // value, but their blue values, 138 and 234, are 96 apart, so the margin cannot confuse
        // them.
        EXPECT_NEAR(pixel[0], p.r, 12) << p.what;
        EXPECT_NEAR(pixel[1], p.g, 12) << p.what;
        EXPECT_NEAR(pixel[2], p.b, 12) << p.what;
    }
    // The picture of the whole board is written only when the variable names a directory; a failed
    // capture or write then fails the test.
    if (const char* dir = std::getenv("WORDLACE_TEST_SHOTS")) {
        const auto board = Platform::Capture::WorldRect(Engine::CrossWordBase()->node()->WorldRect());
        ASSERT_TRUE(board && Platform::WritePng(*board, std::string(dir) + "/board_cross.png"));
    }
}

} // namespace
} // namespace EngineTest
