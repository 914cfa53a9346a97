/*
 * Makes default player names and judges chosen ones. Load fills a filter from the word lists
 * through Add, which sorts entries into whole words and prefixes. Check first decodes and tidies
 * the name, then measures it, and only then looks for listed words, passing each run of letters
 * and finally all letters joined to Listed. Both sides are lower-cased by the same ASCII-only
 * Lower, which is what makes them comparable.
 */
#include "display_names.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace OnlineService {

namespace {

// A listed word of at least this many letters is refused inside a longer run
// of letters too ("xxwordxx"); shorter ones only as a word of their own.
constexpr std::size_t kInsideRun = 5;

// Decodes one UTF-8 sequence at text[i]; false for an invalid one.
bool NextCodePoint(std::string_view text, std::size_t& i, char32_t& out) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    if (lead < 0x80) {
        out = lead;
        length = 1;
    } else if ((lead & 0xE0) == 0xC0) {
        out = lead & 0x1F;
        length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        out = lead & 0x0F;
        length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
        out = lead & 0x07;
        length = 4;
    } else {
        // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot begin a sequence.
        return false;
    }
    if (i + length > text.size()) {
        return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return false;
        }
        // Each continuation byte adds six bits: C3 A9 leaves 3 from its lead, and 3 << 6 | 0x29
        // gives 0xE9.
        out = (out << 6) | (byte(i + k) & 0x3F);
    }
    // Indexed by length, to refuse a character written longer than needed: C0 AF decodes to 0x2F
    // in two bytes, below 0x80. Surrogates and values past 0x10FFFF are refused too.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (out < kSmallest[length] || out > 0x10FFFF || (out >= 0xD800 && out <= 0xDFFF)) {
        return false;
    }
    // The index moves on success only; Check relies on that step to cut out the bytes of the
    // character.
    i += length;
    return true;
}

// Controls, and the invisible marks that could make two names look alike or
// turn the text around.
bool Refused(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || c == '<' || c == '>' || c == '"' || c == '\\';
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

// The word and the base forms a plural or an inflection may stand for.
std::vector<std::string> Forms(const std::string& word) {
    std::vector<std::string> forms{word};
    for (const char* ending : {"s", "es", "ed", "ing", "er", "ers"}) {
        const std::string_view e(ending);
        // At least three letters must remain: "runs" also yields "run", but "bus" yields no "bu".
        if (word.size() > e.size() + 2 && word.ends_with(e)) {
            forms.push_back(word.substr(0, word.size() - e.size()));
        }
    }
    return forms;
}

} // namespace

std::string DefaultDisplayName(std::string_view uid) {
    std::uint32_t hash = 2166136261u;
    for (const char c : uid) {
        // Unsigned arithmetic wraps at 32 bits, so a uid hashes alike everywhere. Changing this
        // step would change the default names of existing players, and different uids may share
        // one.
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return fmt::format("Player{:04}", hash % 10000);
}

NameFilter NameFilter::Load(const std::string& dir, std::string* error) {
    NameFilter filter;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // If the directory cannot be opened, ec is set and the loop has no entries, so the filter
    // stays empty.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().extension() == ".txt") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            if (const auto hash = line.find('#'); hash != std::string::npos) {
                line.erase(hash);
            }
            // Blanks inside an entry go too, so "two words" is stored as "twowords" and can match
            // the joined letters in Check.
            std::erase_if(line, [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
            filter.Add(std::move(line));
        }
    }
    if (!filter.Ready() && error) {
        *error = ec ? fmt::format("cannot read {}: {}", dir, ec.message()) : fmt::format("no word lists in {}", dir);
    }
    return filter;
}

// A lone "*" adds nothing: an empty prefix would match every run and refuse every name.
void NameFilter::Add(std::string word) {
    std::transform(word.begin(), word.end(), word.begin(), Lower);
    if (!word.empty() && word.back() == '*') {
        word.pop_back();
        if (!word.empty()) {
            prefixes_.push_back(std::move(word));
        }
    } else if (!word.empty()) {
        words_.insert(std::move(word));
    }
}

bool NameFilter::Listed(std::string_view run) const {
    // Every word of the run, and listed words hidden inside it.
    const std::string text(run);
    for (const std::string& form : Forms(text)) {
        if (words_.contains(form)) {
            return true;
        }
    }
    for (const std::string& prefix : prefixes_) {
        if (text.starts_with(prefix)) {
            return true;
        }
    }
    for (const std::string& word : words_) {
        // The set is walked in full here because a word may start anywhere in the run; an exact
        // lookup cannot find it.
        if (word.size() >= kInsideRun && text.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

NameFilter::Verdict NameFilter::Check(std::string_view name) const {
    std::string kept;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size();) {
        char32_t c = 0;
        const std::size_t at = i;
        if (!NextCodePoint(name, i, c)) {
            return {std::nullopt, "a name must be UTF-8 text"};
        }
        if (Refused(c)) {
            return {std::nullopt, "a name may not hold control characters, < > \" or \\"};
        }
        // Drops leading spaces and all but the first of several, so at most one space is left to
        // trim at the end.
        if (c == ' ' && (kept.empty() || kept.back() == ' ')) {
            continue;
        }
        kept.append(name.substr(at, i - at));
        ++characters;
    }
    if (!kept.empty() && kept.back() == ' ') {
        kept.pop_back();
        --characters;
    }
    if (characters < kMinNameLength || characters > kMaxNameLength) {
        return {std::nullopt, fmt::format("a name has {} to {} characters", kMinNameLength, kMaxNameLength)};
    }
    if (!Ready()) {
        return {std::nullopt, "names cannot be checked on this service; the default name stays"};
    }
    // Runs of Latin letters, lower-cased; digits, marks and other scripts part them.
    std::string run;
    std::string squashed;
    // Judges the run gathered so far and empties it for the next; an empty run is no hit, so
    // neighbouring marks do no harm.
    auto endRun = [&] {
        const bool hit = !run.empty() && Listed(run);
        run.clear();
        return hit;
    };
    for (const char raw : kept) {
        const char c = Lower(raw);
        if (IsLetter(c)) {
            run += c;
            squashed += c;
        } else if (endRun()) {
            return {std::nullopt, "that name is not allowed"};
        }
    }
    // The last run has no mark after it to end it. The joined letters catch words spread over
    // marks: "ab c1d" has the runs "ab", "c" and "d", but is also judged as "abcd".
    if (endRun() || Listed(squashed)) {
        return {std::nullopt, "that name is not allowed"};
    }
    return {kept, ""};
}

} // namespace OnlineService
