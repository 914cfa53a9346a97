// Text: a label. UTF-8 text with the rich-text tags of rich_text.h, a size in
// world units, a colour, alignment and word wrap. Drawn with the font fallback
// chain; the layout is kept until the text, style or box changes.
#pragma once

#include <string>

#include "platform/graphic.h"
#include "platform/text_layout.h"

namespace Platform {

struct TextDef {
    std::string text;
    float size = 32;
    Color color = Color::White();
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool richText = true;
    float lineSpacing = 1;
    bool raycastTarget = false;
    // Best fit: above 0, the size shrinks step by step towards this one until the text fits its box.
    float minSize = 0;
    // With best fit, sizes that fit in this many lines are tried before more lines (0: any).
    int fitLines = 0;
    // Drawn in capitals; text() keeps the letters as set.
    bool upperCase = false;
};

class Text : public Graphic {
public:
    Text() { raycastTarget_ = false; }
    explicit Text(const TextDef& def);

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    float size() const { return size_; }
    void SetSize(float size);
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor alignment);
    bool wrap() const { return wrap_; }
    void SetWrap(bool wrap);
    bool richText() const { return richText_; }
    void SetRichText(bool richText);
    void SetLineSpacing(float spacing);
    // Best fit between size() and minSize (0 switches it off); see TextDef.
    void SetBestFit(float minSize, int fitLines = 0);
    void SetUpperCase(bool upperCase);

    // The size the text was last laid out at (below size() when best fit shrank it).
    float fittedSize() const { return fittedSize_; }
    // The colour a text of colour c is drawn in with the high-contrast look.
    static Color HighContrastOf(Color c);
    // Whether the last layout lies inside the label's box (true before any layout).
    bool Fits() const;

    // The layout as last drawn (pixels at the scale it was drawn at).
    const TextLayout& layout() const { return layout_; }
    // Lays out now with the current renderer's fonts (tests, size queries).
    const TextLayout& UpdateLayout();

    std::unique_ptr<Component> Clone() const override;

    // "UpperLeft" ... "LowerRight"; false for other names.
    static bool ParseAlignment(std::string_view name, TextAnchor& out);

protected:
    void Draw(const DrawContext& context) override;

private:
    const TextLayout& LayoutFor(FontService& fonts, float scale, Vector2 boxSize);
    TextLayout LayoutAt(FontService& fonts, float size, float scale, Vector2 boxSize) const;

    std::string text_;
    float size_ = 32;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool wrap_ = true;
    bool richText_ = true;
    float lineSpacing_ = 1;
    float minSize_ = 0;
    int fitLines_ = 0;
    bool upperCase_ = false;

    TextLayout layout_;
    float fittedSize_ = 0;
    bool layoutValid_ = false;
    float layoutScale_ = 0;
    float layoutGrow_ = 1;  // Look::textScale() the layout was made for
    Vector2 layoutBox_{-1, -1};
};

} // namespace Platform
