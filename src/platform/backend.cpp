/*
 * Connects one running backend to the frame loop, the renderer, app control and the scene's hooks,
 * and keeps the focus listeners and clipboard access beside it. Install makes a backend current
 * and Uninstall takes it out again.
 */
#include "platform/backend.h"

#include <utility>
#include <vector>

#include "platform/frame_loop.h"
#include "platform/renderer.h"
#include "platform/scene.h"

namespace Platform {
namespace {
Backend*& CurrentBackend() {
    static Backend* backend = nullptr;
    return backend;
}
} // namespace

// The frame is run in full before Present shows it.
void Backend::StepFrame() {
    FrameLoop::RunFrame();
    Present();
}

// The hook captures this, so the backend must stay alive until the hooks are uninstalled.
void Backend::Install() {
    CurrentBackend() = this;
    AppControl::SetCurrent(this);
    Renderer::SetCurrent(&renderer());
    Scene::InstallFrameHooks(&renderer(), [this] { PumpEvents(); });
}

void Backend::Uninstall() {
    Scene::UninstallFrameHooks();
    // A backend that is no longer current must not clear the pointers of the one that took its
    // place.
    if (CurrentBackend() == this) {
        CurrentBackend() = nullptr;
        AppControl::SetCurrent(nullptr);
        Renderer::SetCurrent(nullptr);
    }
}

Backend* Backend::Current() { return CurrentBackend(); }

namespace {
struct FocusState {
    bool hasFocus = true;
    uint64_t lastId = 0;
    std::vector<std::pair<uint64_t, AppFocus::Listener>> listeners;
};
// Never destroyed: objects held by statics remove their listeners during
// exit, in any order with this state.
FocusState& Focus() {
    static FocusState* state = new FocusState();
    return *state;
}
} // namespace

// Ids count up from 1 and aren't reused, so 0 never names a listener.
uint64_t AppFocus::AddListener(Listener listener) {
    Focus().listeners.emplace_back(++Focus().lastId, std::move(listener));
    return Focus().lastId;
}

void AppFocus::RemoveListener(uint64_t id) {
    std::erase_if(Focus().listeners, [id](const auto& entry) { return entry.first == id; });
}

void AppFocus::Notify(bool hasFocus) {
    // A repeated report of the same state calls no one.
    if (Focus().hasFocus == hasFocus) return;
    Focus().hasFocus = hasFocus;
    // A copy, so a listener may add or remove listeners while the loop runs. hasFocus is already
    // updated when they are called.
    const auto listeners = Focus().listeners;
    for (const auto& [id, listener] : listeners) {
        if (listener) listener(hasFocus);
    }
}

bool AppFocus::hasFocus() { return Focus().hasFocus; }

void Clipboard::SetText(const std::string& text) {
    if (Backend* b = Backend::Current()) b->SetClipboardText(text);
}

std::string Clipboard::GetText() {
    Backend* b = Backend::Current();
    return b ? b->GetClipboardText() : std::string();
}

} // namespace Platform
