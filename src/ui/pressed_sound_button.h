// PressedSoundButton: sounds the button click the moment it is pressed; its
// click listeners run on release as for any button, and a button sound they
// ask for is the one already played (one click per tap).
#pragma once

#include "platform/button.h"

class PressedSoundButton : public Platform::Button {
public:
    using Button::Button;

    std::unique_ptr<Platform::Component> Clone() const override;
    void OnPointerDown(const Platform::PointerEvent& event) override;
    void OnPointerClick(const Platform::PointerEvent& event) override;
};
