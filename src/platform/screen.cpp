/*
 * Holds one process-wide output size and optional safe area, and works out the canvas mapping from
 * them on demand, so a new size applies to the next call with nothing to refresh. The conversions
 * share canvasScale and canvasOffset, which keeps the two directions inverse.
 */
#include "platform/screen.h"

#include <algorithm>

#include "platform/scene.h"

namespace Platform {
namespace {

struct ScreenState {
    int width = static_cast<int>(Scene::kDesignWidth);
    int height = static_cast<int>(Scene::kDesignHeight);
    std::optional<Rect> safeArea;
};

ScreenState& State() {
    static ScreenState state;
    return state;
}

} // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }

void Screen::SetSize(int widthPixels, int heightPixels) {
    // At least one pixel keeps canvasScale above zero, since ScreenToWorld divides by it.
    State().width = std::max(1, widthPixels);
    State().height = std::max(1, heightPixels);
}

Rect Screen::safeArea() {
    // An override is returned as given, so it does not follow a later SetSize.
    if (State().safeArea) return *State().safeArea;
    return {0, 0, static_cast<float>(width()), static_cast<float>(height())};
}

void Screen::SetSafeAreaOverride(std::optional<Rect> area) { State().safeArea = area; }

float Screen::canvasScale() {
    // The smaller ratio fits both sides: 1440x1280 gives min(2, 1) = 1, and canvasOffset then
    // centres the canvas with (1440 - 720) / 2 = 360 pixels on the left.
    return std::min(static_cast<float>(width()) / Scene::kDesignWidth,
                    static_cast<float>(height()) / Scene::kDesignHeight);
}

Vector2 Screen::canvasOffset() {
    const float s = canvasScale();
    return {(static_cast<float>(width()) - Scene::kDesignWidth * s) / 2,
            (static_cast<float>(height()) - Scene::kDesignHeight * s) / 2};
}

Rect Screen::canvasRect() {
    const Vector2 o = canvasOffset();
    const float s = canvasScale();
    return {o.x, o.y, Scene::kDesignWidth * s, Scene::kDesignHeight * s};
}

Vector2 Screen::WorldToScreen(Vector2 world) { return canvasOffset() + world * canvasScale(); }

Vector2 Screen::ScreenToWorld(Vector2 screen) {
    const float s = canvasScale();
    const Vector2 o = canvasOffset();
    return {(screen.x - o.x) / s, (screen.y - o.y) / s};
}

Rect Screen::WorldToScreen(const Rect& world) {
    const Vector2 a = WorldToScreen(world.min());
    const float s = canvasScale();
    return {a.x, a.y, world.width * s, world.height * s};
}

Vector2 Screen::WindowToWorld(float windowX, float windowY) {
    return ScreenToWorld({windowX, static_cast<float>(height()) - windowY});
}

} // namespace Platform
