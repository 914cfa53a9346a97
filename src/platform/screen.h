// The output surface as the game sees it: its size in pixels, where the
// 720x1280 canvas sits in it (scaled to fit, letterboxed), and the safe area.
// Screen coordinates are pixels with the origin at the bottom left, y up.
#pragma once

#include <optional>

#include "platform/geometry.h"

namespace Platform {

class Screen {
public:
    static int width();
    static int height();
    // Backends report the output size (window resize, headless surface).
    static void SetSize(int widthPixels, int heightPixels);

    // The part of the screen not covered by notches or system bars. The
    // desktop has none, so this is the whole screen unless overridden.
    static Rect safeArea();
    static void SetSafeAreaOverride(std::optional<Rect> area);

    // Pixels per world unit, and the screen position of the canvas's bottom left.
    static float canvasScale();
    static Vector2 canvasOffset();
    // The canvas in screen pixels (the letterboxed area).
    static Rect canvasRect();

    static Vector2 WorldToScreen(Vector2 world);
    static Vector2 ScreenToWorld(Vector2 screen);
    static Rect WorldToScreen(const Rect& world);
    // Window pixel coordinates (origin top left, y down) to world units.
    static Vector2 WindowToWorld(float windowX, float windowY);
};

} // namespace Platform
