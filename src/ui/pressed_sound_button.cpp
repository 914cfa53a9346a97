/*
 * The press sounds the click; the release runs the listeners under a guard that silences
 * PlayFX_BTN.
 */
#include "ui/pressed_sound_button.h"

#include "ui/sound_manager.h"

std::unique_ptr<Platform::Component> PressedSoundButton::Clone() const {
    auto copy = std::make_unique<PressedSoundButton>(def());
    CopyBaseTo(*copy);
    return copy;
}

void PressedSoundButton::OnPointerDown(const Platform::PointerEvent& event) {
    App::SoundManager::PlayFX_BTN();
    Button::OnPointerDown(event);
}

void PressedSoundButton::OnPointerClick(const Platform::PointerEvent& event) {
    // Needs a name: a temporary would be gone before the listeners run.
    App::SoundManager::ButtonSoundGiven given;
    Button::OnPointerClick(event);
}
