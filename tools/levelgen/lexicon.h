// The words a level may use, each with its clues: one plain definition per
// sense, the most common sense first, cut to fit the clue bar.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "levelkit/clue_rules.h"
#include "levelkit/wordnet.h"

namespace levelgen {

struct Word {
    std::string text;
    int tagCount = 0;  // how often the word was met in the tagged texts
    int rankInLength = 0;  // 0 = the most familiar word of its length
    std::vector<std::string> clues;
};

struct Lexicon {
    std::vector<Word> words;
    std::vector<std::vector<int>> byLength;  // length -> word ids, most familiar first

    static Lexicon Build(const levelkit::WordNet& wordnet, const std::unordered_set<std::string>& dictionary,
                         const levelkit::Blocklist& blocklist, int minLength, int maxLength);
};

// A clue for the answer made from one gloss, or nothing when the gloss cannot
// be made into a fair clue.
std::optional<std::string> ClueFromGloss(std::string_view gloss, const std::string& answer,
                                         const levelkit::Blocklist& blocklist, const levelkit::BaseForms& baseForms);

} // namespace levelgen
