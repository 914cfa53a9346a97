// FastButton: acts on the touch itself. The click listeners run one frame
// after the pointer goes down, wherever it is released; the release only
// restores the effect image. A button destroyed before that frame runs nothing.
#pragma once

#include <functional>

#include "platform/button.h"
#include "platform/image.h"
#include "platform/routine.h"

class FastButton : public Platform::Button {
public:
    using FUNCTION_VOID = std::function<void()>;
    using Button::Button;

    // Run at the moment of the press; none in this game.
    FUNCTION_VOID buttonFx;
    // Turns grey while the button is held.
    Platform::Image* m_FxImage = nullptr;

    static constexpr Platform::Color kHeldGrey{0.5f, 0.5f, 0.5f, 1};

    // A copy without hook or effect image (they belong to the original's screen).
    std::unique_ptr<Platform::Component> Clone() const override;

    void OnPointerDown(const Platform::PointerEvent& event) override;
    void OnPointerClick(const Platform::PointerEvent& event) override;
    void OnPointerExit(const Platform::PointerEvent& event) override;

private:
    Platform::Routine Co_DelayInvoke();
    void RestoreFxImage();
};
