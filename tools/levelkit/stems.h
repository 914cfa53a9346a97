// Word stems for the clue rules: what is left of a word once its inflection
// (plural, verb endings, comparison) and a common suffix are taken off, and
// the base forms an inflected word may come from.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace levelkit {

// Inflected form -> base forms (from the dictionary's exception lists).
using BaseForms = std::unordered_map<std::string, std::vector<std::string>>;

// "neatly" -> "neat", "impregnate" -> "impregn", "grams" -> "gram"; never
// shorter than three letters (a short word is its own stem).
std::string Stem(std::string_view word);

// The word and every base form its inflection may hide: "rapists" gives
// "rapist", "raped" gives "rape", "mice" gives "mouse" (with baseForms).
std::vector<std::string> BaseCandidates(std::string_view word, const BaseForms* baseForms = nullptr);

// True when a clue word gives the answer away: the same stem, one holds the
// other's stem (kilogram / gram), or a long shared beginning (democracy /
// democratic); irregular forms are compared through their bases.
bool SharesStem(std::string_view answer, std::string_view word, const BaseForms* baseForms = nullptr);

// True when a clue word is a compound that starts or ends with the answer
// (or its base form) and the rest is itself a word of three letters or more:
// "suitcase" for SUIT, "necktie" for TIE, "babysat" for SAT. Splits at a
// bare affix ("mess-age", "pass-ion", "pro-portion") are not compounds.
bool HidesInCompound(std::string_view answer, std::string_view word, const std::unordered_set<std::string>& words,
                     const BaseForms* baseForms = nullptr);

} // namespace levelkit
