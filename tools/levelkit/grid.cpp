/*
 * Finds the words of a grid and measures its shape: connection, symmetry, crossed letters and
 * empty lines. Every function works on the Grid passed in and keeps no state. Most lean on
 * IsLetter, which answers false outside the grid, so neighbours can be asked for at the edges
 * without a bounds check.
 */
#include "levelkit/grid.h"

namespace levelkit {

int Grid::LetterCount() const {
    int count = 0;
    for (char c : cells) count += c != '#';
    return count;
}

Slots FindSlots(const Grid& grid) {
    Slots slots;
    int number = 0;
    for (int r = 0; r < grid.n; ++r) {
        for (int c = 0; c < grid.n; ++c) {
            if (!grid.IsLetter(r, c)) continue;
            // A slot starts where the cell before is no letter and the cell after is one. In a row
            // "AB#C", A starts a slot of length 2, while C has no letter beside it and starts none
            // across.
            const bool startsAcross = !grid.IsLetter(r, c - 1) && grid.IsLetter(r, c + 1);
            const bool startsDown = !grid.IsLetter(r - 1, c) && grid.IsLetter(r + 1, c);
            if (!startsAcross && !startsDown) continue;
            // Counted once per cell, before either slot is stored, so an across and a down slot
            // from the same cell share their number.
            ++number;
            if (startsAcross) {
                int length = 0;
                while (grid.IsLetter(r, c + length)) ++length;
                slots.across.push_back(Slot{true, r, c, length, number});
            }
            if (startsDown) {
                int length = 0;
                while (grid.IsLetter(r + length, c)) ++length;
                slots.down.push_back(Slot{false, r, c, length, number});
            }
        }
    }
    return slots;
}

std::string SlotText(const Grid& grid, const Slot& slot) {
    std::string text;
    for (int i = 0; i < slot.length; ++i) text.push_back(grid.At(slot.RowAt(i), slot.ColAt(i)));
    return text;
}

bool LettersConnected(const Grid& grid) {
    const int total = grid.LetterCount();
    if (total == 0) return true;
    std::vector<char> seen(grid.cells.size(), 0);
    std::vector<int> stack;
    // Takes the first letter cell as the start; the stack test ends the loop once it is found.
    for (int i = 0; i < grid.n * grid.n && stack.empty(); ++i) {
        if (grid.cells[static_cast<size_t>(i)] != '#') {
            stack.push_back(i);
            seen[static_cast<size_t>(i)] = 1;
        }
    }
    int reached = 0;
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        ++reached;
        const int r = i / grid.n, c = i % grid.n;
        const int next[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
        for (const auto& rc : next) {
            if (!grid.IsLetter(rc[0], rc[1])) continue;
            const int j = rc[0] * grid.n + rc[1];
            if (seen[static_cast<size_t>(j)]) continue;
            // Marked when pushed, not when popped; otherwise a cell with two reached neighbours
            // could be pushed twice and counted twice in reached.
            seen[static_cast<size_t>(j)] = 1;
            stack.push_back(j);
        }
    }
    return reached == total;
}

bool IsSymmetric(const Grid& grid) {
    const size_t last = grid.cells.size();
    for (size_t i = 0; i < last; ++i) {
        // A half turn sends index i to last - 1 - i: in a 5 x 5 grid, cell 1 (row 0, column 1)
        // pairs with cell 23 (row 4, column 3).
        if ((grid.cells[i] == '#') != (grid.cells[last - 1 - i] == '#')) return false;
    }
    return true;
}

int CheckedLetters(const Grid& grid) {
    int checked = 0;
    for (int r = 0; r < grid.n; ++r) {
        for (int c = 0; c < grid.n; ++c) {
            // One letter neighbour on either side is enough, as it makes a run of two or more.
            const bool across = grid.IsLetter(r, c - 1) || grid.IsLetter(r, c + 1);
            const bool down = grid.IsLetter(r - 1, c) || grid.IsLetter(r + 1, c);
            checked += grid.IsLetter(r, c) && across && down;
        }
    }
    return checked;
}

double CheckedShare(const Grid& grid) {
    const int letters = grid.LetterCount();
    return letters == 0 ? 1.0 : static_cast<double>(CheckedLetters(grid)) / letters;
}

int EmptyLines(const Grid& grid) {
    int empty = 0;
    for (int line = 0; line < grid.n; ++line) {
        bool row = false, col = false;
        for (int i = 0; i < grid.n; ++i) {
            row = row || grid.IsLetter(line, i);
            col = col || grid.IsLetter(i, line);
        }
        // Index line stands for one row and one column at once, so a pass adds up to 2 and a blank
        // 5 x 5 grid gives 10.
        empty += !row + !col;
    }
    return empty;
}

} // namespace levelkit
