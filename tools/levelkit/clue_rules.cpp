#include "levelkit/clue_rules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>

namespace levelkit {
namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

size_t CommonPrefix(std::string_view a, std::string_view b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

bool RelatedForms(std::string_view answer, std::string_view word) {
    if (answer == word) return true;
    const size_t shorter = std::min(answer.size(), word.size());
    const size_t prefix = CommonPrefix(answer, word);
    if (shorter >= 3 && prefix == shorter) return true;  // run / running, bath / bathe
    if (shorter >= 3 && answer.substr(answer.size() - shorter) == word.substr(word.size() - shorter)) return true;  // bid / underbid
    if (prefix >= 3 && prefix + 1 >= shorter) return true;  // bake / baking, happy / happiness
    if (prefix >= 5) return true;  // democracy / democratic
    // A compound holding the other word: happy / unhappy, board / blackboard.
    if (answer.size() >= 4 && word.find(answer) != std::string_view::npos) return true;
    if (word.size() >= 4 && answer.find(word) != std::string_view::npos) return true;
    return false;
}

// Glosses that send the reader to another entry instead of defining the word.
constexpr std::array kCrossReferences = {
    "see ",        "(see",          "see also",    "same as",          "variant of",         "plural of",
    "spelling of", "abbreviation",  "acronym",     "short for ",       "of or relating to",  "of or pertaining to",
    "relating to", "pertaining to", "(compare",    "compare ",         "(used ",             "used as a combining",
    "letter of the", "symbol for",  "(trademark",  "alternative form", "the name of the letter", "sense)",
};

// A definition cut from its sentence can end on a word that needs more after it.
constexpr std::array kDanglingEnds = {"to",   "of",    "with", "for",  "by",   "from", "in",   "on",  "at",  "as",
                                     "or",   "and",   "the",  "a",    "an",   "that", "which", "who", "whom", "whose",
                                     "than", "into",  "onto", "upon", "is",   "are",  "its",  "their", "your", "very"};

constexpr std::array kOffensiveMarkers = {
    "offensive", "slur", "obscene", "vulgar", "derogatory", "disparag", "contemptuous", "insulting", "unattractive",
};

bool ContainsAny(std::string_view lower, const auto& needles) {
    return std::any_of(needles.begin(), needles.end(),
                       [&](std::string_view needle) { return lower.find(needle) != std::string_view::npos; });
}

} // namespace

std::optional<Blocklist> Blocklist::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    Blocklist list;
    std::string line;
    while (std::getline(in, line)) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        for (auto& word : ClueWords(line)) list.Add(std::move(word));
    }
    return list;
}

std::vector<std::string> ClueWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c >= 'a' && c <= 'z') {
            word.push_back(c);
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

bool SharesStem(std::string_view answer, std::string_view word, const BaseForms* baseForms) {
    if (RelatedForms(answer, word)) return true;
    if (baseForms) {
        // Irregular forms: mice / mouse, ran / run.
        for (std::string_view form : {answer, word}) {
            auto found = baseForms->find(std::string(form));
            if (found == baseForms->end()) continue;
            std::string_view other = form == answer ? word : answer;
            for (const auto& base : found->second) {
                if (RelatedForms(base, other)) return true;
            }
        }
    }
    return false;
}

bool HasOffensiveMarker(std::string_view text) { return ContainsAny(Lower(text), kOffensiveMarkers); }

std::optional<std::string> ClueFault(std::string_view clue, std::string_view answer, const Blocklist& blocklist,
                                     const BaseForms* baseForms) {
    if (clue.empty()) return "empty clue";
    if (clue.size() > kMaxClueLength) return "longer than " + std::to_string(kMaxClueLength) + " characters";
    if (clue.front() == ' ' || clue.back() == ' ') return "blank at the start or end";
    for (char c : clue) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) return "control or non-ASCII character";
    }
    const std::string lower = Lower(clue);
    if (ContainsAny(lower, kCrossReferences)) return "refers to another entry";
    if (ContainsAny(lower, kOffensiveMarkers)) return "marks an offensive sense";
    const auto words = ClueWords(clue);
    if (words.size() < 2) return "fewer than two words";
    // "In a signal manner", "In accommodation": too little to go on.
    if (words.front() == "in" && (words.size() <= 2 || (words.size() <= 4 && words.back() == "manner")))
        return "says too little";
    if (std::find(kDanglingEnds.begin(), kDanglingEnds.end(), words.back()) != kDanglingEnds.end() && std::isalpha(static_cast<unsigned char>(clue.back())))
        return "ends in the middle of a phrase";
    for (const auto& word : words) {
        if (blocklist.Contains(word)) return "blocked word \"" + word + "\"";
        if (SharesStem(answer, word, baseForms)) return "gives the answer away with \"" + word + "\"";
    }
    return std::nullopt;
}

} // namespace levelkit
