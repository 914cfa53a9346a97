/*
 * Turns the screen's safe area into anchors for the component's node, so the node covers just that
 * part of its parent. Each call works from the current screen and parent, with nothing kept
 * between calls.
 */
#include "platform/safe_area.h"

#include <cmath>

#include "platform/node.h"
#include "platform/screen.h"

namespace Platform {

bool SafeArea::IsNotched() {
    return std::abs(Screen::safeArea().height - static_cast<float>(Screen::height())) > 0.5f;
}

void SafeArea::Fit() {
    Node* n = node();
    if (!n) return;
    // The safe area in world units, then in the parent's rectangle.
    const Rect screen = Screen::safeArea();
    const Vector2 a = Screen::ScreenToWorld(screen.min());
    const Vector2 b = Screen::ScreenToWorld(screen.max());
    const Node* parent = n->parent();
    const Rect parentWorld = parent ? parent->WorldRect() : Rect{0, 0, 720, 1280};
    if (parentWorld.width <= 0 || parentWorld.height <= 0) return;
    auto fraction = [](float v, float origin, float size) { return (v - origin) / size; };
    // Each corner is clamped to the parent, then written as a fraction of it: in a parent 1280
    // high at y 0, a safe top at 1180 gives 1180 / 1280, about 0.92.
    n->SetAnchors({fraction(std::max(a.x, parentWorld.x), parentWorld.x, parentWorld.width),
                   fraction(std::max(a.y, parentWorld.y), parentWorld.y, parentWorld.height)},
                  {fraction(std::min(b.x, parentWorld.x + parentWorld.width), parentWorld.x, parentWorld.width),
                   fraction(std::min(b.y, parentWorld.y + parentWorld.height), parentWorld.y, parentWorld.height)});
    n->SetSizeDelta({0, 0});
    n->SetAnchoredPosition({0, 0});
}

} // namespace Platform
