// A renderer that draws into memory with no display at all (headless runs,
// tests, benchmarks). No SDL types here, so the headless backend stays free
// of SDL headers.
#pragma once

#include <memory>

#include "platform/renderer.h"

namespace Platform {

// Nothing (and a logged error) when the surface cannot be made.
std::unique_ptr<Renderer> CreateSurfaceRenderer(int width, int height);

} // namespace Platform
