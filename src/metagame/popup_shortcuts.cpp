/*
 * Opens the key list and fills its descriptions from the locale table, using each row's node name
 * as the text key.
 */
#include "metagame/popup_shortcuts.h"

#include "data/extension_method.h"
#include "platform/node.h"
#include "platform/text.h"
#include "ui/popup_manager.h"

void PopupShortcuts::Open() {
    // With no popup open, or one of another kind on top, the cast gives null and the list opens.
    if (dynamic_cast<PopupShortcuts*>(PopupManager::GetCurrentPopup())) return;
    PopupManager::ShowPopup<PopupShortcuts>();
}

void PopupShortcuts::OnEnable() {
    using VornUtil::ExtensionMethod;
    if (m_Title) m_Title->SetText(ExtensionMethod::Locale("SHORTCUT_TITLE"));
    Platform::Node* rows = node()->FindDescendant("m_Rows");
    if (!rows) return;
    for (const auto& row : rows->children()) {
        // A row without a Desc child or without a text on it is skipped, and the rows after it are
        // still filled.
        Platform::Node* desc = row->Find("Desc");
        if (auto* text = desc ? desc->GetComponent<Platform::Text>() : nullptr) {
            text->SetText(ExtensionMethod::Locale(row->name()));
        }
    }
}
