/*
 * Turns marked-up label text into runs of one style each, and converts colours to and from hex.
 * ParseRichText makes one pass over the source: ReadTag recognises a tag at a '<', Apply changes
 * the running Style, and Append stores the text gathered before the tag under the style that held
 * until then. A tag refused at either step stays in the gathered text. StripRichText uses the same
 * pass, so both agree on what counts as a tag.
 */
#include "platform/rich_text.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace Platform {
namespace {

enum class TagKind { Color, Size, Bold, Italic };

// Apply reads color and size without a check, so ReadTag must fill the one that belongs to kind in
// an opening Color or Size tag; closing tags leave both empty.
struct Tag {
    TagKind kind;
    bool closing = false;
    std::optional<Color> color;
    std::optional<float> size;
};

std::string Lower(std::string_view text) {
    std::string out(text);
    // tolower is undefined for most negative values, and a byte above 127, as in UTF-8 text, can
    // be a negative char; hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::optional<Color> NamedColor(const std::string& name) {
    struct Named { const char* name; Color color; };
    static const Named kNames[] = {
        {"white", Color::White()}, {"black", Color::Black()}, {"red", Color::Red()},
        {"green", {0, 0.5f, 0, 1}}, {"lime", {0, 1, 0, 1}}, {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 1, 0, 1}}, {"orange", {1, 0.647f, 0, 1}}, {"grey", Color::Grey()},
        {"gray", Color::Grey()}, {"cyan", {0, 1, 1, 1}}, {"magenta", {1, 0, 1, 1}},
    };
    for (const Named& n : kNames) {
        if (name == n.name) return n.color;
    }
    return std::nullopt;
}

// Reads the tag starting at text[0] == '<'; length gets the tag's length.
std::optional<Tag> ReadTag(std::string_view text, size_t& length) {
    const size_t end = text.find('>');
    if (end == std::string_view::npos) return std::nullopt;
    length = end + 1;
    std::string_view body = text.substr(1, end - 1);
    Tag tag{};
    if (!body.empty() && body[0] == '/') {
        tag.closing = true;
        body.remove_prefix(1);
    }
    std::string name;
    std::string value;
    const size_t eq = body.find('=');
    if (eq == std::string_view::npos) {
        name = Lower(body);
    } else {
        name = Lower(body.substr(0, eq));
        value = std::string(body.substr(eq + 1));
        // Takes off one pair of matching quotes; the length test stops a lone quote from matching
        // itself.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
    }
    if (name == "color") {
        tag.kind = TagKind::Color;
        if (tag.closing) return eq == std::string_view::npos ? std::optional<Tag>(tag) : std::nullopt;
        if (value.empty()) return std::nullopt;
        // Hex digits need the '#' here although Parse takes them without it: fff is looked up as a
        // name and refused.
        tag.color = value[0] == '#' ? Color::Parse(value) : NamedColor(Lower(value));
        if (!tag.color) return std::nullopt;
        return tag;
    }
    if (name == "size") {
        tag.kind = TagKind::Size;
        if (tag.closing) return eq == std::string_view::npos ? std::optional<Tag>(tag) : std::nullopt;
        float size = 0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), size);
        // The number must fill the whole value: 12px stops at the p and is refused, as are an
        // empty value, zero and negative sizes.
        if (ec != std::errc() || ptr != value.data() + value.size() || size <= 0) return std::nullopt;
        tag.size = size;
        return tag;
    }
    if ((name == "b" || name == "i") && eq == std::string_view::npos) {
        tag.kind = name == "b" ? TagKind::Bold : TagKind::Italic;
        return tag;
    }
    return std::nullopt;
}

// Colours and sizes are stacks because a close brings back the enclosing value; bold and italic
// need only a depth. Kinds are tracked apart and may overlap: when b opens, i opens and b closes
// first, the text after that is italic only.
struct Style {
    std::vector<Color> colors;
    std::vector<float> sizes;
    int bold = 0;
    int italic = 0;
};

void Append(std::vector<RichSpan>& spans, const Style& style, std::string_view text) {
    if (text.empty()) return;
    RichSpan span;
    if (!style.colors.empty()) span.color = style.colors.back();
    if (!style.sizes.empty()) span.size = style.sizes.back();
    span.bold = style.bold > 0;
    span.italic = style.italic > 0;
    if (!spans.empty()) {
        RichSpan& last = spans.back();
        // An equal style extends the last run, so neighbouring spans always differ in style.
        if (last.color == span.color && last.size == span.size && last.bold == span.bold && last.italic == span.italic) {
            last.text += text;
            return;
        }
    }
    span.text = std::string(text);
    spans.push_back(std::move(span));
}

// Applies a tag to the style; false when it does not apply (a close without an open).
bool Apply(Style& style, const Tag& tag) {
    switch (tag.kind) {
    case TagKind::Color:
        if (!tag.closing) { style.colors.push_back(*tag.color); return true; }
        if (style.colors.empty()) return false;
        style.colors.pop_back();
        return true;
    case TagKind::Size:
        if (!tag.closing) { style.sizes.push_back(*tag.size); return true; }
        if (style.sizes.empty()) return false;
        style.sizes.pop_back();
        return true;
    case TagKind::Bold:
        if (!tag.closing) { ++style.bold; return true; }
        if (style.bold == 0) return false;
        --style.bold;
        return true;
    case TagKind::Italic:
        if (!tag.closing) { ++style.italic; return true; }
        if (style.italic == 0) return false;
        --style.italic;
        return true;
    }
    return false;
}

} // namespace

std::optional<Color> Color::Parse(std::string_view text) {
    if (!text.empty() && text[0] == '#') text.remove_prefix(1);
    if (text.size() != 3 && text.size() != 6 && text.size() != 8) return std::nullopt;
    unsigned value[8] = {};
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        if (c >= '0' && c <= '9') value[i] = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') value[i] = static_cast<unsigned>(c - 'a' + 10);
        else return std::nullopt;
    }
    auto channel = [&](size_t i) -> float {
        // A single digit stands for itself doubled: 8 gives 8 * 17 = 136, which is 0x88, and f
        // gives 255.
        if (text.size() == 3) return static_cast<float>(value[i] * 17) / 255.f;
        return static_cast<float>(value[i * 2] * 16 + value[i * 2 + 1]) / 255.f;
    };
    Color c{channel(0), channel(1), channel(2), 1};
    if (text.size() == 8) c.a = channel(3);
    return c;
}

std::string Color::ToHex() const {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x%02x", R8(), G8(), B8(), A8());
    return buffer;
}

std::vector<RichSpan> ParseRichText(std::string_view source) {
    std::vector<RichSpan> spans;
    Style style;
    size_t textStart = 0;
    size_t i = 0;
    while (i < source.size()) {
        if (source[i] != '<') {
            ++i;
            continue;
        }
        size_t length = 0;
        const std::optional<Tag> tag = ReadTag(source.substr(i), length);
        if (!tag) {
            // Steps over the '<' only, since a real tag may begin before the '>' that ReadTag
            // found: a stray '<' ahead of a bold tag fails with that tag inside its body, and the
            // bold tag is then found on its own.
            ++i;
            continue;
        }
        // Works on a copy because the text before the tag still has to be stored under the old
        // style.
        Style next = style;
        if (!Apply(next, *tag)) {
            // Skips the whole tag but leaves textStart alone, so the tag goes out with the text
            // around it.
            i += length;
            continue;  // kept as text
        }
        Append(spans, style, source.substr(textStart, i - textStart));
        style = std::move(next);
        i += length;
        textStart = i;
    }
    // The text after the last tag; tags still open here simply end with the source.
    Append(spans, style, source.substr(textStart));
    return spans;
}

std::string StripRichText(std::string_view source) {
    std::string out;
    for (const RichSpan& span : ParseRichText(source)) out += span.text;
    return out;
}

} // namespace Platform
