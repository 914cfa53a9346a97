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
        const float perUnit = frame.width > 0 ? node()->size().x / frame.width : 0;
        untitledBodyLift_ = std::max(0.0f, (frame.max().y - panel.max().y) - (panel.x - frame.x)) * perUnit;
        untitledContentsLift_ = untitledBodyLift_;
        // The text rises no further than the close button's lower edge.
        Platform::Node* close = node()->FindDescendant("OnClose");
        if (m_Contents && close) {
            constexpr float kClearance = 6;
            const Platform::Rect text = m_Contents->node()->WorldRect(), button = close->WorldRect();
            if (button.x < text.max().x && button.max().x > text.x) {
                const float room = (button.y - text.max().y) * perUnit - kClearance;
                untitledContentsLift_ = std::clamp(room, 0.0f, untitledBodyLift_);
            }
        }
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
    Raise(*body, bodyRest_, titled ? 0 : untitledBodyLift_);
    if (m_Contents) Raise(*m_Contents->node(), contentsRest_, titled ? 0 : untitledContentsLift_);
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
