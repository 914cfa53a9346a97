// PopupConfirm: a dialog with two buttons, left and right. They sound the
// button click and fire their event; they do not close the popup (the event
// or a subclass does).
#pragma once

#include "ui/popup.h"

class PopupConfirm : public Popup {
public:
    static constexpr std::string_view kClassName = "PopupConfirm";

    Platform::Text* m_Label_BtnLeft = nullptr;
    Platform::Text* m_Label_BtnRight = nullptr;
    EVENT_BTN event_left;
    EVENT_BTN event_right;

    virtual void OnLeft();
    virtual void OnRight();

    void Bind() override;
};
