// The drawing interface the scene uses; the SDL adapter implements it for the
// window and for the headless surface. All rectangles are in world units; the
// renderer maps them into the letterboxed canvas (Screen).
#pragma once

#include <optional>

#include "platform/capture.h"
#include "platform/geometry.h"
#include "platform/sprite.h"

namespace Platform {

class FontService;
struct TextLayout;

class Renderer {
public:
    virtual ~Renderer() = default;

    // Output size in pixels (the window's drawable size or the surface's).
    virtual int outputWidth() const = 0;
    virtual int outputHeight() const = 0;

    // Starts a new frame on this background (letterbox bars included).
    virtual void BeginFrame(Color background) = 0;
    // The frame's drawing is complete (the scene's draw phase calls it; reading
    // pixels ends the frame too).
    virtual void EndFrame() {}
    // Whether the last ended frame changed any pixel.
    virtual bool lastFrameChanged() const { return true; }
    virtual void FillRect(const Rect& world, Color color) = 0;
    virtual void FillRoundedRect(const Rect& world, float radius, Color color) = 0;
    virtual void DrawSprite(const Sprite& sprite, const Rect& world, Color tint) = 0;
    // A laid-out text whose box's top-left corner is at topLeft (world units);
    // pieces without a colour of their own take color, the others take its alpha.
    virtual void DrawText(const TextLayout& layout, Vector2 topLeft, Color color) = 0;

    // Later drawing is clipped to the intersection with this rectangle.
    virtual void PushClip(const Rect& world) = 0;
    virtual void PopClip() = 0;

    virtual FontService& fonts() = 0;

    // Pixels of the frame drawn so far; rectangle in screen pixels (bottom-left origin).
    virtual std::optional<RgbImage> ReadPixels(const RectInt& screenPixels) = 0;
    virtual void Present() = 0;

    // The renderer of the running backend (capture and text measuring use it).
    static Renderer* Current();
    static void SetCurrent(Renderer* renderer);
};

// What a component's Draw receives: where its node sits this frame.
struct DrawContext {
    Renderer& renderer;
    Transform2D toWorld;
    Rect localRect;
    Rect worldRect;
    float alpha = 1;  // product of the group alphas above (CanvasGroup)
};

} // namespace Platform
