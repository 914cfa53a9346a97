#include "platform/sdl/window_backend.h"
#include "platform/sdl/window_icon.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "platform/frame_clock.h"
#include "platform/input.h"
#include "platform/logger.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/sdl/software_renderer.h"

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
    default: return KeyCode::None;
    }
}

// The frame is drawn in memory (SoftwareRenderer) and shown by uploading it
// into one streaming texture of the window's size.
class WindowBackend : public Backend {
public:
    WindowBackend(SDL_Window* window, SDL_Renderer* sdl) : window_(window), sdl_(sdl) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        renderer_ = std::make_unique<SoftwareRenderer>(w, h);
        UpdateSize();
    }
    ~WindowBackend() override {
        Uninstall();
        renderer_.reset();
        if (texture_) SDL_DestroyTexture(texture_);
        SDL_DestroyRenderer(sdl_);
        SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    Renderer& renderer() override { return *renderer_; }

    void PumpEvents() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) Handle(e);
    }

    void Present() override {
        if (!texture_) return;
        SDL_UpdateTexture(texture_, nullptr, renderer_->pixels(), renderer_->outputWidth() * 4);
        SDL_RenderClear(sdl_);
        SDL_RenderCopy(sdl_, texture_, nullptr, nullptr);
        SDL_RenderPresent(sdl_);
    }

    int Run() override {
        FrameClock::UseRealTime();
        while (!QuitRequested()) {
            const Uint64 start = SDL_GetPerformanceCounter();
            StepFrame();
            // Without vsync the frame rate request paces the loop.
            if (targetFps_ > 0) {
                const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                                     static_cast<double>(SDL_GetPerformanceFrequency());
                const double wait = 1.0 / targetFps_ - spent;
                if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000));
            }
        }
        return 0;
    }

    void SetTargetFrameRate(int fps) override { targetFps_ = std::clamp(fps, 0, 240); }
    void RaiseWindow() override {
        SDL_RestoreWindow(window_);
        SDL_RaiseWindow(window_);
    }

    void SetFullScreen(bool fullScreen) override {
        SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        UpdateSize();
    }
    void Quit() override { quit_ = true; }
    bool QuitRequested() const override { return quit_; }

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
    void UpdateSize() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        w = std::max(w, 1);
        h = std::max(h, 1);
        Screen::SetSize(w, h);
        if (texture_ && w == renderer_->outputWidth() && h == renderer_->outputHeight()) return;
        renderer_->Resize(w, h);
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!texture_) Debug::LogErrorf("Window: no {}x{} texture: {}", w, h, SDL_GetError());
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
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateSize();
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) AppFocus::Notify(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) AppFocus::Notify(false);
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
            if (!e.key.repeat) {
                if (KeyCode k = MapKey(e.key.keysym.sym); k != KeyCode::None) Input::QueueKey(k, true);
            }
            break;
        case SDL_KEYUP:
            if (KeyCode k = MapKey(e.key.keysym.sym); k != KeyCode::None) Input::QueueKey(k, false);
            break;
        case SDL_TEXTINPUT: Input::QueueText(e.text.text); break;
        default: break;
        }
    }

    SDL_Window* window_;
    SDL_Renderer* sdl_;
    std::unique_ptr<SoftwareRenderer> renderer_;
    SDL_Texture* texture_ = nullptr;
    int targetFps_ = 60;
    bool quit_ = false;
};

} // namespace

std::unique_ptr<Backend> CreateWindowBackend(const std::string& title, std::string& error) {
    // Touches arrive as fingers; no synthetic mouse events on top of them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SetWindowClassHints();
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
    SDL_Renderer* sdlRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!sdlRenderer) sdlRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer) {
        error = SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_Quit();
        return nullptr;
    }
    auto backend = std::make_unique<WindowBackend>(window, sdlRenderer);
    backend->Install();
    return backend;
}

} // namespace Platform
