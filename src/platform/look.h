// Look: the accessibility choices every screen follows, the high-contrast
// look and the text scale. Text draws at its size times textScale (best fit
// still keeps it in its box); widgets that have a high-contrast form read
// highContrast when they draw. A change asks for a new frame.
#pragma once

#include <cstdint>

namespace Platform {

class Look {
public:
    static constexpr float kLargeTextScale = 1.25f;

    static bool highContrast();
    static void SetHighContrast(bool on);
    static float textScale();
    static void SetTextScale(float scale);
    // Grows on every change, so caches of drawn looks can tell they are stale.
    static uint64_t generation();
};

} // namespace Platform
