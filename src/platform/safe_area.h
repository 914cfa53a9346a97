// SafeArea: keeps its node stretched over the screen's safe area (the part
// not under a notch or system bar), in the parent's units. The query itself is
// Screen::safeArea(); a "notched" screen is one whose safe area is not as tall
// as the screen (IsNotched).
#pragma once

#include "platform/component.h"

namespace Platform {

class SafeArea : public Component {
public:
    static bool IsNotched();
    // Fits the node now (Update does it every frame).
    void Fit();
    std::unique_ptr<Component> Clone() const override {
        auto copy = std::make_unique<SafeArea>();
        CopyBaseTo(*copy);
        return copy;
    }

protected:
    void OnEnable() override { Fit(); }
    void Update() override { Fit(); }
};

} // namespace Platform
