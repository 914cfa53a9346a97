// The word slots of a crossword grid, found the way play finds them: a slot is
// a maximal run of two or more letter cells across or down. Numbers are given
// in reading order as in printed crosswords, one number per starting cell.
#pragma once

#include <string>
#include <vector>

namespace levelkit {

struct Slot {
    bool across = true;
    int row = 0;
    int col = 0;
    int length = 0;
    int number = 0;

    int RowAt(int i) const { return across ? row : row + i; }
    int ColAt(int i) const { return across ? col + i : col; }
};

// An n x n grid, row-major; '#' is a blocked cell, anything else a letter cell.
struct Grid {
    int n = 0;
    std::string cells;

    Grid() = default;
    explicit Grid(int size, char fill = '#') : n(size), cells(static_cast<size_t>(size * size), fill) {}

    // Row-major place of (r, c) in cells and in any per-cell table of the grid.
    size_t Index(int r, int c) const {
        return static_cast<size_t>(r) * static_cast<size_t>(n) + static_cast<size_t>(c);
    }
    char& At(int r, int c) { return cells[Index(r, c)]; }
    char At(int r, int c) const { return cells[Index(r, c)]; }
    bool IsLetter(int r, int c) const { return r >= 0 && c >= 0 && r < n && c < n && At(r, c) != '#'; }
    int LetterCount() const;
    double Density() const { return n == 0 ? 0.0 : static_cast<double>(LetterCount()) / (n * n); }
};

// Across slots and down slots, each in reading order of their first cell.
struct Slots {
    std::vector<Slot> across;
    std::vector<Slot> down;
};
Slots FindSlots(const Grid& grid);

// The slot's letters, read from the grid.
std::string SlotText(const Grid& grid, const Slot& slot);

// True when the letter cells form one group through side-by-side neighbours.
bool LettersConnected(const Grid& grid);

// True when the blocked cells look the same after a half turn of the grid.
bool IsSymmetric(const Grid& grid);

// Letters crossed by both an across and a down word, over all letters (1 for
// a grid without letters).
int CheckedLetters(const Grid& grid);
double CheckedShare(const Grid& grid);

// Rows and columns with no letter at all.
int EmptyLines(const Grid& grid);

} // namespace levelkit
