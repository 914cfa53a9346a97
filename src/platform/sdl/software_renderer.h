// The Renderer as plain pixel code: the frame is drawn into a 32-bit buffer in
// memory, the same way for the headless backend (tests, the driver) and for
// the window, which only uploads the changed parts. One drawing path means
// the pictures tests look at are the pictures players see.
//
// A frame's drawing calls are recorded (draw_list.h) and painted at its end
// (EndFrame, or when its pixels are read): only where the frame differs from
// the one before, so a frame that changes nothing paints nothing. Drawing
// calls outside a frame (BeginFrame .. EndFrame) paint at once.
//
// Glyph runs (SDL2_ttf) and circle corners are cached as 8-bit coverage;
// sprites are cached resampled to the sizes they are drawn at (scaled_sprites.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/renderer.h"
#include "platform/sdl/draw_list.h"
#include "platform/sdl/scaled_sprites.h"
#include "platform/sdl/sdl_fonts.h"

namespace Platform {

class SoftwareRenderer : public Renderer {
public:
    // What the last painted frame cost.
    struct FrameStats {
        size_t operations = 0;      // drawing operations recorded
        size_t regions = 0;         // damaged rectangles repainted
        int64_t damagedArea = 0;    // pixels in them
        uint64_t pixelsPainted = 0; // pixel writes (clears, fills, blends, copies)
    };

    SoftwareRenderer(int width, int height);
    ~SoftwareRenderer() override;

    // A new output size (window resize); the next frame draws at that size.
    void Resize(int width, int height);
    // 0x00RRGGBB, rows top first, outputWidth() pixels a row; the frame drawn so far.
    const uint32_t* pixels() {
        EndFrame();
        return pixels_.data();
    }

    int outputWidth() const override { return width_; }
    int outputHeight() const override { return height_; }
    void BeginFrame(Color background) override;
    void EndFrame() override;
    void FillRect(const Rect& world, Color color) override;
    void FillRoundedRect(const Rect& world, float radius, Color color) override;
    void DrawSprite(const Sprite& sprite, const Rect& world, Color tint) override;
    void DrawText(const TextLayout& layout, Vector2 topLeft, Color color) override;
    void PushClip(const Rect& world) override;
    void PopClip() override;
    FontService& fonts() override { return fonts_; }
    std::optional<RgbImage> ReadPixels(const RectInt& screenPixels) override;
    void Present() override {}

    const FrameStats& lastFrame() const { return stats_; }
    bool lastFrameChanged() const override { return stats_.regions > 0; }
    // The next frame repaints every pixel, as if nothing had been drawn before.
    void InvalidateAll() { repaintAll_ = true; }
    // The rectangles whose pixels changed since the last call (what the window
    // uploads); they cover every pixel painted meanwhile.
    std::vector<PixelBox> TakeChangedRegions();

    size_t cachedTextCount() const { return text_.size(); }
    const ScaledSpriteCache& scaledSprites() const { return scaled_; }

private:
    struct Coverage {
        int width = 0, height = 0;
        std::vector<uint8_t> alpha;
        uint64_t serial = 0;  // never reused, so a drawing of it is known across frames
        uint64_t lastUsed = 0;
    };

    PixelBox ToPixels(const Rect& world) const;
    PixelBox clip() const;
    void Record(const DrawOp& op);
    void RecordFill(const PixelBox& box, Color color);
    // Coverage bitmap drawn with its top-left at (x, y); src limits it to a part.
    void RecordStamp(const Coverage& coverage, int x, int y, PixelBox src, Color color);
    void Repaint(const PixelBox& region);
    // Paints op's pixels inside limit (within op.bounds).
    void Paint(const DrawOp& op, const PixelBox& limit);
    void PaintFill(const PixelBox& b, uint32_t packed, uint32_t alpha);
    void PaintStamp(const DrawOp& op, const PixelBox& b);
    void PaintSprite(const DrawOp& op, const PixelBox& b);
    const Coverage* Glyphs(const struct TextPiece& piece, int& ascent);
    const Coverage& Circle(int radius);
    void Sweep();

    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
    std::vector<PixelBox> clips_;
    // The frame being recorded, and the one the pixels show.
    bool recording_ = false;
    std::vector<DrawOp> ops_;
    std::vector<DrawOp> shown_;
    std::vector<std::shared_ptr<const Sprite>> drawnSprites_;  // alive until the frame is painted
    uint32_t background_ = 0, shownBackground_ = 0;
    bool repaintAll_ = true;
    DamageRegions changed_;
    FrameStats stats_;

    SdlFonts fonts_;
    uint64_t frame_ = 0;
    uint64_t nextSerial_ = 1;
    std::unordered_map<std::string, Coverage> text_;
    std::string textKey_;
    std::unordered_map<int, Coverage> circles_;
    ScaledSpriteCache scaled_;
    std::vector<uint32_t> rowRgb_;  // one sampled row of a sprite drawn directly
    std::vector<uint8_t> rowAlpha_;
};

} // namespace Platform
