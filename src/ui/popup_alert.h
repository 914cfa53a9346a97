// PopupAlert: a dialog with one button (OK), labelled m_Label_BtnOK.
#pragma once

#include "ui/popup.h"

class PopupAlert : public Popup {
public:
    static constexpr std::string_view kClassName = "PopupAlert";

    Platform::Text* m_Label_BtnOK = nullptr;
    EVENT_BTN event_ok;

    // Closes the popup on top of the stack, then fires event_ok.
    virtual void OnOk();

    void Bind() override;
};
