// The words a level may use: the answers of the clue bank that pass the
// answer rules, each with the bank clues that pass the clue rules. An answer
// can be used as often in the season as it has clues (every clue text once).
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "levelkit/clue_bank.h"
#include "levelkit/clue_rules.h"

namespace levelgen {

struct Word {
    std::string text;
    bool familiar = true;  // in the familiar list; false for the few extra answers
    int stem = 0;  // words of one level never share a stem
    std::vector<levelkit::BankClue> clues;
};

struct LexiconStats {
    int answers = 0;  // in the bank, clued
    int skipped = 0;  // rejected by an editor
    int unknown = 0;  // in no word list
    int blocked = 0;  // answer rules
    int unclued = 0;  // every clue failed a rule
    int clueFaults = 0;  // clues dropped by a rule
    std::vector<std::string> examples;  // a few dropped clues with the reason
};

struct Lexicon {
    std::vector<Word> words;
    std::vector<std::vector<int>> byLength;  // length -> word ids, in answer order
    LexiconStats stats;

    // familiar: the familiar list; extra: the larger list the few extra
    // answers (bank-extra.tsv) may come from.
    static Lexicon Build(const levelkit::ClueBank& bank, const std::unordered_set<std::string>& familiar,
                         const std::unordered_set<std::string>& extra, const levelkit::ClueRules& rules, int minLength,
                         int maxLength);
};

} // namespace levelgen
