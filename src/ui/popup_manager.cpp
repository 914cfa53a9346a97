/*
 * Keeps the popups under one manager node in a list filled on first use and searched by name, with
 * a stack of names for the order of opening. ShowPopup activates a popup, moves it to the front
 * and pushes its name; HidePopup pops the name at once, but an animated popup's node stays active
 * until HideSelf runs. The blocker is then placed again, worked out from the active children and
 * not from the stack. Update passes the keys to the top popup.
 */
#include "ui/popup_manager.h"

#include <algorithm>

#include "platform/logger.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "ui/keyboard_focus.h"
#include "ui/popup_alert.h"
#include "ui/popup_confirm.h"
#include "ui/sound_manager.h"

namespace {

// Past the game's own area by this much in each direction (world units): the whole window.
Platform::Vector2 BeyondTheGame() {
    const float scale = Platform::Screen::canvasScale();
    // Without a usable scale the division is skipped and nothing is added to the blocker.
    if (scale <= 0) return {0, 0};
    return {std::max(0.0f, static_cast<float>(Platform::Screen::width()) / scale - Platform::Scene::kDesignWidth),
            std::max(0.0f, static_cast<float>(Platform::Screen::height()) / scale - Platform::Scene::kDesignHeight)};
}

} // namespace

PopupManager::PopupManager(Platform::SceneBinder& binder) {
    BIND_FIELD(binder, m_Blocker);
    singleton = this;
    // The flag is static and outlives a manager, so a new one starts with it off.
    dimBesideTheGame_ = false;
}

PopupManager::~PopupManager() {
    if (singleton == this) singleton = nullptr;
}

void PopupManager::FillPopupList() {
    // Once popups have been found the list is not filled again, so a popup added as a child later
    // is not found by name.
    if (!m_PopupList.empty()) return;
    for (const auto& child : node()->children()) {
        // The blocker and other helpers are not popups.
        auto* popup = child->GetComponent<Popup>();
        if (!popup) continue;
        std::string name = child->name();
        std::erase(name, '_');
        m_PopupList.push_back(popup);
        m_PopupNameList.push_back(std::move(name));
    }
}

int PopupManager::IndexOf(std::string_view name) {
    FillPopupList();
    const auto it = std::find(m_PopupNameList.begin(), m_PopupNameList.end(), name);
    return it == m_PopupNameList.end() ? -1 : static_cast<int>(it - m_PopupNameList.begin());
}

Popup* PopupManager::ShowPopup(const std::string& name) {
    App::SoundManager::PlayFX(App::SoundManager::SFX_popup_open, 0);
    if (!singleton) {
        Debug::LogErrorf("ShowPopup {}: there is no popup manager", name);
        return nullptr;
    }
    const int index = singleton->IndexOf(name);
    if (index < 0) {
        Debug::LogErrorf("ShowPopup: no popup {}", name);
        return nullptr;
    }
    Popup* popup = singleton->m_PopupList[static_cast<size_t>(index)];
    popup->node()->SetActive(true);
    popup->node()->SetAsLastSibling();
    auto& stack = singleton->_popupStack;
    // A popup already on top is not pushed twice, so one HidePopup is enough for it; one lying
    // deeper gets a second entry.
    if (stack.empty() || stack.back() != name) stack.push_back(name);
    if (popup->m_Animator) {
        popup->m_Animator->Stop();
        popup->m_Animator->Rebind();
        popup->m_Animator->Play("PopupShow");
    }
    // Shown again within its hide time: it stays.
    popup->CancelInvoke("HideSelf");
    popup->SetClosing(false);
    // Comes after the activation and the reordering, since both decide where the blocker goes.
    singleton->RefreshBlocker();
    return popup;
}

void PopupManager::HidePopup() {
    App::SoundManager::PlayFX(App::SoundManager::SFX_popup_close, 0);
    if (!singleton || singleton->_popupStack.empty()) return;
    // A copy, since pop_back destroys the string in the stack.
    const std::string name = singleton->_popupStack.back();
    singleton->_popupStack.pop_back();
    Popup* popup = FindPopup(name);
    if (!popup) return;
    // With no animation to wait for, HideSelf runs now and places the blocker itself.
    if (!popup->m_Animator) {
        popup->HideSelf();
        return;
    }
    popup->m_Animator->Play("PopupHide");
    popup->SetClosing(true);
    popup->Invoke("HideSelf", kHideSeconds);
    singleton->RefreshBlocker();
}

Popup* PopupManager::GetCurrentPopup() {
    if (!singleton || singleton->_popupStack.empty()) return nullptr;
    return FindPopup(singleton->_popupStack.back());
}

Popup* PopupManager::FindPopup(std::string_view name) {
    if (!singleton) return nullptr;
    const int index = singleton->IndexOf(name);
    return index < 0 ? nullptr : singleton->m_PopupList[static_cast<size_t>(index)];
}

void PopupManager::Update() {
    if (m_Blocker && m_Blocker->activeSelf()) SizeBlocker();
    Popup* top = GetCurrentPopup();
    if (!top || top->closing() || !top->node()->activeInHierarchy()) return;
    KeyboardFocus::Handle(*top->node(), top->DefaultButton());
}

bool PopupManager::TextFieldFocused() {
    const Popup* top = GetCurrentPopup();
    return top && !top->closing() && top->node()->activeInHierarchy() && top->HasTextFocus();
}

int PopupManager::GetPopupCount() { return singleton ? static_cast<int>(singleton->_popupStack.size()) : 0; }

void PopupManager::RefreshBlocker() {
    if (!m_Blocker) return;
    FillPopupList();
    const Platform::Node* front = nullptr;
    // The last active popup in child order wins. One in its hide animation is still active, so the
    // blocker stays up until HideSelf.
    for (const auto& child : node()->children()) {
        if (child->activeSelf() && child->GetComponent<Popup>()) front = child.get();
    }
    m_Blocker->SetActive(front != nullptr);
    if (!front) return;
    SizeBlocker();
    const int target = front->GetSiblingIndex();
    // Taking the blocker out from below front shifts front down by one. Blocker 0, front 3: it
    // goes to 2 and front ends at 3. Blocker 5, front 3: it goes to 3 and front moves to 4.
    m_Blocker->SetSiblingIndex(m_Blocker->GetSiblingIndex() < target ? target - 1 : target);
}

void PopupManager::SizeBlocker() {
    // Otherwise the bars beside the game stay as they are (black).
    const Platform::Vector2 size = dimBesideTheGame_ ? BeyondTheGame() : Platform::Vector2{0, 0};
    if (m_Blocker->sizeDelta() != size) m_Blocker->SetSizeDelta(size);
}

void RegisterPopupControllers() {
    Platform::SceneFile::RegisterController("PopupManager", [](Platform::Node& node, Platform::SceneBinder& binder) {
        return node.AddComponent<PopupManager>(binder);
    });
    RegisterPopupController<PopupAlert>();
    RegisterPopupController<PopupConfirm>();
}
