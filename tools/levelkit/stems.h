// Word stems for the clue rules: what is left of a word once its inflection
// (plural, verb endings, comparison) and a common suffix are taken off, and
// the base forms an inflected word may come from.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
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

} // namespace levelkit
