// Plain word lists (one word a line, as the spelling dictionaries ship them):
// the familiar words the season's answers come from.
#pragma once

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace levelkit {

// The lower-case a-z words of every file (Latin-1 or UTF-8; other lines are
// skipped); nothing when a file cannot be read.
std::optional<std::unordered_set<std::string>> LoadWordLists(const std::vector<std::string>& paths);

// The familiar list: the common words of both spellings, sizes 10 and 20.
std::vector<std::string> FamiliarListFiles(const std::string& scowlDir);
// The larger list a few extra answers may come from: sizes up to 35.
std::vector<std::string> ExtraListFiles(const std::string& scowlDir);

} // namespace levelkit
