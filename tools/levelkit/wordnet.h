// A reader of the WordNet database files (data.*, index.*, cntlist.rev, *.exc):
// lower-case single-word lemmas with their senses, sense glosses and the
// sense-tag counts that tell how familiar a word is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "levelkit/stems.h"

namespace levelkit {

struct Synset {
    char pos = 'n';  // n, v, a, r
    std::string gloss;
};

struct Sense {
    uint32_t synset = 0;  // index into WordNet::synsets
    int tagCount = 0;
};

struct Lemma {
    std::vector<Sense> senses;  // noun, verb, adjective, adverb senses, each in dictionary order
    int tagCount = 0;  // over all senses: how often the word was met in the tagged texts
};

class WordNet {
public:
    // Nothing (and a reason in error) when a file is missing or unreadable.
    static std::optional<WordNet> Load(const std::string& dir, std::string* error = nullptr);

    // Lemmas made only of letters a-z whose sense is written in lower case
    // (proper-noun senses are left out).
    std::unordered_map<std::string, Lemma> lemmas;
    std::vector<Synset> synsets;
    BaseForms baseForms;
};

// A text reduced for comparing clues with definitions: lower-case words
// joined by single blanks, punctuation dropped.
std::string GlossKey(std::string_view text);

// The keys of every definition in the glosses (each gloss cut at its
// examples and at semicolons), to tell a copied definition from a clue.
std::unordered_set<std::string> DefinitionKeys(const WordNet& wordnet);

} // namespace levelkit
