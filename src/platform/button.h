// Button: press, click and exit events with a pressed look.
//
// A press (pointer down) on an interactable button shows the pressed look and
// fires onPress; releasing on the button fires onClick; leaving the button
// while held, or releasing off it, fires onExit and no click. A button that is
// not interactable takes the pointer (it still covers what lies beneath) but
// fires nothing. The look tints the target graphic (the Image on the same
// node unless set).
//
// Derived buttons (act on the press, sound on the press) override the
// OnPointer* handlers and call the base's for the platform behaviour.
#pragma once

#include "platform/component.h"
#include "platform/event.h"
#include "platform/geometry.h"
#include "platform/input.h"

namespace Platform {

class Graphic;

struct ButtonDef {
    bool interactable = true;
    Color normalTint = Color::White();
    Color pressedTint{0.78f, 0.78f, 0.78f, 1};
    Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};
};

class Button : public Behaviour, public PointerHandler {
public:
    Button() = default;
    explicit Button(const ButtonDef& def) : def_(def) {}

    Event onClick;
    Event onPress;
    Event onExit;

    bool interactable() const { return def_.interactable; }
    void SetInteractable(bool interactable);
    // Held down with the pointer over it.
    bool pressed() const { return pressed_; }

    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* graphic) { target_ = graphic; }

    // Runs the click listeners, as a click does.
    void InvokeClick() { onClick.Invoke(); }

    const ButtonDef& def() const { return def_; }
    std::unique_ptr<Component> Clone() const override;

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerClick(const PointerEvent& event) override;
    void OnPointerEnter(const PointerEvent& event) override;
    void OnPointerExit(const PointerEvent& event) override;

protected:
    void OnEnable() override { UpdateLook(); }
    void OnDisable() override;
    void UpdateLook();

private:
    ButtonDef def_;
    Graphic* target_ = nullptr;
    bool pressed_ = false;
    bool held_ = false;  // pointer went down on this button and is not up yet
};

} // namespace Platform
