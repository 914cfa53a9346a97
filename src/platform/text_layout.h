// Lays out a label's text into positioned runs, one font face and style each:
// rich-text spans, the font fallback chain, explicit line feeds, word wrap at
// the line-break opportunities of every script (Thai included, through ICU),
// horizontal and vertical alignment. Works in pixels at the output's scale.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font_service.h"
#include "platform/geometry.h"

namespace Platform {

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

struct TextLayoutRequest {
    std::string_view text;
    bool richText = true;
    float pixelSize = 32;     // the label's size in pixels
    float scale = 1;          // pixels per world unit (for <size=N>, N in world units)
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    float boxWidth = 0;       // pixels
    float boxHeight = 0;      // pixels
    float lineSpacing = 1;    // multiple of the font's line skip
};

// One run of one face, size, style and colour. x, baseline: pixels from the
// box's top-left corner (y down). color: a <color> tag's, else the label's.
struct TextPiece {
    int face = 0;
    int pixelSize = 0;
    FontStyle style = FontStyle::Normal;
    std::optional<Color> color;
    std::string text;
    float x = 0;
    float baseline = 0;
    float width = 0;
};

struct TextLayout {
    std::vector<TextPiece> pieces;
    int lineCount = 0;
    float width = 0;   // widest line, pixels
    float height = 0;  // all lines, pixels
};

TextLayout LayoutText(const TextLayoutRequest& request, FontService& fonts);

// Byte offsets in text at which a new line may start (0 and the end excluded).
std::vector<size_t> LineBreakOpportunities(std::string_view utf8);

// The code point at text[index], advancing index; malformed bytes read as
// U+FFFD one byte at a time.
char32_t DecodeUtf8(std::string_view text, size_t& index);

} // namespace Platform
