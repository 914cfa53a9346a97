/*
 * Runs a stage of play: it loads and checks a crossword, writes it into the board's cells, keeps
 * one word current and judges that word once its cells are all filled. Play goes through
 * InitStage, which ends by selecting a first word; Input then fills cells, and a word judged right
 * is remembered until Next picks another or ends the stage. Select, Input, Next and Revert share
 * the current cell and the current word. The screen and the HUD are registered from outside: a
 * stage cannot start without the screen, while a missing HUD only costs its effects.
 */
#include "puzzle/engine.h"

#include <fmt/format.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <set>

#include "data/extension_method.h"
#include "data/wl_user.h"
#include "platform/logger.h"
#include "platform/node.h"
#include "platform/resources.h"

namespace InGame {
namespace {

// Kept outside the engine object, so a registered screen can precede the first Instance() and
// survives Reset.
EngineScreen*& Screen() {
    static EngineScreen* screen = nullptr;
    return screen;
}

EngineHud*& Hud() {
    static EngineHud* hud = nullptr;
    return hud;
}

bool Contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

bool IsDone(const Block* block) { return block->m_State == Block::State::Done; }

// Cells in reading order that follow one another along a row or a column.
bool OneRun(const std::vector<Block*>& cells) {
    // Both directions are tried at once: cells 3, 4 and 6 of a row fail at the gap after 4. An
    // empty list or a single cell has no pair to break and counts as a run.
    bool across = true, down = true;
    for (size_t i = 0; i + 1 < cells.size(); ++i) {
        across = across && cells[i]->right == cells[i + 1];
        down = down && cells[i]->down == cells[i + 1];
    }
    return across || down;
}

// A grid letter is one UTF-16 unit; the board keeps it as UTF-8 text.
std::string LetterText(char16_t letter) {
    std::string text;
    icu::UnicodeString(static_cast<UChar>(letter)).toUTF8String(text);
    return text;
}

void ShowResult(bool isSuccess) {
    if (EngineScreen* screen = Screen()) screen->ShowResultFX(isSuccess);
}

// The number of letter choices offered for a grid size; sizes without a case of their own get 14.
int MaxAnswerCount(int size) {
    if (size == 5) return 10;
    if (size == 7) return 12;
    return 14;
}

} // namespace

Engine* Engine::singleton = nullptr;

// Made on first use and kept for the life of the process (never destroyed at
// exit, so no static of another unit can outlive it).
Engine& Engine::Instance() {
    if (!singleton) singleton = new Engine();
    return *singleton;
}

// The next Instance() makes a fresh engine. References obtained before this call must not be used
// after it; the registered screen and HUD stay.
void Engine::Reset() {
    delete singleton;
    singleton = nullptr;
}

void Engine::SetScreen(EngineScreen* screen) { Screen() = screen; }
void Engine::SetHud(EngineHud* hud) { Hud() = hud; }

// --- starting a stage ---

bool Engine::PlayGame(const std::string& fn, int size, int today_stage, bool isMissionComplete, int missionTimeSec,
                      int missionReward, bool placeCoin, CALLBACK_BOOLEAN onGameEnd) {
    return Instance().Play(fn, size, today_stage, isMissionComplete, missionTimeSec, missionReward, placeCoin,
                           std::move(onGameEnd));
}

// Returns false when the stage could not start, and onGameEnd is then never called.
bool Engine::Play(const std::string& fn, int size, int today_stage, bool isMissionComplete, int missionTimeSec,
                  int missionReward, bool placeCoin, CALLBACK_BOOLEAN onGameEnd) {
    _today_stage = today_stage;
    _size = size;
    EBASE_CNT board = EBASE_CNT::BASE_5X5;
    // The size argument picks only the board. Whether the grid fits is judged in InitStage from
    // the size given in the level file.
    switch (size) {
    case 5: board = EBASE_CNT::BASE_5X5; break;
    case 7: board = EBASE_CNT::BASE_7X7; break;
    case 9: board = EBASE_CNT::BASE_9X9; break;
    case 10:
    case 11: board = EBASE_CNT::BASE_10X10; break;
    default: Debug::LogErrorf("CRITIAL_ERROR: no board for grid size {}, the 5-row board is used", size); break;
    }
    EngineScreen* screen = Screen();
    if (!screen) {
        Debug::LogErrorf("[Engine] CRITICAL_ERROR no in-game screen to play {} on", fn);
        return false;
    }
    // Static rather than a member, so the count goes on across Reset and no two stages share a
    // serial.
    static int stagesStarted = 0;
    const int stage = _stageSerial = ++stagesStarted;
    // The mission counts as met until its timer runs out; without a timer it stays so.
    _isMissionComplete = true;
    if (isMissionComplete) {
        screen->HideMissionTimer();
    } else {
        // The callback may fire in a later stage or after Reset. It therefore captures the serial
        // instead of this, and acts only if that stage is still the one being played.
        screen->StartTimer(
            [stage] {
                if (singleton && singleton->_stageSerial == stage) singleton->_isMissionComplete = false;
            },
            missionTimeSec);
        if (EngineHud* hud = Hud()) hud->ShowMissionFx(missionReward, missionTimeSec, false);
    }
    _callbackGameEnd = std::move(onGameEnd);
    if (!InitStage(fn, board, today_stage)) {
        // A stage that never started must not count as played.
        _callbackGameEnd = nullptr;
        screen->HideMissionTimer();
        return false;
    }
    // Comes after InitStage because the coin word is chosen among cells that must already be
    // filled and linked.
    if (placeCoin) crossWordBase->PlaceCoinBlock();
    return true;
}

// Play has checked that a screen is registered; this function relies on it.
bool Engine::InitStage(const std::string& fileName, EBASE_CNT size, int today_stage) {
    crossWordBase = Screen()->SetStage(size, fileName, today_stage);
    // These point at cells of the earlier board and must be dropped before anything reads them.
    currentBlock = nullptr;
    currentQuestionBlocks.clear();
    _solvedQuestionBlocks.clear();
    if (!crossWordBase) {
        Debug::LogErrorf("[Engine] CRITICAL_ERROR the in-game screen has no board {} for {}", static_cast<int>(size),
                         fileName);
        return false;
    }

    // Stays empty only when the file was loaded, parsed and found playable on this board.
    std::string fault;
    std::optional<Crossword> parsed;
    if (auto text = Platform::Resources::LoadText(fileName)) {
        parsed = ParseCrosswordFile(*text, &fault);
        if (parsed) fault = CheckCrossword(*parsed, crossWordBase->rowCnt());
    } else {
        fault = "the level file cannot be loaded";
    }
    if (fault.empty()) {
        // The held crossword is replaced only by one that passed the check, which keeps it usable
        // as the fallback below.
        activeCrossword = std::move(parsed);
    } else {
        Debug::LogError(fmt::format("fileName {}: {}", fileName, fault));
        if (!activeCrossword) return false;
        // The crossword held before goes on, if it fits this board.
        const std::string heldFault = CheckCrossword(*activeCrossword, crossWordBase->rowCnt());
        if (!heldFault.empty()) {
            Debug::LogErrorf("[Engine] CRITICAL_ERROR the crossword held before cannot be played here: {}", heldFault);
            return false;
        }
    }

    // Select needs the cells' links and numbers as well as the clue maps, so it has to come last.
    CreateGridCells();
    CreateClueList();
    Select(crossWordBase->GetNumberBlock());
    return true;
}

// Returns the first fault found as text, or an empty string. It guarantees what selecting relies
// on: each letter lies in a word of at least two cells, and each word's first cell has a number
// with a clue in that direction.
std::string Engine::CheckCrossword(const Crossword& crossword, int boardRows) {
    const int n = crossword.size;
    if (n > boardRows) return fmt::format("the grid has {} rows, the board {}", n, boardRows);
    for (const auto* list : {&crossword.acrossClues, &crossword.downClues}) {
        std::set<int> seen;
        for (const CrosswordClue& clue : *list) {
            // CreateClueList keeps the first clue of a number and would silently lose the second.
            if (!seen.insert(clue.number).second) {
                return fmt::format("{} clue {} is given twice", list == &crossword.acrossClues ? "across" : "down",
                                   clue.number);
            }
        }
    }
    // Positions outside the grid count as blocked, so a word ends at the edge just as it does at a
    // blocked cell.
    auto letter = [&](int r, int c) { return r >= 0 && c >= 0 && r < n && c < n && !crossword.cells[r][c].isBlock; };
    auto hasClue = [](const std::vector<CrosswordClue>& list, int number) {
        return std::any_of(list.begin(), list.end(), [number](const CrosswordClue& c) { return c.number == number; });
    };
    // Play begins at a numbered cell, so a grid without one has nowhere to start.
    const bool numbered = std::any_of(crossword.cells.begin(), crossword.cells.end(), [](const auto& row) {
        return std::any_of(row.begin(), row.end(), [](const CrosswordCell& c) { return !c.isBlock && c.isNumbered; });
    });
    if (!numbered) return "no cell is numbered";
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const CrosswordCell& cell = crossword.cells[r][c];
            if (cell.isBlock) continue;
            const bool across = letter(r, c - 1) || letter(r, c + 1);
            const bool down = letter(r - 1, c) || letter(r + 1, c);
            if (!across && !down) return fmt::format("the letter at ({}, {}) lies in no word", r, c);
            // A word starts where no letter stands before the cell and one follows. In a row of
            // blocked, A, B, the A starts an across word; B does not, having a letter on its left.
            const bool startsAcross = !letter(r, c - 1) && letter(r, c + 1);
            const bool startsDown = !letter(r - 1, c) && letter(r + 1, c);
            for (const auto& [starts, list, name] :
                 {std::tuple{startsAcross, &crossword.acrossClues, "across"},
                  std::tuple{startsDown, &crossword.downClues, "down"}}) {
                // A cell that starts a word in both directions needs its one number in both clue
                // lists. A numbered cell that starts no word is let through.
                if (starts && (!cell.isNumbered || !hasClue(*list, cell.number))) {
                    return fmt::format("the {} word at ({}, {}) has no {} clue{}", name, r, c, name,
                                       cell.isNumbered ? fmt::format(" {}", cell.number) : std::string(" number"));
                }
            }
        }
    }
    return {};
}

void Engine::CreateGridCells() {
    // Cells the crossword does not reach keep nothing of an earlier stage.
    for (Block* block : crossWordBase->blocks) {
        block->answerText.clear();
        block->questionNumber = 0;
    }
    const Crossword& crossword = *activeCrossword;
    for (const auto& row : crossword.cells) {
        for (const CrosswordCell& cell : row) {
            // The board takes the column first, while positions are stored row first.
            Block* block = (*crossWordBase)(cell.thisPos.colIndex, cell.thisPos.rowIndex);
            if (!block) {
                Debug::LogErrorf("[Engine] CRITICAL_ERROR the board has no cell ({}, {})", cell.thisPos.rowIndex,
                                 cell.thisPos.colIndex);
                continue;
            }
            if (cell.isBlock) {
                block->SetNone();
                block->answerText.clear();
            } else {
                block->SetQuestionState();
                block->answerText = LetterText(cell.correctCharacter);
                block->questionNumber = cell.isNumbered ? cell.number : 0;
                block->ShowNumber(block->questionNumber);
            }
        }
    }
    // Done after the whole grid is written, since links join neighbouring letter cells and would
    // miss those not yet filled.
    crossWordBase->LinkBlocks();
}

void Engine::CreateClueList() {
    acrossClues.clear();
    downClues.clear();
    for (const CrosswordClue& clue : activeCrossword->acrossClues) acrossClues.emplace(clue.number, clue.clue);
    for (const CrosswordClue& clue : activeCrossword->downClues) downClues.emplace(clue.number, clue.clue);
}

// --- selecting a word ---

void Engine::ChangeQuestion(Block* selectedBlock) { Instance().Select(selectedBlock); }

// Makes a word through the given cell current. It tries the direction opposite to the last
// selection first, so choosing a crossing cell twice switches between its two words.
void Engine::Select(Block* selectedBlock) {
    if (!selectedBlock) {
        Debug::LogError("[Engine] CRITICAL_ERROR no cell to select a word through");
        return;
    }
    // Walking the links back to the first cell lets any cell of a word select the whole of it.
    Block* top = selectedBlock;
    while (top->up) top = top->up;
    Block* left = selectedBlock;
    while (left->left) left = left->left;

    bool across = !rowToggle;
    std::vector<Block*> candidate;
    bool accepted = false;
    // After an across word the down word is tried first; if it has a single cell or is already
    // solved, the second attempt takes the across one.
    for (int attempt = 0; attempt < 2 && !accepted; ++attempt) {
        if (attempt == 1) across = !across;
        candidate.clear();
        for (Block* b = across ? left : top; b; b = across ? b->right : b->down) candidate.push_back(b);
        accepted = candidate.size() > 1 && !std::all_of(candidate.begin(), candidate.end(), IsDone);
    }
    // Nothing has been changed up to here, so after a refusal the earlier word stays current.
    if (!accepted) {
        Debug::LogErrorf("[Engine] CRITICAL_ERROR no open word through cell {}", selectedBlock->idx);
        return;
    }

    // Entries of an unfinished word are given up here. This must precede the new focus below,
    // because the old and new words may share a cell.
    for (Block* block : currentQuestionBlocks) {
        if (!IsDone(block)) block->SetQuestionState();
    }
    rowToggle = across;
    _prvSeedBlock = candidate.front();
    currentQuestionBlocks = std::move(candidate);

    // Dereferenced without an end test: an accepted word has at least one cell that is not done.
    currentBlock = *std::find_if_not(currentQuestionBlocks.begin(), currentQuestionBlocks.end(), IsDone);
    for (Block* block : currentQuestionBlocks) {
        if (!IsDone(block)) block->SetFocusState();
    }

    const std::string clue = ClueOf(*_prvSeedBlock, rowToggle);
    // Picking the same word again leaves the letter choices where they are; calling SetBottomInfo
    // each time would shuffle them anew.
    if (clue != _prvQuestion) {
        if (EngineScreen* screen = Screen()) screen->SetBottomInfo(clue, GetAnswerStringList(MaxAnswerCount(_size)));
    }
    _prvQuestion = clue;
}

// The seed has to be the word's first cell, since that is the one whose number the clue is filed
// under. A missing clue is logged and gives an empty text.
std::string Engine::ClueOf(const Block& seed, bool across) const {
    const auto& clues = across ? acrossClues : downClues;
    const auto it = clues.find(seed.questionNumber);
    if (it == clues.end()) {
        Debug::LogErrorf("[Engine] CRITICAL_ERROR no {} clue {}", across ? "across" : "down", seed.questionNumber);
        return {};
    }
    return it->second;
}

// Builds the letter choices: each different letter of the current word, with other letters of the
// board as fillers, up to maxCnt entries. If the board has too few letters, the rest of the
// entries stay empty.
std::vector<std::string> Engine::GetAnswerStringList(int maxCnt) const {
    std::vector<std::string> letters;
    auto add = [&](const std::string& text) {
        if (!text.empty() && !Contains(letters, text)) letters.push_back(text);
    };
    for (const Block* block : currentQuestionBlocks) add(block->answerText);
    if (crossWordBase) {
        for (int i = 0; i < crossWordBase->m_Count && (*crossWordBase)[i]; ++i) add((*crossWordBase)[i]->answerText);
    }
    // The word's letters were collected along with the board's and are removed again, which leaves
    // only letters the word does not contain.
    for (const Block* block : currentQuestionBlocks) std::erase(letters, block->answerText);

    std::vector<std::string> fillers = std::move(letters);
    VornUtil::ExtensionMethod::ShuffleStringList(fillers);
    std::vector<std::string> result(static_cast<size_t>(std::max(maxCnt, 0)));
    for (size_t i = 0; i < result.size() && i < fillers.size(); ++i) result[i] = fillers[i];
    int placed = 0;
    for (const Block* block : currentQuestionBlocks) {
        if (placed >= maxCnt) break;
        // Word letters overwrite fillers from the back. With maxCnt 10, enough fillers and the
        // word "apple", a, p, l and e land in entries 9, 8, 7 and 6; the second p is found already
        // placed.
        if (!Contains(result, block->answerText)) result[static_cast<size_t>(maxCnt - 1 - placed++)] = block->answerText;
    }
    // Without this second shuffle the word's letters would all sit at the end.
    VornUtil::ExtensionMethod::ShuffleStringList(result);
    return result;
}

// --- entering letters ---

void Engine::InputAnswer(const std::string& answer) { Instance().Input(answer); }

// Puts a letter into the current cell, then either judges the word, if that filled it, or moves on
// to the next cell.
void Engine::Input(const std::string& answer) {
    // A solved cell is never entered again: presses during the right-result
    // effect would otherwise judge the solved word a second time.
    if (!currentBlock || IsDone(currentBlock)) return;
    currentBlock->SetSelectState(answer);
    // Cells solved through a crossing word count as filled, so a word may be complete after fewer
    // letters than it has cells.
    const auto filled = std::count_if(currentQuestionBlocks.begin(), currentQuestionBlocks.end(), [](const Block* b) {
        return b->m_State == Block::State::Select || b->m_State == Block::State::Done;
    });
    if (static_cast<size_t>(filled) == currentQuestionBlocks.size()) {
        const bool right = std::all_of(currentQuestionBlocks.begin(), currentQuestionBlocks.end(),
                                       [](const Block* b) { return b->IsSuccess(); });
        if (!right) {
            // The entries and the current cell are left as they are, so a letter can be entered
            // over or taken back with Revert.
            ShowResult(false);
            return;
        }
        // Paid when the word has a coin cell and every cell from the first
        // coin cell to its end carries one.
        bool coin = false;
        bool settled = false;
        for (Block* block : currentQuestionBlocks) {
            // Stands before the settled test so that each cell is marked done, even after the coin
            // question is decided.
            block->SetDoneState();
            if (settled) continue;
            if (!coin) {
                coin = block->hasCoin;
            } else if (!block->hasCoin) {
                // settled keeps a later coin cell from starting the count again: with coins on
                // cells 1 and 3 of four, cell 2 decides against paying for good.
                coin = false;
                settled = true;
            }
        }
        // Tells Next which word was judged; it is compared there with the word current by then.
        _solvedQuestionBlocks = currentQuestionBlocks;
        if (coin) {
            PayCoinWord(currentQuestionBlocks);
        } else {
            // A coin word whose last open cell a crossing word filled is never
            // current again; it pays now, when no earlier word took a coin out
            // of it. A word along the coin word is judged by the rule above.
            const auto coins = crossWordBase->CoinBlocks();
            // A word runs across when its first cell links right to its second. Comparing that for
            // both words needs two cells in each, hence the size tests.
            const bool crossing = currentQuestionBlocks.size() >= 2 && coins.size() >= 2 &&
                                  (currentQuestionBlocks[0]->right == currentQuestionBlocks[1]) != (coins[0]->right == coins[1]);
            if (crossing && std::all_of(coins.begin(), coins.end(), IsDone) && OneRun(coins)) PayCoinWord(coins);
        }
        crossWordBase->ReorderingDoneBlock();
        ShowResult(true);
        return;
    }
    for (size_t k = 0; k + 1 < currentQuestionBlocks.size(); ++k) {
        if (currentQuestionBlocks[k] != currentBlock) continue;
        // Skips solved cells: with cell 1 current and cell 2 solved, cell 3 is next. The bound
        // keeps the index inside the word.
        size_t next = k + 1;
        while (IsDone(currentQuestionBlocks[next]) && next + 1 < currentQuestionBlocks.size()) ++next;
        currentBlock = currentQuestionBlocks[next];
        break;
    }
}

// The bonus is the number of cells in the word, and it is paid even when no HUD is there to show
// it.
void Engine::PayCoinWord(const std::vector<Block*>& word) {
    EngineHud* hud = Hud();
    if (hud) hud->Show(1);
    std::vector<Platform::Vector2> positions;
    for (Block* block : word) {
        positions.push_back(block->node()->position());
        block->RevertCoin();
    }
    if (hud) hud->ShowCoinGetFx(positions);
    // The word's own length and slot, whatever the player selects meanwhile.
    const int today = _today_stage;
    const int blockCnt = static_cast<int>(word.size());
    // Captures plain numbers only, so the delayed call needs neither the engine nor the board to
    // be there still.
    DelayCall([today, blockCnt] { WLUser::Increase_IngameBonus(today, blockCnt); }, 0.5f);
}

// --- the next word ---

void Engine::SetNextQuestion() { Instance().Next(); }

void Engine::Next() {
    // Only a word judged right since the last step is moved on from: a second
    // call (two result effects running) finds nothing to do.
    if (_solvedQuestionBlocks.empty() || !crossWordBase) return;
    const std::vector<Block*> solved = std::move(_solvedQuestionBlocks);
    // A moved-from vector is not guaranteed to be empty, and the guard above depends on its
    // emptiness.
    _solvedQuestionBlocks.clear();
    if (currentQuestionBlocks != solved) {
        // The player chose another word during the effect; it stays current.
        crossWordBase->ReorderingDoneBlock();
        return;
    }
    if (currentBlock) currentBlock->SetDoneState();
    crossWordBase->ReorderingDoneBlock();
    currentBlock = nullptr;

    // Accepts a null neighbour, as the links end at blocked cells and at the edge.
    auto isOpen = [](const Block* b) { return b && b->m_State == Block::State::Question; };
    Block* seed = nullptr;
    // Looks for the next word close to the solved one: beside each of its numbered cells, right
    // and down before up and left. A neighbour found this way goes to Select, which then works out
    // the word.
    for (Block* block : currentQuestionBlocks) {
        if (block->questionNumber == 0) continue;
        if (isOpen(block)) {
            seed = block;
        } else if (IsDone(block)) {
            for (Block* neighbour : {block->right, block->down, block->up, block->left}) {
                if (isOpen(neighbour)) {
                    seed = neighbour;
                    break;
                }
            }
        }
        if (seed) break;
    }
    // Nothing open nearby, so the whole board is searched; if that finds no cell either, the stage
    // is over.
    if (!seed) seed = crossWordBase->GetNumberBlock();
    if (seed) {
        Select(seed);
        return;
    }
    // The end callback runs once per stage, even if the effect calls again.
    CALLBACK_BOOLEAN onGameEnd = std::move(_callbackGameEnd);
    // Cleared before the call, so a callback that starts a new stage can store its own without
    // losing it here.
    _callbackGameEnd = nullptr;
    if (onGameEnd) onGameEnd(_isMissionComplete);
}

// --- taking entries back ---

bool Engine::IsAvailableRevertBlock(Block*& revertBlock) const {
    revertBlock = nullptr;
    if (!currentBlock) return false;
    if (currentBlock->m_State == Block::State::Select) {
        revertBlock = currentBlock;
        return true;
    }
    for (auto it = currentQuestionBlocks.rbegin(); it != currentQuestionBlocks.rend(); ++it) {
        if ((*it)->m_State == Block::State::Select) {
            revertBlock = *it;
            return true;
        }
    }
    return false;
}

bool Engine::IsAvailableRevert() {
    Block* block = nullptr;
    return Instance().IsAvailableRevertBlock(block);
}

void Engine::Revert() {
    Engine& engine = Instance();
    Block* block = nullptr;
    if (!engine.IsAvailableRevertBlock(block)) return;
    engine.currentBlock = block;
    // The cell loses its entry and is current again, so repeated calls walk back through the word
    // one entry at a time.
    block->SetFocusState();
}

Block* Engine::GetCurrentBlock() { return Instance().currentBlock; }

// Gives the letter that belongs in the current cell, not the one entered; empty when no cell is
// current.
std::string Engine::GetCurrentBlockText() {
    const Block* block = Instance().currentBlock;
    return block ? block->answerText : std::string();
}

} // namespace InGame
