/*
 * Adds two labels and two buttons to the base popup's binding; a click runs a virtual handler,
 * which sounds and then fires a one-shot event.
 */
#include "ui/popup_confirm.h"

#include "ui/sound_manager.h"

void PopupConfirm::Bind() {
    Popup::Bind();
    m_Label_BtnLeft = FindUnder<Platform::Text>("m_Label_BtnLeft");
    m_Label_BtnRight = FindUnder<Platform::Text>("m_Label_BtnRight");
    OnButton("OnLeft", [this] { OnLeft(); });
    OnButton("OnRight", [this] { OnRight(); });
}

void PopupConfirm::OnLeft() {
    App::SoundManager::PlayFX_BTN();
    Fire(event_left);
}

void PopupConfirm::OnRight() {
    App::SoundManager::PlayFX_BTN();
    Fire(event_right);
}
