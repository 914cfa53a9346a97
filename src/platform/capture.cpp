/*
 * Reads pixels of the drawn frame back from one current renderer, whose pointer lives here and is
 * set through Renderer::SetCurrent. World and full-screen requests become a pixel rectangle and
 * end in ScreenRect, which clips it and does the read.
 */
#include "platform/capture.h"

#include <algorithm>
#include <cmath>

#include "platform/renderer.h"
#include "platform/screen.h"

namespace Platform {
namespace {
Renderer*& CurrentRenderer() {
    static Renderer* renderer = nullptr;
    return renderer;
}
} // namespace

Renderer* Renderer::Current() { return CurrentRenderer(); }
void Renderer::SetCurrent(Renderer* renderer) { CurrentRenderer() = renderer; }

std::optional<RgbImage> Capture::ScreenRect(const RectInt& screenPixels) {
    Renderer* renderer = Renderer::Current();
    if (!renderer) return std::nullopt;
    // With an output 1080 wide, x = 1000 and width = 200 clip to 1000..1080, so 80 columns are
    // read.
    const int x0 = std::max(0, screenPixels.x);
    const int y0 = std::max(0, screenPixels.y);
    const int x1 = std::min(renderer->outputWidth(), screenPixels.x + screenPixels.width);
    const int y1 = std::min(renderer->outputHeight(), screenPixels.y + screenPixels.height);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return renderer->ReadPixels({x0, y0, x1 - x0, y1 - y0});
}

std::optional<RgbImage> Capture::WorldRect(const Rect& world) {
    const Rect s = Screen::WorldToScreen(world);
    // Rounds the edges, not the size, so rectangles that share an edge still meet: 10.4 with width
    // 5.2 spans 10 to 16.
    const int x0 = static_cast<int>(std::lround(s.x));
    const int y0 = static_cast<int>(std::lround(s.y));
    const int x1 = static_cast<int>(std::lround(s.x + s.width));
    const int y1 = static_cast<int>(std::lround(s.y + s.height));
    return ScreenRect({x0, y0, x1 - x0, y1 - y0});
}

std::optional<RgbImage> Capture::FullScreen() {
    Renderer* renderer = Renderer::Current();
    if (!renderer) return std::nullopt;
    return ScreenRect({0, 0, renderer->outputWidth(), renderer->outputHeight()});
}

} // namespace Platform
