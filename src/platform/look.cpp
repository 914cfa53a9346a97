/*
 * Holds the high-contrast and text-scale settings in one static state. Both setters skip an
 * unchanged value; otherwise they store it, then raise the generation and request a frame through
 * Changed.
 */
#include "platform/look.h"

#include <algorithm>

#include "platform/frame_loop.h"

namespace Platform {

namespace {

struct LookState {
    bool highContrast = false;
    float textScale = 1;
    uint64_t generation = 0;
};

LookState& State() {
    static LookState state;
    return state;
}

void Changed() {
    ++State().generation;
    FrameLoop::RequestFrame();
}

} // namespace

bool Look::highContrast() { return State().highContrast; }

void Look::SetHighContrast(bool on) {
    if (State().highContrast == on) return;
    State().highContrast = on;
    Changed();
}

float Look::textScale() { return State().textScale; }

void Look::SetTextScale(float scale) {
    scale = std::clamp(scale, 0.5f, 2.0f);
    // Compared after clamping: asking for 3 while at 2 changes nothing.
    if (State().textScale == scale) return;
    State().textScale = scale;
    Changed();
}

uint64_t Look::generation() { return State().generation; }

} // namespace Platform
