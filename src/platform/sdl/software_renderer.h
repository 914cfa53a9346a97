// The Renderer as plain pixel code: the frame is drawn into a 32-bit buffer in
// memory, the same way for the headless backend (tests, the driver) and for
// the window, which only uploads the finished buffer. One drawing path means
// the pictures tests look at are the pictures players see.
//
// Glyph runs (SDL2_ttf) and circle corners are cached as 8-bit coverage;
// sprites are cached resampled to the sizes they are drawn at (scaled_sprites.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/renderer.h"
#include "platform/sdl/scaled_sprites.h"
#include "platform/sdl/sdl_fonts.h"

namespace Platform {

class SoftwareRenderer : public Renderer {
public:
    SoftwareRenderer(int width, int height);
    ~SoftwareRenderer() override;

    // A new output size (window resize); the next frame draws at that size.
    void Resize(int width, int height);
    // 0x00RRGGBB, rows top first, outputWidth() pixels a row; the frame drawn so far.
    const uint32_t* pixels() {
        ClearIfPending();
        return pixels_.data();
    }

    int outputWidth() const override { return width_; }
    int outputHeight() const override { return height_; }
    void BeginFrame(Color background) override;
    void FillRect(const Rect& world, Color color) override;
    void FillRoundedRect(const Rect& world, float radius, Color color) override;
    void DrawSprite(const Sprite& sprite, const Rect& world, Color tint) override;
    void DrawText(const TextLayout& layout, Vector2 topLeft, Color color) override;
    void PushClip(const Rect& world) override;
    void PopClip() override;
    FontService& fonts() override { return fonts_; }
    std::optional<RgbImage> ReadPixels(const RectInt& screenPixels) override;
    void Present() override {}

    size_t cachedTextCount() const { return text_.size(); }
    const ScaledSpriteCache& scaledSprites() const { return scaled_; }

private:
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels, end exclusive
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    struct Coverage {
        int width = 0, height = 0;
        std::vector<uint8_t> alpha;
        uint64_t lastUsed = 0;
    };

    Box ToPixels(const Rect& world) const;
    Box Clipped(Box b) const;
    void ClearIfPending();
    void Fill(const Box& box, Color color);
    // Coverage bitmap drawn with its top-left at (x, y); src limits it to a part.
    void Stamp(const Coverage& coverage, int x, int y, Box src, Color color);
    const Coverage* Glyphs(const struct TextPiece& piece, int& ascent);
    const Coverage& Circle(int radius);
    void Sweep();

    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
    std::optional<uint32_t> pendingClear_;
    std::vector<Box> clips_;
    SdlFonts fonts_;
    uint64_t frame_ = 0;
    std::unordered_map<std::string, Coverage> text_;
    std::string textKey_;
    std::unordered_map<int, Coverage> circles_;
    ScaledSpriteCache scaled_;
    std::vector<uint32_t> rowRgb_;  // one sampled row of a sprite drawn directly
    std::vector<uint8_t> rowAlpha_;
};

} // namespace Platform
