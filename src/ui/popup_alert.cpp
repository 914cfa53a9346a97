/*
 * The OK handler pops the stack before firing event_ok, so a popup that event opens stays up.
 */
#include "ui/popup_alert.h"

#include "ui/popup_manager.h"

void PopupAlert::Bind() {
    Popup::Bind();
    m_Label_BtnOK = FindUnder<Platform::Text>("m_Label_BtnOK");
    OnButton("OnOk", [this] { OnOk(); });
}

void PopupAlert::OnOk() {
    PopupManager::HidePopup();
    Fire(event_ok);
}
