#include "ui/fast_button.h"

#include "platform/node.h"

std::unique_ptr<Platform::Component> FastButton::Clone() const {
    auto copy = std::make_unique<FastButton>(def());
    CopyBaseTo(*copy);
    return copy;
}

void FastButton::OnPointerDown(const Platform::PointerEvent& event) {
    Button::OnPointerDown(event);
    // A button that cannot be pressed acts on nothing, as a click would not.
    if (!interactable()) return;
    StartRoutine(Co_DelayInvoke());
}

Platform::Routine FastButton::Co_DelayInvoke() {
    if (buttonFx) buttonFx();
    if (m_FxImage) m_FxImage->SetColor(kHeldGrey);
    co_await Platform::NextFrame{};
    // The routine dies with the button; a button whose destruction is only
    // queued must not act either.
    if (node() && !node()->destroyPending()) InvokeClick();
}

void FastButton::OnPointerClick(const Platform::PointerEvent&) {
    // The listeners ran at the press already.
    RestoreFxImage();
}

void FastButton::OnPointerExit(const Platform::PointerEvent& event) {
    Button::OnPointerExit(event);
    RestoreFxImage();
}

void FastButton::RestoreFxImage() {
    if (m_FxImage) m_FxImage->SetColor(Platform::Color::White());
}
