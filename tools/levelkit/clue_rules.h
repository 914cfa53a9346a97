// What makes a clue fair to print, shared by the generator (which picks clues)
// and the checker (which judges the shipped files by the same rules).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "levelkit/stems.h"

namespace levelkit {

class SensitiveWords;

// A sanity bound only: whether a clue fits the clue panel is measured with
// the game's own text layout.
inline constexpr size_t kMaxClueLength = 60;

// Answers a level may share with any other level of its series, so no grid
// reads like one the player solved before.
inline constexpr size_t kMaxSharedAnswers = 3;

class Blocklist {
public:
    // One word a line; '#' starts a comment. Nothing when the file cannot be read.
    static std::optional<Blocklist> Load(const std::string& path);
    void Add(std::string word) { words_.insert(std::move(word)); }
    bool Contains(std::string_view word) const { return words_.count(std::string(word)) != 0; }
    size_t Size() const { return words_.size(); }

private:
    std::unordered_set<std::string> words_;
};

// The lists a clue and an answer are judged against; sensitive, baseForms and
// words may be missing (then those rules are not applied).
struct ClueRules {
    const Blocklist& blocklist;
    const SensitiveWords* sensitive = nullptr;
    const BaseForms* baseForms = nullptr;
    // The words a compound's parts are looked up in (a clue word hiding the
    // answer beside another word).
    const std::unordered_set<std::string>* words = nullptr;
};

// The lower-cased runs of letters a-z in a text.
std::vector<std::string> ClueWords(std::string_view text);

// Why the word may not be an answer (blocked, or a sensitive topic), or nothing.
std::optional<std::string> AnswerFault(std::string_view answer, const ClueRules& rules);

// Why the clue may not stand for the answer, or nothing when it is fair.
std::optional<std::string> ClueFault(std::string_view clue, std::string_view answer, const ClueRules& rules);

} // namespace levelkit
