/*
 * Loads a WordNet directory into memory and reduces its glosses to comparable keys. Loading runs
 * in a fixed order: the data files fill the synsets and a map from file offset to synset, the
 * count file fills a table of tag counts, and the index files then join the two into lemmas with
 * senses. The exception lists are independent of that join. The line parsers hand out views into
 * one shared text buffer, so whatever outlives a line is copied into a string.
 */
#include "levelkit/wordnet.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

namespace levelkit {
namespace {

// The order matters: index files are read in this order, which is what puts a lemma's senses in
// noun, verb, adjective, adverb order.
constexpr std::pair<char, const char*> kFiles[] = {{'n', "noun"}, {'v', "verb"}, {'a', "adj"}, {'r', "adv"}};

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

// A last line without a newline is still passed on, and a final newline adds no empty line. The
// views point into text.
template <typename Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        fn(text.substr(start, end - start));
        start = end + 1;
    }
}

// Runs of blanks yield no empty tokens. Only the blank separates, so a '\r' would stay on the last
// token.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ') ++j;
        if (j > i) tokens.push_back(line.substr(i, j - i));
        i = j;
    }
    return tokens;
}

// Parsing stops at the first character that is not a digit of the base, and text with no leading
// number gives 0.
long Number(std::string_view text, int base = 10) {
    long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value, base);
    return value;
}

bool AllLower(std::string_view word) {
    if (word.empty()) return false;
    for (char c : word) {
        if (c < 'a' || c > 'z') return false;
    }
    return true;
}

// Satellite adjectives count as adjectives, which keeps pos to the four letters used elsewhere.
char PosOfSynsetType(char type) { return type == 's' ? 'a' : type; }

// cntlist.rev lines: "lemma%type:..." sense-number tag-count; type 1..5 = n v a r s.
char PosOfSenseKeyType(char digit) {
    switch (digit) {
        case '1': return 'n';
        case '2': return 'v';
        case '4': return 'r';
        // Types 3 and 5 both end here, matching the single letter under which index.adj is read.
        default: return 'a';
    }
}

} // namespace

std::optional<WordNet> WordNet::Load(const std::string& dir, std::string* error) {
    WordNet wordnet;
    auto fail = [&](const std::string& path) -> std::optional<WordNet> {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    };

    // (pos, offset) -> synset index, and which lower-case words each synset holds.
    std::map<std::pair<char, long>, uint32_t> synsetAt;
    std::unordered_map<uint32_t, std::vector<std::string>> synsetWords;
    // Reused for each file: reading the next one invalidates all views into the previous text.
    std::string text;
    for (const auto& [filePos, name] : kFiles) {
        const char pos = filePos;  // lambdas capture it: clang 14 cannot capture a structured binding
        const std::string path = dir + "/data." + name;
        if (!ReadFile(path, text)) return fail(path);
        ForEachLine(text, [&](std::string_view line) {
            if (line.empty() || line[0] == ' ') return;  // licence header
            const size_t bar = line.find(" | ");
            const auto tokens = Tokens(line.substr(0, bar));
            if (tokens.size() < 4) return;
            // Taken before the push_back below, so it equals the position the synset will have.
            const uint32_t index = static_cast<uint32_t>(wordnet.synsets.size());
            Synset synset;
            synset.pos = PosOfSynsetType(tokens[2][0]);
            synset.gloss = bar == std::string_view::npos ? std::string() : std::string(line.substr(bar + 3));
            while (!synset.gloss.empty() && (synset.gloss.back() == ' ' || synset.gloss.back() == '\r')) synset.gloss.pop_back();
            // This count is hexadecimal, unlike the other numbers: "0a" means ten words.
            const long wordCount = Number(tokens[3], 16);
            auto& words = synsetWords[index];
            // Each word is followed by its lexical id, hence the step of two: word 2 is token 8.
            // The second condition stops at the end of a short line.
            for (long w = 0; w < wordCount && 4 + 2 * w < static_cast<long>(tokens.size()); ++w) {
                std::string_view word = tokens[static_cast<size_t>(4 + 2 * w)];
                if (auto paren = word.find('('); paren != std::string_view::npos) word = word.substr(0, paren);  // adjective markers
                // Capitalised words and multi-word entries with underscores are dropped here; the
                // index pass relies on that to recognise proper-noun senses.
                if (AllLower(word)) words.emplace_back(word);
            }
            // Offsets are positions within one data file, so they are unique only together with
            // the part of speech.
            synsetAt[{pos, Number(tokens[0])}] = index;
            wordnet.synsets.push_back(std::move(synset));
        });
    }

    std::map<std::tuple<std::string, char, int>, int> tagCounts;
    {
        const std::string path = dir + "/cntlist.rev";
        if (!ReadFile(path, text)) return fail(path);
        ForEachLine(text, [&](std::string_view line) {
            const auto tokens = Tokens(line);
            if (tokens.size() < 3) return;
            const size_t percent = tokens[0].find('%');
            if (percent == std::string_view::npos || percent + 1 >= tokens[0].size()) return;
            std::string lemma(tokens[0].substr(0, percent));
            if (!AllLower(lemma)) return;
            tagCounts[{lemma, PosOfSenseKeyType(tokens[0][percent + 1]), static_cast<int>(Number(tokens[1]))}] +=
                static_cast<int>(Number(tokens[2]));
        });
    }

    for (const auto& [filePos, name] : kFiles) {
        const char pos = filePos;  // lambdas capture it: clang 14 cannot capture a structured binding
        const std::string path = dir + "/index." + name;
        if (!ReadFile(path, text)) return fail(path);
        ForEachLine(text, [&](std::string_view line) {
            if (line.empty() || line[0] == ' ') return;
            const auto tokens = Tokens(line);
            if (tokens.size() < 4 || !AllLower(tokens[0])) return;
            const long synsetCount = Number(tokens[2]);
            const long pointerCount = Number(tokens[3]);
            // After the four leading fields come the pointer symbols and two more counts. With 3
            // pointers the first offset is token 4 + 3 + 2 = 9.
            const size_t firstOffset = 4 + static_cast<size_t>(pointerCount) + 2;
            std::string lemma(tokens[0]);
            for (long s = 0; s < synsetCount && firstOffset + static_cast<size_t>(s) < tokens.size(); ++s) {
                auto found = synsetAt.find({pos, Number(tokens[firstOffset + static_cast<size_t>(s)])});
                if (found == synsetAt.end()) continue;
                const auto& words = synsetWords[found->second];
                bool lowerHere = false;
                // Index lemmas are lower case even for names, while the data files keep capitals.
                // A sense is kept only if its synset spells the lemma in lower case.
                for (const auto& word : words) lowerHere = lowerHere || word == lemma;
                if (!lowerHere) continue;
                // Sense numbers start at 1, and s also advances over skipped senses, so the
                // numbers stay aligned with the count file.
                auto tags = tagCounts.find({lemma, pos, static_cast<int>(s + 1)});
                const int count = tags == tagCounts.end() ? 0 : tags->second;
                // The entry is created only once a sense qualifies, so no lemma is stored without
                // senses.
                Lemma& entry = wordnet.lemmas[lemma];
                entry.senses.push_back(Sense{found->second, count});
                entry.tagCount += count;
            }
        });
    }

    for (auto [pos, name] : kFiles) {
        const std::string path = dir + "/" + name + ".exc";
        if (!ReadFile(path, text)) return fail(path);
        ForEachLine(text, [&](std::string_view line) {
            const auto tokens = Tokens(line);
            if (tokens.size() < 2 || !AllLower(tokens[0])) return;
            // A form found in several exception files collects the bases of all of them;
            // duplicates are not removed.
            auto& bases = wordnet.baseForms[std::string(tokens[0])];
            for (size_t i = 1; i < tokens.size(); ++i) {
                if (AllLower(tokens[i])) bases.emplace_back(tokens[i]);
            }
        });
    }
    return wordnet;
}

// Any run of other characters becomes one blank, and none is left at either end: "A cat's toy!"
// gives "a cat s toy".
std::string GlossKey(std::string_view text) {
    std::string key;
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            key.push_back(c);
        } else if (!key.empty() && key.back() != ' ') {
            key.push_back(' ');
        }
    }
    while (!key.empty() && key.back() == ' ') key.pop_back();
    return key;
}

std::unordered_set<std::string> DefinitionKeys(const WordNet& wordnet) {
    std::unordered_set<std::string> keys;
    for (const auto& synset : wordnet.synsets) {
        std::string_view gloss = synset.gloss;
        // Examples start at the first quote and are cut before splitting, so semicolons inside
        // them make no keys. Without a quote the whole gloss stays.
        gloss = gloss.substr(0, gloss.find('"'));
        size_t start = 0;
        // For "a cat; a pet" this yields "a cat" and "a pet". The last part sets start to size +
        // 1, which ends the loop.
        while (start <= gloss.size()) {
            const size_t end = std::min(gloss.find(';', start), gloss.size());
            if (std::string key = GlossKey(gloss.substr(start, end - start)); !key.empty()) keys.insert(std::move(key));
            start = end + 1;
        }
    }
    return keys;
}

} // namespace levelkit
