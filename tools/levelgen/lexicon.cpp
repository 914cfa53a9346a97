#include "levelgen/lexicon.h"

#include <algorithm>

namespace levelgen {
namespace {

std::string Trimmed(std::string_view text) {
    const char* blanks = " ;:,";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

// Drops "(...)" asides after the start of a definition; a leading "(of a person)"
// says what the word applies to and stays.
std::string WithoutAsides(const std::string& text) {
    std::string out;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(' && (i > 0 || depth > 0)) {
            ++depth;
            continue;
        }
        if (depth > 0) {
            if (c == ')') --depth;
            continue;
        }
        out.push_back(c);
    }
    return out;
}

std::string Tidy(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == '`') c = '\'';  // the glosses quote as `a'
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        if ((c == ',' || c == ';' || c == ')') && !out.empty() && out.back() == ' ') out.pop_back();
        out.push_back(c);
    }
    out = Trimmed(out);
    if (!out.empty() && out.front() >= 'a' && out.front() <= 'z') out.front() = static_cast<char>(out.front() - 'a' + 'A');
    return out;
}

bool HasVowel(const std::string& word) { return word.find_first_of("aeiouy") != std::string::npos; }

} // namespace

std::optional<std::string> ClueFromGloss(std::string_view gloss, const std::string& answer,
                                         const levelkit::Blocklist& blocklist, const levelkit::BaseForms& baseForms) {
    // Examples follow the definitions, in quotes.
    std::string definitions = Trimmed(gloss.substr(0, gloss.find('"')));
    if (definitions.empty()) return std::nullopt;
    std::vector<std::string> tries = {definitions};
    if (auto semicolon = definitions.find(';'); semicolon != std::string::npos) tries.push_back(Trimmed(definitions.substr(0, semicolon)));
    // A definition that is still too long keeps its head: "a member of the
    // genus Canis that has been domesticated ..." -> "a member of the genus Canis".
    // A head like "any of various organs" says too little without its clause.
    const std::string bare = WithoutAsides(tries.back());
    for (const char* cut : {" that ", " which ", " who ", ", "}) {
        const size_t at = bare.rfind(cut, levelkit::kMaxClueLength);
        if (at == std::string::npos) continue;
        const auto head = levelkit::ClueWords(bare.substr(0, at));
        if (head.size() >= 5 && head[0] != "any" && head[0] != "one" && head[0] != "some") tries.push_back(bare.substr(0, at));
    }
    for (const auto& attempt : tries) {
        for (const auto& form : {Tidy(attempt), Tidy(WithoutAsides(attempt))}) {
            if (form.find('(') != std::string::npos && form.find(')') == std::string::npos) continue;
            if (!levelkit::ClueFault(form, answer, blocklist, &baseForms)) return form;
        }
    }
    return std::nullopt;
}

Lexicon Lexicon::Build(const levelkit::WordNet& wordnet, const std::unordered_set<std::string>& dictionary,
                       const levelkit::Blocklist& blocklist, int minLength, int maxLength) {
    Lexicon lexicon;
    lexicon.byLength.resize(static_cast<size_t>(maxLength + 1));
    std::vector<std::pair<std::string, const levelkit::Lemma*>> lemmas;
    for (const auto& [text, lemma] : wordnet.lemmas) lemmas.emplace_back(text, &lemma);
    std::sort(lemmas.begin(), lemmas.end());  // the map's order is not stable across builds

    for (const auto& [text, lemma] : lemmas) {
        const int length = static_cast<int>(text.size());
        if (length < minLength || length > maxLength) continue;
        if (!dictionary.count(text) || !HasVowel(text) || blocklist.Contains(text)) continue;
        bool offensive = false;
        for (const auto& sense : lemma->senses) offensive = offensive || levelkit::HasOffensiveMarker(wordnet.synsets[sense.synset].gloss);
        if (offensive) continue;

        std::vector<levelkit::Sense> senses = lemma->senses;
        std::stable_sort(senses.begin(), senses.end(), [](const auto& a, const auto& b) { return a.tagCount > b.tagCount; });
        Word word{text, lemma->tagCount, 0, {}};
        for (const auto& sense : senses) {
            auto clue = ClueFromGloss(wordnet.synsets[sense.synset].gloss, text, blocklist, wordnet.baseForms);
            if (clue && std::find(word.clues.begin(), word.clues.end(), *clue) == word.clues.end()) word.clues.push_back(*clue);
        }
        if (word.clues.empty()) continue;
        lexicon.byLength[static_cast<size_t>(length)].push_back(static_cast<int>(lexicon.words.size()));
        lexicon.words.push_back(std::move(word));
    }
    for (auto& ids : lexicon.byLength) {
        std::stable_sort(ids.begin(), ids.end(), [&](int a, int b) {
            const Word& x = lexicon.words[static_cast<size_t>(a)];
            const Word& y = lexicon.words[static_cast<size_t>(b)];
            if (x.tagCount != y.tagCount) return x.tagCount > y.tagCount;
            return x.clues.size() > y.clues.size();
        });
        for (size_t rank = 0; rank < ids.size(); ++rank) lexicon.words[static_cast<size_t>(ids[rank])].rankInLength = static_cast<int>(rank);
    }
    return lexicon;
}

} // namespace levelgen
