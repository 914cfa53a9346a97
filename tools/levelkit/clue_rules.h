// What makes a clue fair to print, shared by the generator (which picks clues)
// and the checker (which judges the shipped files by the same rules).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace levelkit {

// The clue bar holds one line of about this many characters.
inline constexpr size_t kMaxClueLength = 80;

// Inflected form -> base forms (from the dictionary's exception lists).
using BaseForms = std::unordered_map<std::string, std::vector<std::string>>;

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

// The lower-cased runs of letters a-z in a text.
std::vector<std::string> ClueWords(std::string_view text);

// True when a word of a clue gives the answer away: the same word, one is the
// other with a prefix or suffix added, or they share a long stem.
bool SharesStem(std::string_view answer, std::string_view word, const BaseForms* baseForms = nullptr);

// True for a gloss that marks its sense as a slur, vulgar or otherwise offensive.
bool HasOffensiveMarker(std::string_view text);

// Why the clue may not stand for the answer, or nothing when it is fair.
std::optional<std::string> ClueFault(std::string_view clue, std::string_view answer, const Blocklist& blocklist,
                                     const BaseForms* baseForms = nullptr);

} // namespace levelkit
