// Screen capture into an RGB image and PNG files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace Platform {

// 24 bits per pixel, rows top first.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    bool empty() const { return width <= 0 || height <= 0; }
    // R, G, B of the pixel at (x, y), y counted from the top row.
    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 3]; }
};

class Capture {
public:
    // The pixels of the last drawn frame inside a rectangle of screen pixels
    // (origin bottom left, as Screen uses), clipped to the screen. Call it
    // after drawing (a routine waiting for EndOfFrame); nothing when no
    // renderer is running or the rectangle is empty.
    static std::optional<RgbImage> ScreenRect(const RectInt& screenPixels);
    // The same for a rectangle in world units (a node's world rectangle).
    static std::optional<RgbImage> WorldRect(const Rect& world);
    static std::optional<RgbImage> FullScreen();
};

// PNG through the image library. Errors are logged with the path.
bool WritePng(const RgbImage& image, const std::string& path);
std::optional<RgbImage> ReadPng(const std::string& path);

} // namespace Platform
