#include "ui/popup.h"

#include "platform/button.h"
#include "platform/canvas_group.h"
#include "platform/node.h"
#include "ui/popup_manager.h"

Popup::Popup() {
    RegisterInvokable("HideSelf", [this] { HideSelf(); });
}

void Popup::Bind() {
    m_Animator = node()->GetComponent<Platform::Animator>();
    m_Title = FindUnder<Platform::Text>("m_Title");
    m_Contents = FindUnder<Platform::Text>("m_Contents");
    if (Platform::Node* band = node()->FindDescendant("TitleBand")) titleBand_ = band->ref();
    OnButton("OnClose", [this] { OnClose(); });
}

void Popup::Update() {
    // A popup opened without a title shows no empty band.
    if (Platform::Node* band = titleBand_.get()) band->SetActive(m_Title && !m_Title->text().empty());
}

Platform::Button* Popup::DefaultButton() const {
    for (std::string_view name : {"OnRight", "OnOk", "OnClose"}) {
        auto* button = FindUnder<Platform::Button>(name);
        if (button && button->node()->activeInHierarchy()) return button;
    }
    return nullptr;
}

void Popup::OnClose() {
    PopupManager::HidePopup();
    Fire(event_close);
}

void Popup::HideSelf() {
    node()->SetActive(false);
    SetClosing(false);
    if (PopupManager::singleton) PopupManager::singleton->RefreshBlocker();
}

void Popup::SetClosing(bool closing) {
    closing_ = closing;
    auto* group = node()->GetComponent<Platform::CanvasGroup>();
    if (!group) group = node()->AddComponent<Platform::CanvasGroup>();
    group->SetBlocksRaycasts(!closing);
}

void Popup::OnButton(std::string_view name, std::function<void()> handler) {
    if (auto* button = FindUnder<Platform::Button>(name)) button->onClick.AddListener(std::move(handler));
}

void Popup::Fire(EVENT_BTN& event) {
    // A copy runs, so a callback that sets the event again does not destroy
    // the function being called.
    if (EVENT_BTN call = event) call();
    event = nullptr;
}
