#include "ui/popup.h"

#include <algorithm>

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
    if (Platform::Node* body = node()->FindDescendant("Body")) {
        body_ = body->ref();
        bodyRest_ = body->rectTransform();
        if (m_Contents) contentsRest_ = m_Contents->node()->rectTransform();
        // Up to where its top margin matches its side margin, measured in the
        // popup's own units whatever its scale.
        const Platform::Rect frame = node()->WorldRect(), panel = body->WorldRect();
        const float lift = (frame.max().y - panel.max().y) - (panel.x - frame.x);
        untitledLift_ = frame.width > 0 ? std::max(0.0f, lift * node()->size().x / frame.width) : 0;
    }
    OnButton("OnClose", [this] { OnClose(); });
}

void Popup::Update() {
    // A popup opened without a title shows no empty band.
    const bool titled = m_Title && !m_Title->text().empty();
    if (Platform::Node* band = titleBand_.get()) band->SetActive(titled);
    LayOutBody(titled);
}

namespace {

// The node at rest with its top edge raised by lift and its bottom edge kept.
void Raise(Platform::Node& node, Platform::RectTransform rest, float lift) {
    rest.anchoredPosition.y += rest.pivot.y * lift;
    rest.sizeDelta.y += lift;
    node.SetRectTransform(rest);
}

} // namespace

void Popup::LayOutBody(bool titled) {
    Platform::Node* body = body_.get();
    if (!body) return;
    const float lift = titled ? 0 : untitledLift_;
    Raise(*body, bodyRest_, lift);
    if (m_Contents) Raise(*m_Contents->node(), contentsRest_, lift);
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
