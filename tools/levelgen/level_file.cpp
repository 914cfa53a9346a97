/*
 * Writes a filled level as tab-separated text: name and grid size, one line per cell in row order,
 * then the across and down clue lists, each after its count. Cell lines are built by looking up
 * the slots through each letter, and clue lines pair each slot with the clue at the same index, so
 * the clue vectors must run parallel to the slots.
 */
#include "levelgen/level_file.h"

#include <fmt/format.h>

namespace levelgen {
namespace {

struct Run {
    int row, col, length, number;
};

// The run through (r, c) in one direction; a lone letter is a run of one.
Run RunThrough(const std::vector<levelkit::Slot>& slots, int r, int c) {
    for (const auto& slot : slots) {
        for (int i = 0; i < slot.length; ++i) {
            if (slot.RowAt(i) == r && slot.ColAt(i) == c) return Run{slot.row, slot.col, slot.length, slot.number};
        }
    }
    // Number 0 marks a letter that no slot covers in this direction.
    return Run{r, c, 1, 0};
}

} // namespace

std::string FormatLevel(const Level& level) {
    const levelkit::Grid& grid = level.grid;
    std::string out = level.name + "\n" + std::to_string(grid.n) + "\n";
    // Stays 0 for cells where no slot starts.
    std::vector<int> numbers(static_cast<size_t>(grid.n * grid.n), 0);
    for (const auto* list : {&level.slots.across, &level.slots.down}) {
        for (const auto& slot : *list) numbers[grid.Index(slot.row, slot.col)] = slot.number;
    }
    for (int r = 0; r < grid.n; ++r) {
        for (int c = 0; c < grid.n; ++c) {
            if (!grid.IsLetter(r, c)) {
                // Blocks carry the same 12 fields as letters, so every cell line has one shape.
                out += "1\t0\t0\t#\t0\t0\t0\t0\t0\t0\t0\t0\n";
                continue;
            }
            const int number = numbers[grid.Index(r, c)];
            const Run across = RunThrough(level.slots.across, r, c);
            const Run down = RunThrough(level.slots.down, r, c);
            // The field order differs by direction: the number comes last for across but first for
            // down.
            out += fmt::format("0\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\n", number ? 1 : 0, number, grid.At(r, c),
                               across.row, across.col, across.length, across.number, down.number, down.row, down.col,
                               down.length);
        }
    }
    std::vector<std::string> acrossLines;
    for (size_t i = 0; i < level.slots.across.size(); ++i) {
        const auto& slot = level.slots.across[i];
        acrossLines.push_back(fmt::format("{}\t{}\t{}\n", slot.number, levelkit::SlotText(grid, slot), level.acrossClues[i]));
    }
    out += std::to_string(acrossLines.size()) + "\n";
    for (const auto& line : acrossLines) out += line;
    out += std::to_string(level.slots.down.size()) + "\n";
    for (size_t i = 0; i < level.slots.down.size(); ++i) {
        const auto& slot = level.slots.down[i];
        out += fmt::format("{}\t{}\t{}\n", slot.number, levelkit::SlotText(grid, slot), level.downClues[i]);
    }
    // Short down lists are followed by the first across lines again, up to kReminderLines in total
    // or until the across lines run out. These repeats are not included in the down count written
    // above.
    const int missing = kReminderLines - static_cast<int>(level.slots.down.size());
    for (int i = 0; i < missing && i < static_cast<int>(acrossLines.size()); ++i) out += acrossLines[static_cast<size_t>(i)];
    return out;
}

} // namespace levelgen
