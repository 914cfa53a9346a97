#include "metagame/popup_account.h"

#include "app/wordlace.h"
#include "data/extension_method.h"
#include "platform/button.h"
#include "platform/input.h"
#include "platform/text.h"
#include "ui/sound_manager.h"

namespace MetaGame {

using VornUtil::ExtensionMethod;

void PopupAccount::Bind() {
    Popup::Bind();
    m_Code = FindUnder<Platform::Text>("m_Code");
    m_Label_MakeCode = FindUnder<Platform::Text>("m_Label_MakeCode");
    m_Label_Redeem = FindUnder<Platform::Text>("m_Label_Redeem");
    m_Label_Clear = FindUnder<Platform::Text>("m_Label_Clear");
    OnButton("OnMakeCode", [this] { OnMakeCode(); });
    OnButton("OnRedeem", [this] { OnRedeem(); });
    OnButton("OnClearCode", [this] { OnClearCode(); });
}

Platform::Button* PopupAccount::DefaultButton() const {
    if (typed_.size() == kCodeLetters && !busy_) {
        if (auto* redeem = FindUnder<Platform::Button>("OnRedeem")) return redeem;
    }
    return Popup::DefaultButton();
}

std::string PopupAccount::Grouped(const std::string& letters) {
    std::string out;
    for (size_t i = 0; i < letters.size(); ++i) {
        if (i > 0 && i % 4 == 0) out += '-';
        out += letters[i];
    }
    return out;
}

void PopupAccount::OnEnable() {
    typed_.clear();
    busy_ = false;
    if (m_Title) m_Title->SetText(ExtensionMethod::Locale("ACCOUNT_TITLE"));
    if (m_Label_MakeCode) m_Label_MakeCode->SetText(ExtensionMethod::Locale("ACCOUNT_MAKE_CODE"));
    if (m_Label_Redeem) m_Label_Redeem->SetText(ExtensionMethod::Locale("ACCOUNT_REDEEM"));
    if (m_Label_Clear) m_Label_Clear->SetText(ExtensionMethod::Locale("ACCOUNT_CLEAR"));
    ShowStatus(ExtensionMethod::Locale("ACCOUNT_ENTER_CODE"));
    ShowCode();
}

void PopupAccount::ShowStatus(const std::string& text) {
    const auto user = App::AppCommon::CurrentUserId();
    const std::string who = user ? "User Id " + *user : ExtensionMethod::Locale("ACCOUNT_OFFLINE");
    if (m_Contents) m_Contents->SetText(who + "\n\n" + text);
}

void PopupAccount::ShowCode() {
    if (m_Code) m_Code->SetText(Grouped(typed_));
}

void PopupAccount::Update() {
    // Letters typed while the popup is open make up the code (I and O are never in one).
    if (busy_) return;
    bool changed = false;
    for (int k = static_cast<int>(Platform::KeyCode::A); k <= static_cast<int>(Platform::KeyCode::Z); ++k) {
        if (typed_.size() >= kCodeLetters) break;
        if (!Platform::Input::GetKeyDown(static_cast<Platform::KeyCode>(k))) continue;
        typed_ += static_cast<char>('A' + (k - static_cast<int>(Platform::KeyCode::A)));
        changed = true;
    }
    if (changed) ShowCode();
}

void PopupAccount::OnDestroy() {
    *alive_ = false;
    Popup::OnDestroy();
}

void PopupAccount::OnClearCode() {
    App::SoundManager::PlayFX_BTN();
    typed_.clear();
    ShowCode();
}

void PopupAccount::OnMakeCode() {
    App::SoundManager::PlayFX_BTN();
    if (busy_) return;
    busy_ = true;
    App::Wordlace::RequestTransferCode([this, alive = alive_](bool ok, const std::string& code) {
        if (!*alive) return;
        busy_ = false;
        if (!ok) {
            ShowStatus(ExtensionMethod::Locale("ACCOUNT_OFFLINE"));
            return;
        }
        typed_.clear();
        if (m_Code) m_Code->SetText(code);
        ShowStatus(ExtensionMethod::Locale("ACCOUNT_CODE_INFO"));
    });
}

void PopupAccount::OnRedeem() {
    App::SoundManager::PlayFX_BTN();
    if (busy_) return;
    if (typed_.size() != kCodeLetters) {
        ShowStatus(ExtensionMethod::Locale("ACCOUNT_ENTER_CODE"));
        return;
    }
    busy_ = true;
    App::Wordlace::RedeemTransferCode(typed_, [this, alive = alive_](bool ok) {
        if (!*alive) return;
        busy_ = false;
        typed_.clear();
        ShowCode();
        ShowStatus(ExtensionMethod::Locale(ok ? "ACCOUNT_REDEEM_DONE" : "ACCOUNT_REDEEM_FAIL"));
    });
}

} // namespace MetaGame
