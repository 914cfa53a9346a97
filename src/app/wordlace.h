// The game's application class.
//
// Only the reminder clue reader is here so far; start-up, lifecycle and the
// game's service flows join this class as they are built.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace App {

class Wordlace {
public:
    // Up to nine reminder texts "Q." + clue + "?" from the tail of the level
    // file "text/level/" + fn, last clue first; nothing when there is no such file.
    static std::optional<std::vector<std::string>> GetLastQuestion(const std::string& fn);
};

} // namespace App
