/*
 * Loads topic word lists and tells which topic a word touches. Load feeds each cleaned line to
 * Add, which files it as a whole word or, with a closing star, as a prefix. TopicOf tries whole
 * words before prefixes, and HitIn runs it over the words of a text until one hits.
 */
#include "levelkit/sensitive.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "levelkit/clue_rules.h"

namespace levelkit {

std::optional<SensitiveWords> SensitiveWords::Load(const std::string& dir, std::string* error) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    // A folder that cannot be opened sets ec and leaves the loop without a single pass.
    if (ec || files.empty()) {
        if (error) *error = "no topic lists in " + dir;
        return std::nullopt;
    }
    // The first topic stored for a word wins, so the name order settles which topic a word in two
    // files reports.
    std::sort(files.begin(), files.end());
    SensitiveWords list;
    for (const auto& path : files) {
        std::ifstream in(path);
        if (!in) {
            if (error) *error = "cannot read " + path.string();
            // One unreadable file fails the whole load, since a partial list would silently miss
            // that topic's words.
            return std::nullopt;
        }
        const std::string topic = path.stem().string();
        std::string line;
        while (std::getline(in, line)) {
            if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
            // Drops blanks inside the line too, so an entry is a single word; '\r' goes for files
            // with CRLF endings.
            line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; }),
                       line.end());
            if (!line.empty()) list.Add(topic, line);
        }
    }
    if (list.Size() == 0) {
        if (error) *error = "the topic lists in " + dir + " are empty";
        return std::nullopt;
    }
    return list;
}

void SensitiveWords::Add(const std::string& topic, std::string word) {
    for (char& c : word) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (!word.empty() && word.back() == '*') {
        word.pop_back();
        // A lone "*" is dropped here, because an empty prefix would match every word.
        if (!word.empty()) prefixes_.emplace_back(std::move(word), topic);
    } else if (!word.empty()) {
        words_.emplace(std::move(word), topic);
    }
}

std::optional<std::string> SensitiveWords::TopicOf(std::string_view word, const BaseForms* baseForms) const {
    // The word itself is the first candidate, so its own entry goes before that of a base form.
    for (const auto& candidate : BaseCandidates(word, baseForms)) {
        if (auto found = words_.find(candidate); found != words_.end()) return found->second;
    }
    for (const auto& [prefix, topic] : prefixes_) {
        // Prefixes are compared with the word as written only. A word shorter than the prefix
        // gives a shorter substr and cannot match.
        if (word.substr(0, prefix.size()) == prefix) return topic;
    }
    return std::nullopt;
}

std::optional<std::string> SensitiveWords::HitIn(std::string_view text, const BaseForms* baseForms) const {
    for (const auto& word : ClueWords(text)) {
        if (auto topic = TopicOf(word, baseForms)) return word + " (" + *topic + ")";
    }
    return std::nullopt;
}

} // namespace levelkit
