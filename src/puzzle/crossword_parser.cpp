// The level reader. The file is trusted to be well formed only as far as the
// reader can see: any missing line or field, a non-integer where an integer
// belongs, or an empty answer field fails the whole parse.
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "puzzle/engine.h"

namespace InGame {
namespace {

// Both positions count from 0; ParseCrosswordFile adds 1 to each for its message.
struct ParseFailure {
    size_t line = 0;  // from 0
    int field = -1;  // from 0; -1 for the whole line
    std::string what;
};

// Empty parts are kept, so field positions stay fixed: "a", two tabs and "b" give three parts, and
// an empty text gives one empty part. The parts are views into text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Decimal text with optional white space around it and one leading sign.
std::optional<int> ParseInt(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    // The sign is taken off by hand because from_chars does not accept a leading plus.
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Without the digit test a second sign would pass: "--5" is "-5" by now, which from_chars
    // reads happily.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return std::nullopt;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Catches a number too long for 64 bits and anything left behind the digits, as in "12a".
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (negative) value = -value;
    // Checked after the negation, in 64 bits, so the lowest int, whose positive counterpart no int
    // can hold, is still accepted.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

// The first code point of the lower-cased field. Level data is lower-cased
// the same way on every device, so no culture applies.
char32_t FirstLowerLetter(std::string_view field) {
    // The field must not be empty; ReadCell checks that before it calls.
    auto first = static_cast<unsigned char>(field.front());
    if (first < 0x80) return static_cast<char32_t>(std::tolower(first));
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(field.data(), static_cast<int32_t>(field.size())));
    text.toLower(icu::Locale::getRoot());
    // Lower-casing can yield more than one code point, of which the first counts: U+0130 becomes
    // an i and a combining dot, and the i is kept.
    return text.isEmpty() ? U'\0' : static_cast<char32_t>(text.char32At(0));
}

// A cursor over the lines that also remembers the first failure. Its methods return an empty
// result after recording the reason, so the parsing functions only need to pass the emptiness on.
// The lines are views, so the text given must outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view text) : lines_(Split(text, '\n')) {}

    std::optional<ParseFailure> failure;

    bool HasLine() const { return next_ < lines_.size(); }

    std::optional<std::string_view> NextLine(std::string_view what) {
        if (!HasLine()) {
            current_ = next_;
            Fail(-1, fmt::format("file ends before the {}", what));
            return std::nullopt;
        }
        // current_ stays on the line handed out, so a Fail raised while its fields are read names
        // the right line.
        current_ = next_++;
        return lines_[current_];
    }

    std::optional<int> Int(std::string_view text, int field, std::string_view what) {
        auto value = ParseInt(text);
        if (!value) Fail(field, fmt::format("{} is not an integer: \"{}\"", what, text));
        return value;
    }

    // A line holding one integer that is not negative; callers rely on this when they cast the
    // count to size_t.
    std::optional<int> Count(std::string_view what) {
        auto line = NextLine(what);
        if (!line) return std::nullopt;
        auto value = Int(*line, -1, what);
        if (value && *value < 0) {
            Fail(-1, fmt::format("{} is negative: {}", what, *value));
            return std::nullopt;
        }
        return value;
    }

    // Split gives at least one part, so an empty result means failure and nothing else. Fields
    // beyond the needed number are kept and do no harm.
    std::vector<std::string_view> Fields(std::string_view line, size_t atLeast, std::string_view what) {
        auto fields = Split(line, '\t');
        if (fields.size() < atLeast) {
            Fail(-1, fmt::format("{} has {} fields, needs {}", what, fields.size(), atLeast));
            fields.clear();
        }
        return fields;
    }

    void Fail(int field, std::string what) {
        // A later failure never replaces the first one, which lies nearest the cause.
        if (!failure) failure = ParseFailure{current_, field, std::move(what)};
    }

    size_t LinesLeft() const { return lines_.size() - next_; }

private:
    std::vector<std::string_view> lines_;
    size_t next_ = 0;
    size_t current_ = 0;
};

// Reads one cell line of at least 12 tab-separated fields. The cell's own position comes from the
// caller, that is from the order of the lines, not from a field.
std::optional<CrosswordCell> ReadCell(Reader& reader, int row, int col) {
    auto line = reader.NextLine("cell lines");
    if (!line) return std::nullopt;
    auto fields = reader.Fields(*line, 12, "cell line");
    if (fields.empty()) return std::nullopt;

    CrosswordCell cell;
    cell.isBlock = fields[0] == "1";
    cell.isNumbered = fields[1] == "1";
    // The number field is looked at only for a numbered cell, so it may hold anything in the
    // others.
    if (cell.isNumbered) {
        auto number = reader.Int(fields[2], 2, "clue number");
        if (!number) return std::nullopt;
        cell.number = *number;
    }
    if (fields[3].empty()) {
        reader.Fail(3, "answer field is empty");
        return std::nullopt;
    }
    // A grid letter is one UTF-16 unit: a letter beyond the Basic Multilingual
    // Plane would be half a surrogate pair, shown as a replacement sign and never matched.
    const char32_t letter = FirstLowerLetter(fields[3]);
    if (letter > 0xFFFF) {
        reader.Fail(3, fmt::format("the letter U+{:04X} lies outside the Basic Multilingual Plane", static_cast<uint32_t>(letter)));
        return std::nullopt;
    }
    cell.correctCharacter = static_cast<char16_t>(letter);

    int values[6];
    // Field indices from 0: 4 to 6 are the across word's row, column and length, 9 to 11 those of
    // the down word. Fields 7 and 8 are not read.
    const int positions[6] = {4, 5, 6, 9, 10, 11};
    for (int i = 0; i < 6; ++i) {
        auto value = reader.Int(fields[positions[i]], positions[i], "word position");
        if (!value) return std::nullopt;
        values[i] = *value;
    }
    // A word's last cell is its first plus its length; one that no int can hold is no grid position.
    const int64_t acrossEnd = int64_t{values[1]} + values[2] - 1;
    // Summed in 64 bits, as two ints could overflow. A down word from row 2 with length 4 ends in
    // row 5.
    const int64_t downEnd = int64_t{values[3]} + values[5] - 1;
    for (const auto& [end, field] : {std::pair{acrossEnd, 6}, std::pair{downEnd, 11}}) {
        if (end < std::numeric_limits<int>::min() || end > std::numeric_limits<int>::max()) {
            reader.Fail(field, fmt::format("word length {} runs out of range", values[field == 6 ? 2 : 5]));
            return std::nullopt;
        }
    }
    cell.thisPos = Pos(row, col);
    cell.acrossStartPos = Pos(values[0], values[1]);
    cell.acrossEndPos = Pos(values[0], static_cast<int>(acrossEnd));
    cell.downStartPos = Pos(values[3], values[4]);
    cell.downEndPos = Pos(static_cast<int>(downEnd), values[4]);
    return cell;
}

// Reads a count line, then that many clue lines. On failure the clues read so far stay in the
// vector, but Parse then drops the whole crossword.
bool ReadClues(Reader& reader, std::string_view list, std::vector<CrosswordClue>& clues) {
    auto count = reader.Count(fmt::format("{} clue count", list));
    if (!count) return false;
    // A count beyond the file is caught here, before anything is reserved for it.
    if (static_cast<size_t>(*count) > reader.LinesLeft()) {
        reader.Fail(-1, fmt::format("{} clue count {} runs past the end of the file", list, *count));
        return false;
    }
    clues.reserve(static_cast<size_t>(*count));
    for (int i = 0; i < *count; ++i) {
        auto line = reader.NextLine(fmt::format("{} clue lines", list));
        if (!line) return false;
        auto fields = reader.Fields(*line, 3, "clue line");
        if (fields.empty()) return false;
        auto number = reader.Int(fields[0], 0, "clue number");
        if (!number) return false;
        // Field 1 is skipped, and a tab inside the clue text would end it there, since only field
        // 2 is taken.
        clues.push_back(CrosswordClue{*number, std::string(fields[2])});
    }
    return true;
}

// The order is fixed: name, grid size, one line per cell row by row, the across clues, the down
// clues. Lines after these are ignored.
std::optional<Crossword> Parse(Reader& reader) {
    Crossword crossword;
    auto name = reader.NextLine("name");
    if (!name) return std::nullopt;
    crossword.name = std::string(*name);
    auto size = reader.Count("grid size");
    if (!size) return std::nullopt;
    const int n = *size;
    // Multiplied in 64 bits because a size such as 50000 squared exceeds an int. The test comes
    // before the resize, so a huge size in a short file reserves nothing.
    if (static_cast<uint64_t>(n) * static_cast<uint64_t>(n) > reader.LinesLeft()) {
        reader.Fail(-1, fmt::format("grid size {} needs {} cell lines, the file has fewer", n,
                                    static_cast<uint64_t>(n) * static_cast<uint64_t>(n)));
        return std::nullopt;
    }
    crossword.size = n;
    crossword.cells.resize(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        crossword.cells[r].reserve(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) {
            auto cell = ReadCell(reader, r, c);
            if (!cell) return std::nullopt;
            crossword.cells[r].push_back(*cell);
        }
    }
    if (!ReadClues(reader, "across", crossword.acrossClues)) return std::nullopt;
    if (!ReadClues(reader, "down", crossword.downClues)) return std::nullopt;
    return crossword;
}

} // namespace

std::optional<Crossword> Engine::ParseCrosswordFile(const std::string& contents, std::string* error) {
    std::string text;
    text.reserve(contents.size());
    for (char c : contents) {
        // Dropping carriage returns lets files with either line ending parse alike; otherwise the
        // last field of a line would carry one.
        if (c != '\r') text.push_back(c);
    }
    // The reader's views point into the local text; the crossword keeps its own string copies and
    // so may leave this function.
    Reader reader(text);
    auto crossword = Parse(reader);
    if (!crossword && error) {
        // Set whenever Parse returns nothing, as each of its failing paths goes through Fail. A
        // new early return must record a failure too.
        const ParseFailure& failure = *reader.failure;
        *error = failure.field < 0 ? fmt::format("line {}: {}", failure.line + 1, failure.what)
                                   : fmt::format("line {}, field {}: {}", failure.line + 1, failure.field + 1, failure.what);
    }
    return crossword;
}

} // namespace InGame
