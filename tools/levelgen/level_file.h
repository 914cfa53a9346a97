// Writes one level in the game's level file format.
#pragma once

#include <string>
#include <vector>

#include "levelkit/grid.h"

namespace levelgen {

struct Level {
    std::string name;
    levelkit::Grid grid;  // letters a-z and '#'
    levelkit::Slots slots;
    std::vector<std::string> acrossClues;  // by slot, as slots.across
    std::vector<std::string> downClues;
};

// The reminder list of a level is read from its last nine lines. A grid with
// fewer than nine down words repeats its first across clue lines after the
// down list (the reader ignores what follows the down list), so those nine
// lines are always clues.
inline constexpr int kReminderLines = 9;

std::string FormatLevel(const Level& level);

} // namespace levelgen
