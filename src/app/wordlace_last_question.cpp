// Reads only the tail of a level: the last nine lines of a level file are its
// reminder clues (the last down clues, and copies of across clues when the
// grid has fewer than nine down words).
#include <string_view>

#include "app/wordlace.h"
#include "platform/logger.h"
#include "platform/resources.h"

namespace App {
namespace {

std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string_view::npos; start = end + 1) {
        parts.push_back(text.substr(start, end - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

} // namespace

std::optional<std::vector<std::string>> Wordlace::GetLastQuestion(const std::string& fn) {
    const std::string path = "text/level/" + fn;
    auto text = Platform::Resources::LoadText(path);
    if (!text) {
        Debug::LogWarning("GetLastQuestion: no level " + path);
        return std::nullopt;
    }
    // Line feeds only: a carriage return stays part of its line.
    const auto lines = SplitAt(*text, '\n');
    const long count = static_cast<long>(lines.size());
    std::vector<std::string> questions;
    for (long i = count - 2; i >= count - 10 && i >= 0; --i) {
        const auto fields = SplitAt(lines[static_cast<size_t>(i)], '\t');
        if (fields.size() <= 2) continue;
        std::string question = "Q.";
        for (char c : fields[2]) {
            if (c != '?') question.push_back(c);
        }
        question.push_back('?');
        questions.push_back(std::move(question));
    }
    return questions;
}

} // namespace App
