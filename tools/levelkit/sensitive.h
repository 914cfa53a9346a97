// Topics a family crossword stays away from (slurs, sexual terms, drugs,
// self-harm, violence against people, disease or death of people, race,
// religion), as word lists: one file per topic in a folder, one base form a
// line, '#' comments; "word*" also matches every word starting with word.
// A word hits when it or any base form behind its inflection is listed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "levelkit/stems.h"

namespace levelkit {

class SensitiveWords {
public:
    // Every "*.txt" of dir, the topic named by the file; nothing (and a
    // reason in error) when the folder or a file cannot be read or holds none.
    static std::optional<SensitiveWords> Load(const std::string& dir, std::string* error = nullptr);

    void Add(const std::string& topic, std::string word);

    // The topic a word touches, or nothing.
    std::optional<std::string> TopicOf(std::string_view word, const BaseForms* baseForms = nullptr) const;
    // The first word of the text that touches a topic, as "word (topic)".
    std::optional<std::string> HitIn(std::string_view text, const BaseForms* baseForms = nullptr) const;

    size_t Size() const { return words_.size() + prefixes_.size(); }

private:
    std::unordered_map<std::string, std::string> words_;  // word -> topic
    std::vector<std::pair<std::string, std::string>> prefixes_;  // prefix -> topic
};

} // namespace levelkit
