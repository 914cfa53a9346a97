// The play engine of one stage.
//
// Loads the level, writes it into the board, chooses the word slot the player
// works on and the letters offered for it, takes the entered letters, judges
// a full word, pays the coin word, moves on to the next word, and tells the
// caller of PlayGame when the grid is finished and whether the timed mission
// was met. It draws nothing: the in-game screen and the HUD do, through the
// interfaces of engine_screen.h.
//
// One engine for the whole run (Engine::singleton, made on first use); the
// static operations act on it. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/routine.h"
#include "puzzle/board.h"
#include "puzzle/crossword.h"
#include "puzzle/engine_screen.h"

namespace InGame {

// One word slot of the stage on the board, with its clue.
struct WordSlot {
    int number = 0;
    bool across = true;
    std::string clue;
    std::vector<Block*> blocks;  // in reading order
    bool solved() const;
};

class Engine : public Platform::RoutineOwner {
public:
    using CALLBACK_BOOLEAN = std::function<void(bool result)>;

    static Engine* singleton;
    static Engine& Instance();
    // Forgets the engine; the next use makes a fresh one, as at start-up (tests).
    static void Reset();

    // The screens the engine drives; none until they register.
    static void SetScreen(EngineScreen* screen);
    static void SetHud(EngineHud* hud);

    // Starts a stage. False when nothing could be laid out (no screen, or a
    // level that cannot be read and no earlier crossword that fits): then the
    // end callback is never called.
    static bool PlayGame(const std::string& fn, int size, int today_stage, bool isMissionComplete, int missionTimeSec,
                         int missionReward, bool placeCoin, CALLBACK_BOOLEAN onGameEnd);
    // Makes a word through selectedBlock current, the orientation alternating.
    static void ChangeQuestion(Block* selectedBlock);
    // Enters a letter into the current cell; a full word is judged.
    static void InputAnswer(const std::string& answer);
    // Closes the current cell and moves to the next word, or ends the stage.
    static void SetNextQuestion();
    static bool IsAvailableRevert();
    bool IsAvailableRevertBlock(Block*& revertBlock) const;
    // Takes back the last entry of the current word.
    static void Revert();
    // The letters of the answer buttons for the current word, maxCnt of them.
    std::vector<std::string> GetAnswerStringList(int maxCnt) const;
    static Block* GetCurrentBlock();
    static std::string GetCurrentBlockText();

    // Reads a whole level file. On failure returns nothing and, when error is
    // given, says why as "line L, field F: ..." (lines and fields from 1; field
    // is left out when the whole line is at fault).
    static std::optional<Crossword> ParseCrosswordFile(const std::string& contents, std::string* error = nullptr);
    // What makes a parsed level unplayable on a board of boardRows rows; empty
    // when it is fine.
    static std::string CheckCrossword(const Crossword& crossword, int boardRows);

    // --- keyboard play (engine_navigation.cpp) ---
    // Every word slot of the stage: the across ones by number, then the down ones.
    static std::vector<WordSlot> WordSlots();
    // The slot that is current in WordSlots(), or -1.
    static int CurrentSlotIndex(const std::vector<WordSlot>& slots);
    // Makes the word through seed current, across when it has an open one that way.
    static void SelectWord(Block* seed, bool across);
    // The arrow keys: the open cell next to the current cell in that direction
    // (past the current word's own cells, over blocked cells) selects its word
    // along the arrow's axis. False when there is none that way.
    static bool MoveSelection(int dx, int dy);
    // The other word through the current cell, as a second tap on it gives.
    static void SwitchDirection();
    // The next (step 1) or previous (-1) unsolved word after the current one, wrapping.
    static bool SelectNextUnsolvedWord(int step);

    // Read access for the screens and tests.
    static Base* CrossWordBase() { return Instance().crossWordBase; }
    static const std::vector<Block*>& CurrentQuestionBlocks() { return Instance().currentQuestionBlocks; }
    static bool RowToggle() { return Instance().rowToggle; }
    static bool IsMissionComplete() { return Instance()._isMissionComplete; }
    static const std::optional<Crossword>& ActiveCrossword() { return Instance().activeCrossword; }

private:
    bool Play(const std::string& fn, int size, int today_stage, bool isMissionComplete, int missionTimeSec,
              int missionReward, bool placeCoin, CALLBACK_BOOLEAN onGameEnd);
    bool InitStage(const std::string& fileName, EBASE_CNT size, int today_stage);
    void CreateGridCells();
    void CreateClueList();
    void Select(Block* selectedBlock);
    void Input(const std::string& answer);
    void Next();
    void PayCoinWord(const std::vector<Block*>& word);
    std::string ClueOf(const Block& seed, bool across) const;

    CALLBACK_BOOLEAN _callbackGameEnd;
    Base* crossWordBase = nullptr;
    int _size = 0;
    bool _isMissionComplete = true;
    int _today_stage = 0;
    std::optional<Crossword> activeCrossword;
    std::vector<Block*> currentQuestionBlocks;
    Block* currentBlock = nullptr;
    bool rowToggle = false;
    Block* _prvSeedBlock = nullptr;
    std::string _prvQuestion;
    std::map<int, std::string> acrossClues;
    std::map<int, std::string> downClues;

    // The word judged right and not yet moved on from (SetNextQuestion).
    std::vector<Block*> _solvedQuestionBlocks;
    // Which stage since start this is, so a count-down left over from an
    // earlier stage cannot fail the mission of this one.
    int _stageSerial = 0;
};

} // namespace InGame
