#include "platform/sdl/window_backend.h"
#include "platform/sdl/window_icon.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/frame_clock.h"
#include "platform/frame_loop.h"
#include "platform/main_thread_queue.h"
#include "platform/input.h"
#include "platform/logger.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/sdl/software_renderer.h"
#include "platform/window_placement.h"

namespace Platform {
namespace {

KeyCode MapKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    switch (key) {
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_AC_BACK: return KeyCode::Back;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_LEFT: return KeyCode::Left;
    case SDLK_RIGHT: return KeyCode::Right;
    case SDLK_UP: return KeyCode::Up;
    case SDLK_DOWN: return KeyCode::Down;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return KeyCode::Shift;
    case SDLK_LALT:
    case SDLK_RALT: return KeyCode::Alt;
    case SDLK_F1: return KeyCode::F1;
    case SDLK_F2: return KeyCode::F2;
    case SDLK_F3: return KeyCode::F3;
    case SDLK_F11: return KeyCode::F11;
    case SDLK_QUESTION: return KeyCode::Question;
    default: return KeyCode::None;
    }
}

// "?" is Shift+/ on most layouts; SDL reports the slash.
KeyCode MapKeyEvent(const SDL_Keysym& keysym) {
    if (keysym.sym == SDLK_SLASH && (keysym.mod & KMOD_SHIFT)) return KeyCode::Question;
    return MapKey(keysym.sym);
}

bool IsArrow(SDL_Keycode key) { return key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_UP || key == SDLK_DOWN; }

// Frame rates while nobody looks closely: the window without focus still
// animates, slowly; a hidden or minimised one only keeps its clocks going.
constexpr int kUnfocusedFps = 20;
constexpr int kHiddenFps = 5;
constexpr double kNever = 1e300;

// The frame is drawn in memory (SoftwareRenderer) and shown through the
// window's own framebuffer (on X11 a shared-memory image): only the regions a
// frame changed are copied and sent, and a frame that changes nothing sends
// nothing. Between frames the loop sleeps until something is due.
class WindowBackend : public Backend {
public:
    WindowBackend(SDL_Window* window) : window_(window) {
        wakeEvent_ = SDL_RegisterEvents(1);
        renderer_ = std::make_unique<SoftwareRenderer>(1, 1);
        UpdateSize();
        // Work posted by other threads wakes the sleeping loop.
        if (wakeEvent_ != static_cast<Uint32>(-1)) {
            MainThreadQueue::SetWaker([type = wakeEvent_] {
                SDL_Event e{};
                e.type = type;
                SDL_PushEvent(&e);
            });
        }
        SetScreenSaverAllowed(true);
    }
    ~WindowBackend() override {
        SavePlacement();
        MainThreadQueue::SetWaker(nullptr);
        Uninstall();
        renderer_.reset();
        SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    Renderer& renderer() override { return *renderer_; }

    void PumpEvents() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) Handle(e);
    }

    void Present() override {
        // Hidden: the changes wait in the renderer until the window shows again.
        if (hidden_) return;
        std::vector<PixelBox> changed = renderer_->TakeChangedRegions();
        if (showAll_) {
            changed.assign(1, PixelBox{0, 0, renderer_->outputWidth(), renderer_->outputHeight()});
            showAll_ = false;
        }
        if (changed.empty()) return;
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) {
            if (!surfaceErrorLogged_) Debug::LogErrorf("Window: no framebuffer: {}", SDL_GetError());
            surfaceErrorLogged_ = true;
            return;
        }
        if (surface->w != renderer_->outputWidth() || surface->h != renderer_->outputHeight()) {
            UpdateSize();  // resized under us: the next frame draws at the new size
            return;
        }
        rects_.clear();
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        const uint32_t* pixels = renderer_->pixels();
        const int width = renderer_->outputWidth();
        for (const PixelBox& b : changed) {
            const uint32_t* from = pixels + static_cast<size_t>(b.y0) * width + b.x0;
            auto* to = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(b.y0) * surface->pitch +
                       static_cast<size_t>(b.x0) * surface->format->BytesPerPixel;
            SDL_ConvertPixels(b.x1 - b.x0, b.y1 - b.y0, SDL_PIXELFORMAT_RGB888, from, width * 4, surface->format->format,
                              to, surface->pitch);
            rects_.push_back({b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0});
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
    }

    int Run() override {
        FrameClock::UseRealTime();
        while (!QuitRequested()) {
            frameStart_ = SDL_GetPerformanceCounter();
            StepFrame();
            if (!QuitRequested()) WaitForNextFrame();
        }
        return 0;
    }

    void SetTargetFrameRate(int fps) override { targetFps_ = std::clamp(fps, 0, 240); }
    void RaiseWindow() override {
        SDL_RestoreWindow(window_);
        SDL_RaiseWindow(window_);
    }

    void SetFullScreen(bool fullScreen) override {
        if (SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            Debug::LogErrorf("Window: full screen {} refused: {}", fullScreen ? "on" : "off", SDL_GetError());
        }
        UpdateSize();
    }
    bool fullScreen() const override {
        return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    void Quit() override {
        quit_ = true;
        SavePlacement();
    }
    bool QuitRequested() const override { return quit_; }

    void UsePlacementFile(const std::string& file) override {
        placementFile_ = file;
        TrackPlacement();
        const std::optional<WindowPlacement> saved = WindowPlacement::Load(file);
        if (!saved) return;
        SDL_SetWindowSize(window_, saved->width, saved->height);
        // A place on a screen that is gone (unplugged, resized) keeps the window centred.
        if (OnADisplay(saved->x, saved->y)) SDL_SetWindowPosition(window_, saved->x, saved->y);
        else SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        TrackPlacement();
        if (saved->fullScreen) SetFullScreen(true);
        UpdateSize();
    }

    void SetScreenSaverAllowed(bool allowed) override {
        AppControl::SetScreenSaverAllowed(allowed);
        if (allowed == (SDL_IsScreenSaverEnabled() == SDL_TRUE)) return;
        if (allowed) SDL_EnableScreenSaver();
        else SDL_DisableScreenSaver();
    }

    void SetClipboardText(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }
    std::string GetClipboardText() override {
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }
    void StartTextInput() override { SDL_StartTextInput(); }
    void StopTextInput() override { SDL_StopTextInput(); }

private:
    double Now() const {
        return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
    }

    // Sleeps until the next frame has work: at once (paced by the frame rate)
    // when something animates, else until the earliest wait ends, or until
    // input or posted work arrives.
    void WaitForNextFrame() {
        int fps = targetFps_;
        if (hidden_) fps = kHiddenFps;
        else if (!AppFocus::hasFocus() && (fps == 0 || fps > kUnfocusedFps)) fps = kUnfocusedFps;
        const double start = static_cast<double>(frameStart_) / static_cast<double>(SDL_GetPerformanceFrequency());
        const double paced = start + (fps > 0 ? 1.0 / fps : 0.0);
        const double now = Now();
        const FrameWake wake = FrameLoop::NextWake();
        double due = wake.nextFrame ? paced : kNever;
        // Game time moves at timeScale from the last frame's start; a stopped clock never gets there.
        if (wake.gameTime && Time::timeScale() > 0) {
            due = std::min(due, start + (*wake.gameTime - Time::time()) / Time::timeScale());
        }
        if (wake.realTime) due = std::min(due, now + (*wake.realTime - Time::realtimeSinceStartup()));
        due = std::max(due, paced);
        bool input = false;
        for (double left = due - now; left > 0; left = due - Now()) {
            const int ms = std::max(1, static_cast<int>(left * 1000));
            if (input) {
                SDL_Delay(static_cast<Uint32>(ms));  // input waits in the queue for the frame
                break;
            }
            input = left >= kNever / 2 ? SDL_WaitEvent(nullptr) == 1 : SDL_WaitEventTimeout(nullptr, ms) == 1;
            // Input runs a frame, though not sooner than the pace allows.
            if (input) due = paced;
        }
        // Slept with nothing to do: that time is not the next frame's delta.
        if (!wake.nextFrame) FrameClock::PassIdleTime(Now() - std::max(paced, now));
    }

    void UpdateSize() {
        int w = 0, h = 0;
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface) {
            w = surface->w;
            h = surface->h;
        } else {
            SDL_GetWindowSizeInPixels(window_, &w, &h);
        }
        w = std::max(w, 1);
        h = std::max(h, 1);
        Screen::SetSize(w, h);
        if (w == renderer_->outputWidth() && h == renderer_->outputHeight()) return;
        renderer_->Resize(w, h);
        FrameLoop::RequestFrame();
    }

    // The windowed size and place, kept while the window is not full screen.
    void TrackPlacement() {
        if (fullScreen()) return;
        SDL_GetWindowPosition(window_, &placement_.x, &placement_.y);
        SDL_GetWindowSize(window_, &placement_.width, &placement_.height);
    }

    void SavePlacement() {
        if (placementFile_.empty() || placement_.width <= 0 || placement_.height <= 0) return;
        WindowPlacement placement = placement_;
        placement.fullScreen = fullScreen();
        if (placement == saved_) return;
        if (placement.Save(placementFile_)) saved_ = placement;
    }

    static bool OnADisplay(int x, int y) {
        // The title bar's start must be on some screen for the window to be reachable.
        constexpr int kGrip = 40;
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect bounds{};
            if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
            if (x + kGrip >= bounds.x && x + kGrip < bounds.x + bounds.w && y >= bounds.y && y + kGrip < bounds.y + bounds.h) {
                return true;
            }
        }
        return false;
    }

    // Window points to output pixels (they differ on high-density screens).
    Vector2 ToWorld(float x, float y) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        const float sx = static_cast<float>(Screen::width()) / static_cast<float>(std::max(ww, 1));
        const float sy = static_cast<float>(Screen::height()) / static_cast<float>(std::max(wh, 1));
        return Screen::WindowToWorld(x * sx, y * sy);
    }

    Vector2 FingerToWorld(float nx, float ny) const {
        return Screen::WindowToWorld(nx * static_cast<float>(Screen::width()), ny * static_cast<float>(Screen::height()));
    }

    static int FingerId(SDL_FingerID id) { return 1 + static_cast<int>(static_cast<uint64_t>(id) % 1000); }

    void Handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT: Quit(); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                UpdateSize();
                TrackPlacement();
                break;
            case SDL_WINDOWEVENT_MOVED: TrackPlacement(); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: AppFocus::Notify(true); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: AppFocus::Notify(false); break;
            case SDL_WINDOWEVENT_HIDDEN:
            case SDL_WINDOWEVENT_MINIMIZED: hidden_ = true; break;
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_EXPOSED:
                // What the window showed may be gone: send the whole frame again.
                hidden_ = false;
                showAll_ = true;
                break;
            default: break;
            }
            FrameLoop::RequestFrame();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                Input::QueuePointer(PointerPhase::Down, 0, ToWorld(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK)) {
                Input::QueuePointer(PointerPhase::Move, 0, ToWorld(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                Input::QueuePointer(PointerPhase::Up, 0, ToWorld(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            }
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            Input::QueueScroll(ToWorld(static_cast<float>(x), static_cast<float>(y)), e.wheel.preciseY);
            break;
        }
        case SDL_FINGERDOWN:
            Input::QueuePointer(PointerPhase::Down, FingerId(e.tfinger.fingerId), FingerToWorld(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            Input::QueuePointer(PointerPhase::Move, FingerId(e.tfinger.fingerId), FingerToWorld(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            Input::QueuePointer(PointerPhase::Up, FingerId(e.tfinger.fingerId), FingerToWorld(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_KEYDOWN:
            // Arrows repeat while held, as in any text field; other keys act once.
            if (!e.key.repeat || IsArrow(e.key.keysym.sym)) {
                if (KeyCode k = MapKeyEvent(e.key.keysym); k != KeyCode::None) {
                    if (e.key.repeat) Input::QueueKey(k, false);
                    Input::QueueKey(k, true);
                }
            }
            break;
        case SDL_KEYUP:
            if (KeyCode k = MapKeyEvent(e.key.keysym); k != KeyCode::None) Input::QueueKey(k, false);
            break;
        case SDL_TEXTINPUT: Input::QueueText(e.text.text); break;
        default: break;
        }
    }

    SDL_Window* window_;
    std::unique_ptr<SoftwareRenderer> renderer_;
    std::vector<SDL_Rect> rects_;
    Uint32 wakeEvent_ = 0;
    Uint64 frameStart_ = 0;
    int targetFps_ = 60;
    bool hidden_ = false;
    bool showAll_ = true;
    bool surfaceErrorLogged_ = false;
    bool quit_ = false;
    std::string placementFile_;
    WindowPlacement placement_;
    WindowPlacement saved_;
};

} // namespace

std::unique_ptr<Backend> CreateWindowBackend(const std::string& title, std::string& error) {
    // Touches arrive as fingers; no synthetic mouse events on top of them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SetWindowClassHints();
    // The frame is drawn in memory already: the window's plain framebuffer
    // sends the changed rectangles as they are, where one through OpenGL
    // would copy the whole window every frame (all of it on the CPU under a
    // software GL). A value in the environment wins.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Allowed while the game is not being played (SDL blocks it by default).
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Without a display SDL would fall back to an invisible off-screen
    // "window"; say so instead. A driver named in SDL_VIDEODRIVER is the
    // user's choice and is left alone.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const bool userChoice = chosen && *chosen;
    if (!userChoice) {
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (!(x11 && *x11) && !(wayland && *wayland)) {
            error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
            return nullptr;
        }
        // Only the display that is there, so a missing one adds no noise of its own.
        if (!(wayland && *wayland)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        if (error.empty()) error = "no video device";
        return nullptr;
    }
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!userChoice && (driver == "offscreen" || driver == "dummy")) {
        error = "no display (only the " + driver + " video driver is available)";
        SDL_Quit();
        return nullptr;
    }
    int height = 1280;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) height = std::min(1280, usable.h * 9 / 10);
    const int width = height * 720 / 1280;
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, 180, 320);
    SetWindowIcon(window);
    if (!SDL_GetWindowSurface(window)) {
        error = SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_Quit();
        return nullptr;
    }
    auto backend = std::make_unique<WindowBackend>(window);
    backend->Install();
    return backend;
}

} // namespace Platform
