/*
 * Puts translated text into an alert popup when the preference store is not persistent; a popup or
 * label that is missing is skipped.
 */
#include "game/storage_notice.h"

#include "data/extension_method.h"
#include "platform/kv_store.h"
#include "platform/text.h"
#include "ui/popup_alert.h"
#include "ui/popup_manager.h"

namespace App {

void ShowUnsavedProgressNotice() {
    // Tested first, so a session with a persistent store opens no popup at all.
    if (Platform::Prefs::IsPersistent()) return;
    PopupAlert* popup = PopupManager::ShowPopup<PopupAlert>();
    if (!popup) return;
    using VornUtil::ExtensionMethod;
    if (popup->m_Title) popup->m_Title->SetText(ExtensionMethod::Locale("STORAGE_NOT_SAVED_TITLE"));
    if (popup->m_Contents) popup->m_Contents->SetText(ExtensionMethod::Locale("STORAGE_NOT_SAVED_CONTENTS"));
    if (popup->m_Label_BtnOK) popup->m_Label_BtnOK->SetText(ExtensionMethod::Locale("STORAGE_NOT_SAVED_OK"));
}

} // namespace App
