/*
 * Turns a label's text and style into a pixel layout and draws it, redoing the layout only when
 * something it depends on has changed. The setters mark the cached layout invalid; Draw and
 * UpdateLayout both go through LayoutFor, which compares scale, box and the look's text scale with
 * the cached ones and, if they differ, looks for a size that fits. LayoutAt makes one trial layout
 * without touching the cache. The label's colour is not part of the layout and is settled at
 * drawing time.
 */
#include "platform/text.h"

#include "platform/look.h"

#include <algorithm>
#include <cmath>

#include "platform/culture.h"
#include "platform/node.h"
#include "platform/renderer.h"
#include "platform/screen.h"

namespace Platform {

Text::Text(const TextDef& def)
    : text_(def.text), size_(def.size), alignment_(def.alignment), wrap_(def.wrap), richText_(def.richText),
      lineSpacing_(def.lineSpacing), minSize_(def.minSize), fitLines_(def.fitLines), upperCase_(def.upperCase) {
    color_ = def.color;
    raycastTarget_ = def.raycastTarget;
}

void Text::SetText(std::string text) {
    // Setting the same text again keeps the layout, so it costs no more than a comparison.
    if (text == text_) return;
    text_ = std::move(text);
    layoutValid_ = false;
}

void Text::SetSize(float size) {
    if (size == size_) return;
    size_ = size;
    layoutValid_ = false;
}

void Text::SetAlignment(TextAnchor alignment) {
    alignment_ = alignment;
    layoutValid_ = false;
}

void Text::SetWrap(bool wrap) {
    wrap_ = wrap;
    layoutValid_ = false;
}

void Text::SetRichText(bool richText) {
    richText_ = richText;
    layoutValid_ = false;
}

void Text::SetLineSpacing(float spacing) {
    lineSpacing_ = spacing;
    layoutValid_ = false;
}

void Text::SetBestFit(float minSize, int fitLines) {
    minSize_ = minSize;
    fitLines_ = fitLines;
    layoutValid_ = false;
}

void Text::SetUpperCase(bool upperCase) {
    upperCase_ = upperCase;
    layoutValid_ = false;
}

namespace {

// Half a pixel of rounding; below the last line, the room a line keeps for the
// next one's ascent is not part of the text.
bool LiesInside(const TextLayout& layout, Vector2 box) {
    // A quarter of the average line height is forgiven: three lines of 120 pixels in all give 10,
    // so they pass in a box 110 high.
    const float spare = layout.lineCount > 0 ? 0.25f * layout.height / static_cast<float>(layout.lineCount) : 0;
    return layout.width <= box.x + 0.5f && layout.height - spare <= box.y + 0.5f;
}

} // namespace

Color Text::HighContrastOf(Color c) {
    // Dark text goes black and light text white, so it stands apart from its ground.
    const float luminance = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    const Color pure = luminance < 0.6f ? Color::Black() : Color::White();
    // Faint text is made more solid, 0.5 becoming 0.8 and 0.7 stopping at 1; the outer max keeps
    // alpha from falling.
    return pure.WithAlpha(std::max(c.a, std::min(1.0f, c.a * 1.6f)));
}

bool Text::Fits() const { return !layoutValid_ || LiesInside(layout_, layoutBox_); }

std::unique_ptr<Component> Text::Clone() const {
    // The cached layout is not copied, so the clone makes its own when first drawn. A new style
    // member has to be added here too.
    auto copy = std::make_unique<Text>();
    CopyGraphicTo(*copy);
    copy->text_ = text_;
    copy->size_ = size_;
    copy->alignment_ = alignment_;
    copy->wrap_ = wrap_;
    copy->richText_ = richText_;
    copy->lineSpacing_ = lineSpacing_;
    copy->minSize_ = minSize_;
    copy->fitLines_ = fitLines_;
    copy->upperCase_ = upperCase_;
    return copy;
}

bool Text::ParseAlignment(std::string_view name, TextAnchor& out) {
    // In the order of TextAnchor's values, as the index is cast to it; Place in text_layout.cpp
    // relies on the same rows of three.
    static constexpr std::string_view kNames[] = {
        "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
        "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight",
    };
    for (size_t i = 0; i < std::size(kNames); ++i) {
        if (name == kNames[i]) {
            out = static_cast<TextAnchor>(i);
            return true;
        }
    }
    return false;
}

TextLayout Text::LayoutAt(FontService& fonts, float size, float scale, Vector2 boxSize) const {
    // Must outlive the LayoutText call, because the request only views it.
    const std::string shown = upperCase_ ? Culture::ToUpper(text_) : std::string();
    TextLayoutRequest request;
    request.text = upperCase_ ? std::string_view(shown) : std::string_view(text_);
    request.richText = richText_;
    request.pixelSize = size * scale;
    request.scale = scale;
    request.alignment = alignment_;
    request.wrap = wrap_;
    request.boxWidth = boxSize.x;
    request.boxHeight = boxSize.y;
    request.lineSpacing = lineSpacing_;
    return LayoutText(request, fonts);
}

const TextLayout& Text::LayoutFor(FontService& fonts, float scale, Vector2 boxSize) {
    const float grow = Look::textScale();
    if (layoutValid_ && scale == layoutScale_ && boxSize == layoutBox_ && grow == layoutGrow_) return layout_;
    // The keys and the valid flag are stored before fitting, since Fits() reads layoutBox_ and
    // answers true while the flag is off.
    layoutScale_ = scale;
    layoutBox_ = boxSize;
    layoutGrow_ = grow;
    layoutValid_ = true;
    // Larger text where the box has room for it; best fit may still shrink it.
    const float wanted = size_ * grow;
    fittedSize_ = wanted;
    layout_ = LayoutAt(fonts, wanted, scale, boxSize);
    // Without best fit there are two candidates: size 32 with a text scale of 1.25 is tried at 40
    // and, if that overflows, laid out at 32 whether it fits or not.
    if (minSize_ <= 0 && grow != 1 && !Fits()) {
        fittedSize_ = size_;
        layout_ = LayoutAt(fonts, size_, scale, boxSize);
    }
    if (minSize_ <= 0 || minSize_ >= wanted || Fits()) return layout_;
    // Shrink one unit at a time; sizes that keep to fitLines lines first, then any that fit.
    const float step = 1;
    // With size 32, minimum 28 and one line wanted, 31 down to 28 are tried as single lines, then
    // again with any number of lines. When fitLines_ is 0 the first pass is already the
    // unrestricted one.
    for (const bool keepLines : {fitLines_ > 0, false}) {
        for (float size = wanted - step; size >= minSize_ - 0.01f; size -= step) {
            TextLayout trial = LayoutAt(fonts, size, scale, boxSize);
            if (LiesInside(trial, boxSize) && (!keepLines || trial.lineCount <= fitLines_)) {
                layout_ = std::move(trial);
                fittedSize_ = size;
                return layout_;
            }
        }
        if (!keepLines) break;
    }
    // Nothing fits: the legible minimum, reported by Fits().
    layout_ = LayoutAt(fonts, minSize_, scale, boxSize);
    fittedSize_ = minSize_;
    return layout_;
}

const TextLayout& Text::UpdateLayout() {
    Renderer* renderer = Renderer::Current();
    if (!renderer || !node()) return layout_;
    const float scale = Screen::canvasScale() * node()->LocalToWorld().scale.y;
    const Rect r = node()->rect();
    return LayoutFor(renderer->fonts(), scale, {std::round(r.width * scale), std::round(r.height * scale)});
}

void Text::Draw(const DrawContext& context) {
    if (text_.empty()) return;
    Color c = drawColor(context.alpha);
    if (c.a <= 0) return;
    if (Look::highContrast()) c = HighContrastOf(c);
    const float scale = Screen::canvasScale() * context.toWorld.scale.y;
    const Rect& world = context.worldRect;
    // Rounded to whole pixels, so a box that moves by a fraction of one does not force a new
    // layout.
    const Vector2 box{std::round(world.width * Screen::canvasScale()), std::round(world.height * Screen::canvasScale())};
    const TextLayout& layout = LayoutFor(context.renderer.fonts(), scale, box);
    context.renderer.DrawText(layout, {world.x, world.y + world.height}, c);
}

} // namespace Platform
