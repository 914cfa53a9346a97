// The backend behind the game: the SDL window (sdl/window_backend.h) or the
// headless surface (headless/headless_backend.h). Both give the scene a
// Renderer and feed Input; game code sees neither, only this interface.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/app_control.h"

namespace Platform {

class Renderer;

class Backend : public AppControl {
public:
    ~Backend() override = default;

    virtual Renderer& renderer() = 0;
    // Turns window/OS events into Input's queue (the Input frame phase calls it).
    virtual void PumpEvents() = 0;
    // Shows the drawn frame (after the frame's end-of-frame routines).
    virtual void Present() = 0;

    // Runs frames until Quit; the exit status.
    virtual int Run() = 0;
    // Runs one frame and presents it.
    void StepFrame();

    virtual void SetClipboardText(const std::string& text) = 0;
    virtual std::string GetClipboardText() = 0;
    virtual void StartTextInput() = 0;
    virtual void StopTextInput() = 0;
    // Brings the game's window to the front (another start of the game asked); nothing without one.
    virtual void RaiseWindow() {}
    // Puts the window where file says it was last (size, position, full
    // screen) and keeps its place there when the game ends; nothing without a window.
    virtual void UsePlacementFile(const std::string&) {}

    // Installs the scene's frame hooks, the current renderer and app control.
    void Install();
    void Uninstall();

    static Backend* Current();
};

// Focus lost and regained: the window's focus, or the driver's `focus` command.
class AppFocus {
public:
    using Listener = std::function<void(bool hasFocus)>;
    static uint64_t AddListener(Listener listener);
    static void RemoveListener(uint64_t id);
    // Backends report changes; listeners run at once, in the order added.
    static void Notify(bool hasFocus);
    static bool hasFocus();
};

// The clipboard of the running backend (empty without one).
class Clipboard {
public:
    static void SetText(const std::string& text);
    static std::string GetText();
};

} // namespace Platform
