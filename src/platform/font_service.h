// What text layout needs from the font backend: which face of the fallback
// chain draws a character, how wide a run is and how tall a line is.
// Sizes are in pixels; faces are small integers owned by the backend.
#pragma once

#include <string_view>

namespace Platform {

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

struct FontMetrics {
    float ascent = 0;    // baseline to the top of the tallest glyphs
    float descent = 0;   // baseline to the bottom (positive)
    float lineSkip = 0;  // baseline to baseline
};

class FontService {
public:
    virtual ~FontService() = default;
    // The face for a character; previousFace keeps combining marks and
    // joiners with the character they belong to (-1 at a run's start).
    virtual int FaceFor(char32_t codepoint, int previousFace) = 0;
    // Advance width of a run of one face, shaped as a whole.
    virtual float Measure(int face, int pixelSize, FontStyle style, std::string_view utf8) = 0;
    virtual FontMetrics Metrics(int face, int pixelSize) = 0;
};

} // namespace Platform
