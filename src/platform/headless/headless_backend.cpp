/*
 * Builds a software-rendered backend and steps its frames, either until Quit or for a given
 * number.
 */
#include "platform/headless/headless_backend.h"

#include "platform/frame_clock.h"
#include "platform/screen.h"
#include "platform/sdl/surface_renderer.h"

namespace Platform {

HeadlessBackend::HeadlessBackend(std::unique_ptr<Renderer> renderer) : renderer_(std::move(renderer)) {}

// Runs before the members are destroyed, so renderer_ still exists while uninstalling.
HeadlessBackend::~HeadlessBackend() { Uninstall(); }

std::unique_ptr<HeadlessBackend> HeadlessBackend::Create(int width, int height) {
    std::unique_ptr<Renderer> renderer = CreateSurfaceRenderer(width, height);
    // Checked before the screen size and clock are touched, so a failure leaves both as they were.
    if (!renderer) return nullptr;
    Screen::SetSize(width, height);
    FrameClock::UseFixedStep();
    auto backend = std::unique_ptr<HeadlessBackend>(new HeadlessBackend(std::move(renderer)));
    backend->Install();
    return backend;
}

int HeadlessBackend::Run() {
    while (!QuitRequested()) StepFrame();
    return 0;
}

void HeadlessBackend::StepFrames(int frames) {
    // Quit is tested between frames: the current one finishes, the rest are skipped.
    for (int i = 0; i < frames && !QuitRequested(); ++i) StepFrame();
}

} // namespace Platform
