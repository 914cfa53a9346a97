// The play engine of one stage.
//
// Only the level reader lives here so far; the rest of the engine (stage set-up,
// word selection, input, judging) joins this class as it is built.
#pragma once

#include <optional>
#include <string>

#include "puzzle/crossword.h"

namespace InGame {

class Engine {
public:
    // Reads a whole level file. On failure returns nothing and, when error is
    // given, says why as "line L, field F: ..." (lines and fields from 1; field
    // is left out when the whole line is at fault).
    static std::optional<Crossword> ParseCrosswordFile(const std::string& contents, std::string* error = nullptr);
};

} // namespace InGame
