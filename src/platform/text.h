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

    std::string text_;
    float size_ = 32;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool wrap_ = true;
    bool richText_ = true;
    float lineSpacing_ = 1;

    TextLayout layout_;
    bool layoutValid_ = false;
    float layoutScale_ = 0;
    Vector2 layoutBox_{-1, -1};
};

} // namespace Platform
