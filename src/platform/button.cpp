/*
 * Turns pointer events into a tint and the press, click and exit callbacks. held_ remembers that a
 * press began here, while pressed_ follows whether it shows as pressed.
 */
#include "platform/button.h"

#include "platform/graphic.h"
#include "platform/node.h"

namespace Platform {

void Button::SetInteractable(bool interactable) {
    def_.interactable = interactable;
    // Dropping held_ cancels a press under way, so its release doesn't click.
    if (!interactable) pressed_ = held_ = false;
    UpdateLook();
}

// target_ wins; otherwise the Graphic on the button's own node, or null without a node.
Graphic* Button::targetGraphic() const {
    if (target_) return target_;
    return node() ? node()->GetComponent<Graphic>() : nullptr;
}

std::unique_ptr<Component> Button::Clone() const {
    auto copy = std::make_unique<Button>(def_);
    CopyBaseTo(*copy);
    return copy;
}

void Button::UpdateLook() {
    Graphic* graphic = targetGraphic();
    if (!graphic) return;
    if (!def_.interactable) graphic->SetTint(def_.disabledTint);
    else graphic->SetTint(pressed_ ? def_.pressedTint : def_.normalTint);
}

void Button::OnDisable() {
    pressed_ = held_ = false;
    UpdateLook();
}

void Button::OnPointerDown(const PointerEvent&) {
    if (!def_.interactable) return;
    held_ = pressed_ = true;
    UpdateLook();
    onPress.Invoke();
}

// held_ stays set, since OnPointerClick still needs it to accept the click.
void Button::OnPointerUp(const PointerEvent&) {
    pressed_ = false;
    UpdateLook();
}

void Button::OnPointerClick(const PointerEvent&) {
    const bool wasHeld = held_;
    held_ = false;
    if (!def_.interactable || !wasHeld) return;
    InvokeClick();
}

void Button::OnPointerEnter(const PointerEvent&) {
    if (!def_.interactable || !held_) return;
    pressed_ = true;
    UpdateLook();
}

void Button::OnPointerExit(const PointerEvent&) {
    const bool wasHeld = held_;
    // held_ is kept, so coming back in shows the button pressed again.
    pressed_ = false;
    UpdateLook();
    if (!def_.interactable || !wasHeld) return;
    onExit.Invoke();
}

} // namespace Platform
