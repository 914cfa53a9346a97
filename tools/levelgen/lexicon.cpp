/*
 * Filters the clue bank down to the words a level may use and groups them by length. Each answer
 * meets the length, skip, word list, answer rule and clue rule checks in turn and is dropped at
 * the first it fails. Word ids are positions in words, and the ids, stem numbers and length lists
 * all come from one pass in bank order.
 */
#include "levelgen/lexicon.h"

#include <algorithm>
#include <map>

#include "levelkit/stems.h"

namespace levelgen {

Lexicon Lexicon::Build(const levelkit::ClueBank& bank, const std::unordered_set<std::string>& familiar,
                       const std::unordered_set<std::string>& extra, const levelkit::ClueRules& rules, int minLength,
                       int maxLength) {
    Lexicon lexicon;
    // One more than maxLength, so a length is its own index.
    lexicon.byLength.resize(static_cast<size_t>(maxLength) + 1);
    const std::unordered_set<std::string> skipped(bank.skipped.begin(), bank.skipped.end());
    lexicon.stats.skipped = static_cast<int>(skipped.size());
    std::map<std::string, int> stems;
    for (const auto& [answer, clues] : bank.clues) {  // a sorted map: the same order every run
        const int length = static_cast<int>(answer.size());
        if (length < minLength || length > maxLength || skipped.count(answer)) continue;
        const bool isFamiliar = familiar.count(answer) != 0;
        if (!isFamiliar && !extra.count(answer)) {
            ++lexicon.stats.unknown;
            continue;
        }
        if (levelkit::AnswerFault(answer, rules)) {
            ++lexicon.stats.blocked;
            continue;
        }
        Word word{answer, isFamiliar, 0, {}};
        for (const auto& clue : clues) {
            if (auto why = levelkit::ClueFault(clue.text, answer, rules)) {
                ++lexicon.stats.clueFaults;
                if (lexicon.stats.examples.size() < 40) lexicon.stats.examples.push_back(clue.source + " " + answer + ": \"" + clue.text + "\": " + *why);
                continue;
            }
            word.clues.push_back(clue);
        }
        if (word.clues.empty()) {
            ++lexicon.stats.unclued;
            continue;
        }
        // The size is read before the insert, so a new stem gets the next number and a known one
        // keeps its first: stems A, B, A give 0, 1, 0.
        word.stem = stems.emplace(levelkit::Stem(answer), static_cast<int>(stems.size())).first->second;
        ++lexicon.stats.answers;
        // The id is the size before the push below, so this line must come first.
        lexicon.byLength[static_cast<size_t>(length)].push_back(static_cast<int>(lexicon.words.size()));
        lexicon.words.push_back(std::move(word));
    }
    return lexicon;
}

} // namespace levelgen
