// Application control the backends implement: frame-rate request, full screen,
// quitting. Platforms without an equivalent make the step a no-op.
#pragma once

namespace Platform {

class AppControl {
public:
    virtual ~AppControl() = default;
    virtual void SetTargetFrameRate(int framesPerSecond) = 0;
    virtual void SetFullScreen(bool fullScreen) = 0;
    // Whether the window fills the screen now.
    virtual bool fullScreen() const { return false; }
    // Ends the frame loop after the current frame; the process then exits 0.
    virtual void Quit() = 0;
    virtual bool QuitRequested() const = 0;
    // Whether the desktop may blank the screen or start its screensaver:
    // allowed unless the game is being played.
    virtual void SetScreenSaverAllowed(bool allowed) { screenSaverAllowed_ = allowed; }
    bool screenSaverAllowed() const { return screenSaverAllowed_; }

    static AppControl& Current();
    static void SetCurrent(AppControl* control);

protected:
    bool screenSaverAllowed_ = true;
};

} // namespace Platform
