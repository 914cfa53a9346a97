/*
 * Breaks text into lines and places it as runs of one font face and style, in pixels. Constructing
 * a Layouter flattens the rich-text spans into plain_ and records their styles in ranges_; Run
 * then cuts the plain text at newlines, BreakParagraph wraps each paragraph to the box width, and
 * Place measures and aligns the lines. The steps hand each other byte offsets into plain_, which
 * must fall on character starts.
 */
#include "platform/text_layout.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/rich_text.h"

namespace Platform {
namespace {

// Ranges follow one another without gaps, in text order; RangeAt depends on that.
struct StyledRange {
    size_t begin, end;  // bytes of the plain text
    int pixelSize;
    FontStyle style;
    std::optional<Color> color;
};

// A run of one face and style, not yet placed.
struct Run {
    size_t begin, end;
    int face;
    // Points into ranges_, which must not grow once the constructor is done.
    const StyledRange* range;
};

struct Line {
    size_t begin, end;  // bytes of the plain text, trailing spaces excluded
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

FontStyle StyleOf(bool bold, bool italic) {
    return static_cast<FontStyle>((bold ? 1 : 0) | (italic ? 2 : 0));
}

class Layouter {
public:
    Layouter(const TextLayoutRequest& request, FontService& fonts) : request_(request), fonts_(fonts) {
        const int basePixels = std::max(1, static_cast<int>(std::lround(request.pixelSize)));
        if (request.richText) {
            for (const RichSpan& span : ParseRichText(request.text)) {
                // A span's size is still unscaled, unlike request.pixelSize. A size of 0.3 pixels
                // would round to 0, hence the floor of 1.
                const int px = span.size ? std::max(1, static_cast<int>(std::lround(*span.size * request.scale)))
                                         : basePixels;
                AddRange(span.text, px, StyleOf(span.bold, span.italic), span.color);
            }
        } else {
            AddRange(request.text, basePixels, FontStyle::Normal, std::nullopt);
        }
        // Empty text still needs a range: RangeAt falls back on the last one, and the empty line
        // takes its height from it.
        if (ranges_.empty()) ranges_.push_back({0, 0, basePixels, FontStyle::Normal, std::nullopt});
    }

    TextLayout Run() {
        std::vector<Line> lines;
        size_t start = 0;
        // "ab\n" gives [0, 2) and then [3, 3), so a final newline adds an empty line.
        while (true) {
            const size_t feed = plain_.find('\n', start);
            const size_t end = feed == std::string::npos ? plain_.size() : feed;
            BreakParagraph(start, end, lines);
            if (feed == std::string::npos) break;
            start = feed + 1;
        }
        return Place(lines);
    }

private:
    void AddRange(std::string_view text, int px, FontStyle style, std::optional<Color> color) {
        const size_t begin = plain_.size();
        plain_ += text;
        ranges_.push_back({begin, plain_.size(), px, style, color});
    }

    const StyledRange& RangeAt(size_t byte) const {
        for (const StyledRange& r : ranges_) {
            if (byte < r.end) return r;
        }
        return ranges_.back();
    }

    // Runs of one face and one styled range covering [begin, end).
    std::vector<struct Run> RunsOf(size_t begin, size_t end) {
        std::vector<struct Run> runs;
        int previousFace = -1;
        size_t i = begin;
        while (i < end) {
            const size_t at = i;
            const char32_t cp = DecodeUtf8(plain_, i);
            const StyledRange& range = RangeAt(at);
            const int face = fonts_.FaceFor(cp, previousFace);
            previousFace = face;
            if (!runs.empty() && runs.back().face == face && runs.back().range == &range) {
                runs.back().end = i;
            } else {
                runs.push_back({at, i, face, &range});
            }
        }
        return runs;
    }

    float Width(size_t begin, size_t end) {
        float width = 0;
        // Measured run by run as in Place, so a line found to fit here has the same width when
        // placed.
        for (const struct Run& run : RunsOf(begin, end)) {
            width += fonts_.Measure(run.face, run.range->pixelSize, run.range->style,
                                    std::string_view(plain_).substr(run.begin, run.end - run.begin));
        }
        return width;
    }

    size_t TrimEnd(size_t begin, size_t end) const {
        while (end > begin && IsSpace(plain_[end - 1])) --end;
        return end;
    }

    // Greedy: each line takes segments while they fit. With characters one unit wide and a limit
    // of 6, "aaa bb cc" has stops 4, 7 and 9; the first two fit and the third does not, so the
    // lines are [0, 6) and [7, 9). Spaces before a stop do not count towards the width.
    void BreakParagraph(size_t begin, size_t end, std::vector<Line>& lines) {
        const float limit = request_.boxWidth;
        if (!request_.wrap || limit <= 0 || Width(begin, TrimEnd(begin, end)) <= limit) {
            lines.push_back({begin, TrimEnd(begin, end)});
            return;
        }
        std::vector<size_t> stops;
        for (size_t offset : LineBreakOpportunities(std::string_view(plain_).substr(begin, end - begin))) {
            stops.push_back(begin + offset);
        }
        // The break list leaves out the end of the text; without it the last segment would never
        // be measured.
        stops.push_back(end);

        size_t lineStart = begin;
        size_t lineEnd = begin;  // end of the last segment that fitted
        for (size_t stop : stops) {
            if (Width(lineStart, TrimEnd(lineStart, stop)) <= limit) {
                lineEnd = stop;
                continue;
            }
            if (lineEnd > lineStart) {
                lines.push_back({lineStart, TrimEnd(lineStart, lineEnd)});
                lineStart = lineEnd;
            }
            // The segment alone may still be too wide: break it between characters.
            while (lineStart < stop && Width(lineStart, TrimEnd(lineStart, stop)) > limit) {
                // At least one character is cut each time, so the loop ends even when the box is
                // narrower than a glyph. "abcdefgh" with a limit of 3 yields "abc" and "def", and
                // "gh" stays as the start of the next line.
                const size_t cut = LongestFit(lineStart, stop, limit);
                lines.push_back({lineStart, cut});
                lineStart = cut;
            }
            lineEnd = stop;
        }
        // Nothing is left when the last cut reached the end; an unconditional push would add an
        // empty line.
        if (lineStart < end) lines.push_back({lineStart, TrimEnd(lineStart, end)});
    }

    // The longest prefix of [begin, end) that fits, at least one character
    // with its combining marks (Thai vowels and tone marks, accents).
    size_t LongestFit(size_t begin, size_t end, float limit) {
        size_t fit = NextCluster(begin, end);
        while (fit < end) {
            const size_t next = NextCluster(fit, end);
            if (Width(begin, next) > limit) break;
            fit = next;
        }
        return fit;
    }

    size_t NextCluster(size_t i, size_t end) const {
        DecodeUtf8(plain_, i);
        while (i < end) {
            // An "e" followed by U+0301 takes 1 + 2 bytes, so from 0 the result is 3. Decoding on
            // a copy leaves the next base character unconsumed.
            size_t probe = i;
            if (!IsCombining(DecodeUtf8(plain_, probe))) break;
            i = probe;
        }
        return i;
    }

    static bool IsCombining(char32_t cp) {
        return (cp >= 0x0300 && cp <= 0x036F) || cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) ||
               (cp >= 0x0E47 && cp <= 0x0E4E) || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F);
    }

    TextLayout Place(const std::vector<Line>& lines) {
        TextLayout layout;
        layout.lineCount = static_cast<int>(lines.size());
        struct Placed {
            std::vector<TextPiece> pieces;
            float width = 0, ascent = 0, height = 0;
        };
        // Two passes are needed: middle and lower alignment depend on the total height, known only
        // once every line is measured.
        std::vector<Placed> placed;
        placed.reserve(lines.size());
        float total = 0;
        for (const Line& line : lines) {
            Placed p;
            float x = 0;
            for (const struct Run& run : RunsOf(line.begin, line.end)) {
                TextPiece piece;
                piece.face = run.face;
                piece.pixelSize = run.range->pixelSize;
                piece.style = run.range->style;
                piece.color = run.range->color;
                piece.text = plain_.substr(run.begin, run.end - run.begin);
                piece.width = fonts_.Measure(run.face, piece.pixelSize, piece.style, piece.text);
                piece.x = x;
                x += piece.width;
                const FontMetrics m = fonts_.Metrics(run.face, piece.pixelSize);
                p.ascent = std::max(p.ascent, m.ascent);
                p.height = std::max(p.height, m.lineSkip);
                p.pieces.push_back(std::move(piece));
            }
            // A blank line has no run to measure and would otherwise collapse to no height.
            if (p.pieces.empty()) {
                const FontMetrics m = fonts_.Metrics(0, RangeAt(line.begin).pixelSize);
                p.ascent = m.ascent;
                p.height = m.lineSkip;
            }
            p.width = x;
            // Spacing stretches the step to the next line but not the ascent, so the first
            // baseline of upper-aligned text stays put.
            p.height *= request_.lineSpacing;
            total += p.height;
            layout.width = std::max(layout.width, x);
            placed.push_back(std::move(p));
        }
        layout.height = total;

        // LowerCenter is 7: 7 % 3 = 1 is the centre column, 7 / 3 = 2 the bottom row.
        const int column = static_cast<int>(request_.alignment) % 3;
        const int row = static_cast<int>(request_.alignment) / 3;
        float y = 0;
        // Text 140 high in a box of 100 starts at -20 and overhangs equally above and below.
        if (row == 1) y = (request_.boxHeight - total) / 2;
        if (row == 2) y = request_.boxHeight - total;
        for (Placed& p : placed) {
            float dx = 0;
            if (column == 1) dx = (request_.boxWidth - p.width) / 2;
            if (column == 2) dx = request_.boxWidth - p.width;
            for (TextPiece& piece : p.pieces) {
                // Rounded only here, so rounding errors do not add up along the line.
                piece.x = std::round(piece.x + dx);
                piece.baseline = std::round(y + p.ascent);
                layout.pieces.push_back(std::move(piece));
            }
            y += p.height;
        }
        return layout;
    }

    const TextLayoutRequest& request_;
    FontService& fonts_;
    std::string plain_;
    std::vector<StyledRange> ranges_;
};

} // namespace

// Decodes one character and moves index past it; index must lie inside the text. Malformed input
// gives U+FFFD and moves on by one byte, so callers' loops always advance. The bytes E0 B8 B1
// build up 0, 0x38 and then 0xE31, and index grows by 3.
char32_t DecodeUtf8(std::string_view text, size_t& index) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(index);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) { ++index; return lead; }
    if ((lead & 0xE0) == 0xC0) { extra = 1; cp = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; cp = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; cp = lead & 0x07; }
    else { ++index; return 0xFFFD; }
    if (index + extra >= text.size()) {
        ++index;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char b = byte(index + k);
        if ((b & 0xC0) != 0x80) { ++index; return 0xFFFD; }
        cp = (cp << 6) | (b & 0x3F);
    }
    index += static_cast<size_t>(extra) + 1;
    return cp;
}

namespace {

bool IsHangul(char32_t cp) {
    return (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3130 && cp <= 0x318F);
}

// Korean is set in words like Latin text: a line breaks at spaces, not
// between two syllables of one word (the default rules allow both).
bool InsideHangulWord(std::string_view utf8, size_t offset) {
    // From offset 3, between two three-byte syllables, the loop stops at 1, just after the lead
    // byte, and the decrement below lands on 0. Offset must be less than the size, as a character
    // is decoded there.
    size_t before = offset;
    while (before > 0 && (static_cast<unsigned char>(utf8[before - 1]) & 0xC0) == 0x80) --before;
    if (before == 0) return false;
    --before;
    size_t at = offset;
    return IsHangul(DecodeUtf8(utf8, before)) && IsHangul(DecodeUtf8(utf8, at));
}

} // namespace

// Returns ascending byte offsets at which a new line may start, leaving out 0 and the end.
std::vector<size_t> LineBreakOpportunities(std::string_view utf8) {
    std::vector<size_t> stops;
    if (utf8.empty()) return stops;
    // Creating an iterator is slow, so each thread keeps one; if creation fails it stays null and
    // is tried again at the next call.
    static thread_local std::unique_ptr<icu::BreakIterator> iterator;
    UErrorCode status = U_ZERO_ERROR;
    if (!iterator) {
        iterator.reset(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) iterator.reset();
    }
    if (!iterator) {
        // Without ICU's data, spaces still break.
        for (size_t i = 1; i < utf8.size(); ++i) {
            // "a  b" gives only 3: the break comes after the last of several spaces.
            if (utf8[i - 1] == ' ' && utf8[i] != ' ') stops.push_back(i);
        }
        return stops;
    }
    status = U_ZERO_ERROR;
    // Opened as UTF-8, the text yields boundaries as byte offsets, with no conversion from UTF-16
    // positions.
    UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    if (U_FAILURE(status)) return stops;
    // The iterator keeps its own copy of the UText (which points at utf8).
    iterator->setText(text, status);
    utext_close(text);
    if (U_FAILURE(status)) return stops;
    for (int32_t b = iterator->next(); b != icu::BreakIterator::DONE; b = iterator->next()) {
        if (b > 0 && static_cast<size_t>(b) < utf8.size() && !InsideHangulWord(utf8, static_cast<size_t>(b)))
            stops.push_back(static_cast<size_t>(b));
    }
    return stops;
}

TextLayout LayoutText(const TextLayoutRequest& request, FontService& fonts) {
    // Holds references to request and fonts, so it must not outlive this call.
    Layouter layouter(request, fonts);
    return layouter.Run();
}

} // namespace Platform
