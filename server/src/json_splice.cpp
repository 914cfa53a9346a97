/*
 * Finds, sets and erases one value inside JSON text by its path, by locating byte ranges and
 * splicing the string, so text outside the edited range stays byte for byte as it was. Scanner
 * finds the spans, Pick chooses one member per path segment, and the three public functions walk
 * down from the top value. Scalars are delimited but not validated, and containers off the path
 * are merely skipped, so this is no full syntax check; text that cannot be scanned raises
 * JsonTextError.
 */
#include "json_splice.h"

#include <nlohmann/json.hpp>

namespace OnlineService {

namespace {

struct Member {
    std::size_t keyBegin = 0; // the key's opening quote; for an element, the value's start
    TextSpan value;
    std::string key;          // decoded; empty for an element
};

// Keeps a view of the text, not a copy. The offsets it returns hold for that text alone and must
// be found again after an edit.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    std::size_t SkipSpace(std::size_t at) const {
        while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\t' || text_[at] == '\n' || text_[at] == '\r')) {
            ++at;
        }
        return at;
    }

    // The value at `at` (after spacing) and where it ends.
    TextSpan Value(std::size_t at) const {
        at = SkipSpace(at);
        Need(at < text_.size());
        const char c = text_[at];
        if (c == '"') {
            return {at, StringEnd(at)};
        }
        if (c == '{' || c == '[') {
            return {at, ContainerEnd(at)};
        }
        std::size_t end = at;
        // A number or literal runs up to the next delimiter: in "[12]" the value at 1 ends at 3.
        while (end < text_.size() && std::string_view(",}] \t\r\n").find(text_[end]) == std::string_view::npos) {
            ++end;
        }
        // An empty run means a delimiter stood where a value was due, as in "[,1]" or "[1,]".
        Need(end > at);
        return {at, end};
    }

    // The one value of the whole text.
    TextSpan Top() const {
        const TextSpan top = Value(0);
        Need(SkipSpace(top.end) == text_.size());
        return top;
    }

    // The members of the object (or elements of the array) at `at`.
    std::vector<Member> Members(std::size_t at) const {
        const bool object = text_[at] == '{';
        std::vector<Member> members;
        std::size_t pos = SkipSpace(at + 1);
        Need(pos < text_.size());
        if (text_[pos] == (object ? '}' : ']')) {
            return members;
        }
        while (true) {
            Member member;
            // pos is already past any spacing, so for an element this equals the start of its
            // value, as EraseJsonValue needs for its cuts.
            member.keyBegin = pos;
            if (object) {
                // Also refuses a trailing comma, since after it pos stands on the closing brace.
                Need(text_[pos] == '"');
                const std::size_t keyEnd = StringEnd(pos);
                member.key = Key(text_.substr(pos, keyEnd - pos));
                pos = SkipSpace(keyEnd);
                Need(pos < text_.size() && text_[pos] == ':');
                ++pos;
            }
            member.value = Value(pos);
            members.push_back(std::move(member));
            pos = SkipSpace(members.back().value.end);
            Need(pos < text_.size());
            if (text_[pos] == ',') {
                pos = SkipSpace(pos + 1);
                continue;
            }
            Need(text_[pos] == (object ? '}' : ']'));
            return members;
        }
    }

    char At(std::size_t at) const { return text_[at]; }

private:
    static void Need(bool ok) {
        if (!ok) {
            throw JsonTextError("not JSON text");
        }
    }

    std::size_t StringEnd(std::size_t at) const {
        for (std::size_t i = at + 1; i < text_.size(); ++i) {
            // Skips the character after a backslash, so an escaped quote does not end the string
            // and the second of two backslashes does not escape what follows.
            if (text_[i] == '\\') {
                ++i;
            } else if (text_[i] == '"') {
                return i + 1;
            }
        }
        throw JsonTextError("unterminated string");
    }

    // Counts brackets outside strings; no recursion, whatever the depth.
    std::size_t ContainerEnd(std::size_t at) const {
        int depth = 0;
        for (std::size_t i = at; i < text_.size(); ++i) {
            const char c = text_[i];
            if (c == '"') {
                // Leaves i on the closing quote and the loop steps past it, so brackets inside
                // strings are not counted.
                i = StringEnd(i) - 1;
            } else if (c == '{' || c == '[') {
                // One counter serves both kinds of bracket. Whether a closing bracket fits its
                // opener is checked in Members, for the containers on the path.
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return i + 1;
            }
        }
        throw JsonTextError("unterminated object or array");
    }

    static std::string Key(std::string_view quoted) {
        // Without a backslash the bytes between the quotes are the name itself, which spares the
        // parser call.
        if (quoted.find('\\') == std::string_view::npos) {
            return std::string(quoted.substr(1, quoted.size() - 2));
        }
        const auto decoded = nlohmann::json::parse(quoted, nullptr, false);
        Need(decoded.is_string());
        return decoded.get<std::string>();
    }

    std::string_view text_;
};

std::optional<std::size_t> Index(const std::string& segment, std::size_t count) {
    // At most nine digits keeps the number below 10^9, which fits any unsigned long, so stoul
    // cannot throw. Leading zeros are allowed: "007" is 7.
    if (segment.empty() || segment.size() > 9 || segment.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const std::size_t index = std::stoul(segment);
    return index < count ? std::optional(index) : std::nullopt;
}

// The member or element that `segment` names in the container at `span`.
std::optional<std::size_t> Pick(const Scanner& scan, const TextSpan& span, const std::vector<Member>& members,
                                const std::string& segment) {
    if (scan.At(span.begin) == '[') {
        return Index(segment, members.size());
    }
    // Searches from the back so that the last of several equal keys wins: in {"a":1,"a":2} the
    // segment a names the 2.
    for (std::size_t i = members.size(); i-- > 0;) {
        if (members[i].key == segment) {
            return i;
        }
    }
    return std::nullopt;
}

bool IsContainer(const Scanner& scan, const TextSpan& span) { return scan.At(span.begin) == '{' || scan.At(span.begin) == '['; }

// {"a":{"b":value}} for the segments from `from` on.
std::string Nested(const std::vector<std::string>& segments, std::size_t from, std::string_view value) {
    std::string out;
    for (std::size_t i = from; i < segments.size(); ++i) {
        out += "{\"" + segments[i] + "\":";
    }
    // When `from` equals the number of segments no braces are added and the value stands alone.
    // Names go between the quotes unchanged, so they must already be in JSON string form.
    out += value;
    out.append(segments.size() - from, '}');
    return out;
}

std::string Replace(std::string_view text, TextSpan span, std::string_view with) {
    std::string out;
    out.reserve(text.size() - (span.end - span.begin) + with.size());
    out += text.substr(0, span.begin);
    out += with;
    out += text.substr(span.end);
    return out;
}

} // namespace

std::optional<TextSpan> FindJsonValue(std::string_view text, const std::vector<std::string>& segments) {
    const Scanner scan(text);
    TextSpan at = scan.Top();
    // Each step narrows the span to one member's value. No segments at all gives the top value.
    for (const auto& segment : segments) {
        if (!IsContainer(scan, at)) {
            return std::nullopt;
        }
        const std::vector<Member> members = scan.Members(at.begin);
        const auto picked = Pick(scan, at, members, segment);
        if (!picked) {
            return std::nullopt;
        }
        at = members[*picked].value;
    }
    return at;
}

std::string SetJsonValue(std::string_view text, const std::vector<std::string>& segments, std::string_view value) {
    const Scanner scan(text);
    TextSpan at = scan.Top();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (!IsContainer(scan, at)) {
            // A scalar in the way gives place to an object holding the rest of the path: setting
            // a, b to 2 in {"a":1} gives {"a":{"b":2}}.
            return Replace(text, at, Nested(segments, i, value));
        }
        const std::vector<Member> members = scan.Members(at.begin);
        if (const auto picked = Pick(scan, at, members, segments[i])) {
            at = members[*picked].value;
            continue;
        }
        if (scan.At(at.begin) == '[') {
            // An array is not extended. A segment that names no existing element replaces the
            // whole array with an object, even if it is the next free index.
            return Replace(text, at, Nested(segments, i, value));
        }
        const std::string member = "\"" + segments[i] + "\":" + Nested(segments, i + 1, value);
        // An empty span at the closing brace inserts without removing anything. Adding b to
        // {"a":1} puts ,"b":2 at offset 6, giving {"a":1,"b":2}.
        const std::size_t close = at.end - 1;
        return Replace(text, {close, close}, members.empty() ? member : "," + member);
    }
    return Replace(text, at, value);
}

std::string EraseJsonValue(std::string_view text, const std::vector<std::string>& segments) {
    if (segments.empty()) {
        return std::string(text);
    }
    std::string out(text);
    const std::vector<std::string> parentPath(segments.begin(), segments.end() - 1);
    // One member at a time: duplicates of the key go too.
    while (true) {
        // Every round scans again, because the previous cut moved the offsets. The loop ends when
        // the key is no longer found.
        const auto parent = FindJsonValue(out, parentPath);
        const Scanner scan(out);
        if (!parent || !IsContainer(scan, *parent)) {
            return out;
        }
        const std::vector<Member> members = scan.Members(parent->begin);
        const auto picked = Pick(scan, *parent, members, segments.back());
        if (!picked) {
            return out;
        }
        const std::size_t i = *picked;
        // One neighbouring comma must go with the member. In {"a":1,"b":2,"c":3}, erasing b cuts
        // up to the quote of "c", and erasing c cuts from the end of the 2. A sole member leaves
        // {}.
        TextSpan cut{members[i].keyBegin, members[i].value.end};
        if (i + 1 < members.size()) {
            cut.end = members[i + 1].keyBegin; // with the comma after it
        } else if (i > 0) {
            cut.begin = members[i - 1].value.end; // with the comma before it
        }
        // scan reads out's old text: look at it before out is replaced.
        const bool array = scan.At(parent->begin) == '[';
        out = Replace(out, cut, "");
        // Later elements have moved down by one, so another round would erase a different one:
        // erasing 1 from [10,20,30] leaves [10,30], where 1 now names the 30.
        if (array) {
            return out; // an index names one element
        }
    }
}

} // namespace OnlineService
