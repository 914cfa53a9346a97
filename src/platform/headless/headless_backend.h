// The headless backend: no window and no display; the scene is drawn in
// software into a surface of the given size, the clocks step 1/60 s a frame,
// and input comes from Input's queue (the automation driver, tests).
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

namespace Platform {

class HeadlessBackend : public Backend {
public:
    // Nothing when the surface cannot be made (an error is logged).
    static std::unique_ptr<HeadlessBackend> Create(int width = 720, int height = 1280);
    ~HeadlessBackend() override;

    Renderer& renderer() override { return *renderer_; }
    void PumpEvents() override {}
    void Present() override {}
    // Steps frames until Quit.
    int Run() override;
    // Runs frames (each: the whole frame loop, then present).
    void StepFrames(int frames);

    void SetTargetFrameRate(int) override {}
    // Kept so the full-screen toggle can be followed through the driver.
    void SetFullScreen(bool fullScreen) override { fullScreen_ = fullScreen; }
    bool fullScreen() const override { return fullScreen_; }
    void Quit() override { quit_ = true; }
    bool QuitRequested() const override { return quit_; }

    void SetClipboardText(const std::string& text) override { clipboard_ = text; }
    std::string GetClipboardText() override { return clipboard_; }
    void StartTextInput() override {}
    void StopTextInput() override {}

private:
    explicit HeadlessBackend(std::unique_ptr<Renderer> renderer);
    std::unique_ptr<Renderer> renderer_;
    std::string clipboard_;
    bool quit_ = false;
    bool fullScreen_ = false;
};

} // namespace Platform
