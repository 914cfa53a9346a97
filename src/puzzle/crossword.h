// The parsed level: the grid of one crossword and its numbered clues.
//
// A level file is read once when a stage starts (InGame::Engine::ParseCrosswordFile)
// and the record is held by the engine for the length of the stage. Play walks
// words through the board's cell links, so the word positions stored here are
// kept for completeness, not used by play.
#pragma once

#include <string>
#include <vector>

struct Pos {
    int rowIndex = 0;
    int colIndex = 0;

    Pos() = default;
    Pos(int r, int c) : rowIndex(r), colIndex(c) {}

    friend bool operator==(const Pos&, const Pos&) = default;
};

struct CrosswordCell {
    bool isBlock = false;
    bool isNumbered = false;
    int number = 0;  // 0 unless isNumbered
    char16_t correctCharacter = 0;  // lower-cased; one UTF-16 code unit
    char16_t setCharacter = 0;  // not set by the reader
    Pos thisPos;
    Pos acrossStartPos;
    Pos acrossEndPos;
    Pos downStartPos;
    Pos downEndPos;
};

struct CrosswordClue {
    int number = 0;
    std::string clue;  // verbatim, UTF-8
};

struct Crossword {
    std::string name;
    int size = 0;
    std::vector<std::vector<CrosswordCell>> cells;  // cells[row][col]
    std::vector<CrosswordClue> acrossClues;  // file order
    std::vector<CrosswordClue> downClues;  // file order
    bool showIncorrect = false;
    float timer = 0;
    bool completed = false;
};
