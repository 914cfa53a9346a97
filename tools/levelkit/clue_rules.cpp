/*
 * Judges answers and clues against the word lists in ClueRules and returns the first fault as a
 * message, or nothing. ClueWords cuts text into lower-case words for both the blocklist file and
 * the clues, so the two sides are compared in the same form. ClueFault tests the clue's shape
 * first and then each of its words; AnswerFault tests the answer alone, in all its base forms.
 */
#include "levelkit/clue_rules.h"

#include <fstream>

#include "levelkit/sensitive.h"

namespace levelkit {
namespace {

// False for bytes that are not well-formed UTF-8 or for control characters.
bool PrintableUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) return false;
        // The lead byte gives the length of the character: 0xC3 >> 5 is 6, so two bytes. A
        // continuation byte in lead position matches no case and gets 0, which is refused.
        const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
        }
        i += length;
    }
    return true;
}

} // namespace

std::optional<Blocklist> Blocklist::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    Blocklist list;
    std::string line;
    while (std::getline(in, line)) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        // ClueWords splits at anything but a letter, so a line "ice-cream" adds "ice" and "cream"
        // as two entries.
        for (auto& word : ClueWords(line)) list.Add(std::move(word));
    }
    return list;
}

std::vector<std::string> ClueWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        // Bytes outside a-z end the word, including those of accented letters: "café" gives "caf",
        // and "don't" gives "don" and "t".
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

std::optional<std::string> AnswerFault(std::string_view answer, const ClueRules& rules) {
    for (const auto& form : BaseCandidates(answer, rules.baseForms)) {
        if (rules.blocklist.Contains(form)) return "\"" + std::string(answer) + "\" is on the blocklist";
    }
    if (rules.sensitive) {
        if (auto topic = rules.sensitive->TopicOf(answer, rules.baseForms))
            return "\"" + std::string(answer) + "\" is a sensitive word (" + *topic + ")";
    }
    return std::nullopt;
}

std::optional<std::string> ClueFault(std::string_view clue, std::string_view answer, const ClueRules& rules) {
    if (clue.empty()) return "empty clue";
    if (clue.size() > kMaxClueLength) return "longer than " + std::to_string(kMaxClueLength) + " characters";
    // The empty test has to come earlier, because front() and back() are undefined on an empty
    // view.
    if (clue.front() == ' ' || clue.back() == ' ' || clue.find("  ") != std::string_view::npos) return "stray blanks";
    if (!PrintableUtf8(clue)) return "control character or broken UTF-8";
    // The blocklist sees each clue word as written, while the sensitive lists also try its base
    // forms.
    for (const auto& word : ClueWords(clue)) {
        if (rules.blocklist.Contains(word)) return "blocked word \"" + word + "\"";
        if (rules.sensitive) {
            if (auto topic = rules.sensitive->TopicOf(word, rules.baseForms))
                return "sensitive word \"" + word + "\" (" + *topic + ")";
        }
        if (SharesStem(answer, word, rules.baseForms)) return "gives the answer away with \"" + word + "\"";
        if (rules.words && HidesInCompound(answer, word, *rules.words, rules.baseForms))
            return "gives the answer away in the compound \"" + word + "\"";
    }
    return std::nullopt;
}

} // namespace levelkit
