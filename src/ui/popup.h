// Popup: the base of every dialog. A popup exists once, hidden, as a child of
// the popup manager's node, and is shown by its kind (PopupManager). It has a
// title, a contents text and a close event, which the opener fills in after
// showing it. Events are one-shot: a handler clears its event after calling it.
//
// The labels are the nodes m_Title and m_Contents under the popup's node, and
// its buttons are the nodes named after the handler they call (OnClose, OnOk,
// OnLeft, OnRight); any of them may be absent. A popup opened without a title
// hides its TitleBand, and its Body panel (with the contents on it) rises to
// the frame's top margin, so no empty strip is left where the band was.
#pragma once

#include <functional>
#include <string_view>

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/node.h"
#include "platform/text.h"

namespace Platform {
class Button;
}

class Popup : public Platform::Behaviour {
public:
    using EVENT_BTN = std::function<void()>;

    static constexpr std::string_view kClassName = "Popup";

    Platform::Animator* m_Animator = nullptr;
    Platform::Text* m_Title = nullptr;
    Platform::Text* m_Contents = nullptr;
    EVENT_BTN event_close;

    Popup();

    // Closes the popup on top of the stack (not necessarily this one), then
    // fires event_close.
    virtual void OnClose();
    // Hides the popup's node (the end of its hide animation).
    void HideSelf();

    // Finds the labels and wires the buttons under the popup's node; the
    // scene file's controller does it once the popup's tree exists.
    virtual void Bind();

    // What Return presses while no button is ringed: the right button, else
    // OK, else close; none when the popup shows none of them.
    virtual Platform::Button* DefaultButton() const;
    // A text field of the popup has the typing: Backspace edits it and does
    // not go back.
    virtual bool HasTextFocus() const { return false; }
    // Off the stack with its hide animation running: it takes no pointer.
    bool closing() const { return closing_; }
    void SetClosing(bool closing);

protected:
    // The component of the node called name under this popup, or none.
    template <typename T>
    T* FindUnder(std::string_view name) const {
        Platform::Node* n = node()->FindDescendant(name);
        return n ? n->GetComponent<T>() : nullptr;
    }
    // Calls handler when the button node called name is clicked.
    void OnButton(std::string_view name, std::function<void()> handler);
    // Calls event once and clears it, even when the call set it anew.
    static void Fire(EVENT_BTN& event);

    void Update() override;

private:
    // Titled: Body and m_Contents where the scene file put them; untitled: raised.
    void LayOutBody(bool titled);

    bool closing_ = false;
    Platform::NodeRef titleBand_;
    Platform::NodeRef body_;
    Platform::RectTransform bodyRest_, contentsRest_;
    // How far the panel and the text on it rise without a title, in the popup's units.
    float untitledBodyLift_ = 0, untitledContentsLift_ = 0;
};
