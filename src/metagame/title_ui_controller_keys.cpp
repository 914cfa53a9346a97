// The keyboard on the title: Return plays the post, Tab rings the buttons,
// ? or F1 lists the keys.
#include "metagame/title_ui_controller.h"

#include <string>

#include "metagame/popup_shortcuts.h"
#include "platform/button.h"
#include "platform/node.h"
#include "ui/keyboard_focus.h"
#include "ui/popup_manager.h"

namespace MetaGame {

namespace {

// The first shown button called name under node.
Platform::Button* FindShownButton(const Platform::Node* node, const std::string& name) {
    if (!node || !node->activeInHierarchy()) return nullptr;
    if (node->name() == name) {
        if (auto* button = node->GetComponent<Platform::Button>(); button && button->interactable()) return button;
    }
    for (const auto& child : node->children()) {
        if (Platform::Button* found = FindShownButton(child.get(), name)) return found;
    }
    return nullptr;
}

} // namespace

Platform::Button* UIController::PostPlayButton() const {
    for (const char* name : {"OnPlay", "OnPlayAds"}) {
        if (Platform::Button* button = FindShownButton(m_PostObj, name)) return button;
    }
    return nullptr;
}

void UIController::HandleKeys() {
    if (!m_Title || !m_Title->activeInHierarchy() || _isLoading || PopupManager::GetPopupCount() > 0) return;
    if (KeyboardFocus::TakeHelpKey()) {
        PopupShortcuts::Open();
        return;
    }
    KeyboardFocus::Handle(*m_Title, PostPlayButton());
}

} // namespace MetaGame
