#include "platform/app_control.h"

namespace Platform {
namespace {

// Stands in until a backend installs its own: remembers requests, does nothing else.
class InertAppControl : public AppControl {
public:
    void SetTargetFrameRate(int) override {}
    void SetFullScreen(bool) override {}
    void Quit() override { quit_ = true; }
    bool QuitRequested() const override { return quit_; }

private:
    bool quit_ = false;
};

AppControl*& Installed() {
    static AppControl* control = nullptr;
    return control;
}

} // namespace

AppControl& AppControl::Current() {
    static InertAppControl inert;
    AppControl* control = Installed();
    return control ? *control : inert;
}

void AppControl::SetCurrent(AppControl* control) { Installed() = control; }

} // namespace Platform
