// libFuzzer target: any text as the automation driver's input, line by line,
// against a small scene on a headless backend. Each input gets a fresh scene
// and a budget of frames, so "frames 9999999" costs a bounded time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/button.h"
#include "platform/driver.h"
#include "platform/frame_clock.h"
#include "platform/input.h"
#include "platform/local_clock.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/sdl/surface_renderer.h"
#include "platform/text.h"
#include "platform/tween.h"
#include "quiet_log.h"

namespace {

constexpr int kFrameBudget = 240;

// The headless backend's frame loop on a small surface, quitting once the
// input's frames are spent.
class BudgetBackend : public Platform::Backend {
public:
    explicit BudgetBackend(std::unique_ptr<Platform::Renderer> renderer) : renderer_(std::move(renderer)) { Install(); }
    ~BudgetBackend() override { Uninstall(); }

    void Restart() {
        frames_ = 0;
        quit_ = false;
    }

    Platform::Renderer& renderer() override { return *renderer_; }
    void PumpEvents() override {}
    void Present() override { ++frames_; }
    int Run() override {
        while (!QuitRequested()) StepFrame();
        return 0;
    }
    void SetClipboardText(const std::string& text) override { clipboard_ = text; }
    std::string GetClipboardText() override { return clipboard_; }
    void StartTextInput() override {}
    void StopTextInput() override {}
    void SetTargetFrameRate(int) override {}
    void SetFullScreen(bool) override {}
    void Quit() override { quit_ = true; }
    bool QuitRequested() const override { return quit_ || frames_ >= kFrameBudget; }

private:
    std::unique_ptr<Platform::Renderer> renderer_;
    std::string clipboard_;
    int frames_ = 0;
    bool quit_ = false;
};

// Destroyed at exit, so the fonts and fontconfig are given back as in the game.
std::unique_ptr<BudgetBackend> backend;

void BuildScene() {
    using namespace Platform;
    Scene::Clear();
    Node* title = Scene::Root().AddChild("Title");
    Node* play = title->AddChild("OnPlay");
    play->SetSizeDelta({200, 100});
    play->AddComponent<Button>();
    TextDef label;
    label.text = "<color=#ff0000>Play</color>";
    play->AddChild("Label")->AddComponent<Text>(label);
    Node* popup = Scene::Root().AddChild("Popup");
    popup->SetActive(false);
    popup->AddChild("OnPlay")->AddComponent<Button>();
    Scene::Root().AddChild("Shop")->AddChild("Label");
}

// `shot` writes a file wherever its argument says; the fuzzer must not.
bool WritesFiles(std::string_view line) {
    const size_t start = line.find_first_not_of(" \t");
    return start != std::string_view::npos && line.substr(start).starts_with("shot");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietGameLog();
    auto renderer = Platform::CreateSurfaceRenderer(72, 128);
    if (!renderer) __builtin_trap();
    Platform::Screen::SetSize(72, 128);
    Platform::FrameClock::UseFixedStep();
    backend = std::make_unique<BudgetBackend>(std::move(renderer));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    backend->Restart();
    Platform::Input::Reset();
    Platform::Tween::KillAll();
    Platform::LocalClock::UseSystemTime();
    BuildScene();
    std::ostringstream out;
    Platform::Driver driver(*backend, out);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    while (!driver.quit() && std::getline(in, line)) {
        if (WritesFiles(line)) continue;
        const size_t before = out.str().size();
        driver.Execute(line);
        // One answer line for a command, none for a blank line or a comment.
        const std::string answers = out.str().substr(before);
        if (!answers.empty() && (answers.back() != '\n' || answers.find('\n') != answers.size() - 1)) __builtin_trap();
    }
    return 0;
}
