/*
 * Reads plain word lists into one merged set, and builds the paths of the list files behind the
 * familiar and the larger vocabulary.
 */
#include "levelkit/word_list.h"

#include <algorithm>
#include <fstream>

namespace levelkit {

std::optional<std::unordered_set<std::string>> LoadWordLists(const std::vector<std::string>& paths) {
    std::unordered_set<std::string> words;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        // One unreadable file discards the words already gathered, so a caller never works with a
        // partial list.
        if (!in) return std::nullopt;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // The test is per byte: an apostrophe, capital or accented letter in either encoding
            // drops the whole line.
            if (!line.empty() && std::all_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
                words.insert(line);
        }
    }
    return words;
}

namespace {

// Size "10" gives scowlDir/english-words.10, then scowlDir/american-words.10.
std::vector<std::string> ListFiles(const std::string& scowlDir, std::initializer_list<const char*> sizes) {
    std::vector<std::string> files;
    for (const char* list : {"english-words", "american-words"}) {
        for (const char* size : sizes) files.push_back(scowlDir + "/" + list + "." + size);
    }
    return files;
}

} // namespace

std::vector<std::string> FamiliarListFiles(const std::string& scowlDir) { return ListFiles(scowlDir, {"10", "20"}); }

std::vector<std::string> ExtraListFiles(const std::string& scowlDir) { return ListFiles(scowlDir, {"10", "20", "35"}); }

} // namespace levelkit
