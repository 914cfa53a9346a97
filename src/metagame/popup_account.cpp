/*
 * Runs a dialog with two typed inputs that share one keyboard: a code in typed_ and a display name
 * in nameTyped_, with editingName_ deciding which of them receives the keys. Update feeds keys in
 * frame by frame, the buttons act on the result, and answers from the game services and
 * App::Wordlace return through callbacks that refresh the labels. busy_ is set when a save, make
 * or redeem request starts and cleared by its answer or by OnEnable; while it is set, those three
 * refuse to start. Each answer callback checks its copy of alive_ before it touches the popup.
 */
#include "metagame/popup_account.h"

#include <algorithm>

#include "app/wordlace.h"
#include "data/extension_method.h"
#include "platform/button.h"
#include "platform/game_services.h"
#include "platform/input.h"
#include "platform/logger.h"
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
    m_Name = FindUnder<Platform::Text>("m_Name");
    m_Label_Name = FindUnder<Platform::Text>("m_Label_Name");
    m_Label_EditName = FindUnder<Platform::Text>("m_Label_EditName");
    OnButton("OnEditName", [this] { OnEditName(); });
    OnButton("OnMakeCode", [this] { OnMakeCode(); });
    OnButton("OnRedeem", [this] { OnRedeem(); });
    OnButton("OnClearCode", [this] { OnClearCode(); });
}

// The name is tested before the code because typed_ may still hold twelve letters from before the
// edit began. A button that is not found, or a full code while a request runs, falls through to
// the base class's choice.
Platform::Button* PopupAccount::DefaultButton() const {
    // While a name is typed, Return saves it.
    if (editingName_) {
        if (auto* save = FindUnder<Platform::Button>("OnEditName")) return save;
    }
    if (typed_.size() == kCodeLetters && !busy_) {
        if (auto* redeem = FindUnder<Platform::Button>("OnRedeem")) return redeem;
    }
    return Popup::DefaultButton();
}

std::string PopupAccount::Grouped(const std::string& letters) {
    std::string out;
    for (size_t i = 0; i < letters.size(); ++i) {
        // The dash goes in front of a letter, not behind one, so none trails: "ABCD" stays as it
        // is and "ABCDE" becomes "ABCD-E".
        if (i > 0 && i % 4 == 0) out += '-';
        out += letters[i];
    }
    return out;
}

void PopupAccount::OnEnable() {
    // The reset has to come before LoadName, which draws through ShowName: with editingName_ left
    // true from an earlier showing, the field would open in typing mode.
    typed_.clear();
    busy_ = false;
    editingName_ = false;
    nameTyped_.clear();
    if (m_Label_Name) m_Label_Name->SetText(ExtensionMethod::Locale("ACCOUNT_NAME_LABEL"));
    LoadName();
    if (m_Title) m_Title->SetText(ExtensionMethod::Locale("ACCOUNT_TITLE"));
    if (m_Label_MakeCode) m_Label_MakeCode->SetText(ExtensionMethod::Locale("ACCOUNT_MAKE_CODE"));
    if (m_Label_Redeem) m_Label_Redeem->SetText(ExtensionMethod::Locale("ACCOUNT_REDEEM"));
    if (m_Label_Clear) m_Label_Clear->SetText(ExtensionMethod::Locale("ACCOUNT_CLEAR"));
    ShowStatus(ExtensionMethod::Locale("ACCOUNT_ENTER_CODE"));
    ShowCode();
}

// The user id is read again at each call, so the account line follows a sign-in that happened
// while the popup was open.
void PopupAccount::ShowStatus(const std::string& text) {
    const auto user = App::AppCommon::CurrentUserId();
    const std::string who = user ? "User Id " + *user : ExtensionMethod::Locale("ACCOUNT_OFFLINE");
    if (m_Contents) m_Contents->SetText(who + "\n\n" + text);
}

void PopupAccount::ShowCode() {
    if (m_Code) m_Code->SetText(Grouped(typed_));
}

void PopupAccount::Update() {
    // Backspace is handled ahead of the split between name and code, since EraseLast picks the
    // right input itself.
    if (Platform::Input::GetKeyDown(Platform::KeyCode::Backspace)) EraseLast();
    if (editingName_) {
        TypeName();
        return;
    }
    // Letters typed while the popup is open make up the code (I and O are never in one).
    if (busy_) return;
    bool changed = false;
    for (int k = static_cast<int>(Platform::KeyCode::A); k <= static_cast<int>(Platform::KeyCode::Z); ++k) {
        // Tested for each key, not once a frame, so two keys going down together at eleven letters
        // add only one. Keys of the same frame are taken in alphabetical order, whichever was
        // pressed first.
        if (typed_.size() >= kCodeLetters) break;
        if (!Platform::Input::GetKeyDown(static_cast<Platform::KeyCode>(k))) continue;
        // Counts on the key codes running without gaps from A to Z: the key two past A gives 'C'.
        typed_ += static_cast<char>('A' + (k - static_cast<int>(Platform::KeyCode::A)));
        changed = true;
    }
    if (changed) ShowCode();
}

void PopupAccount::EraseLast() {
    if (editingName_) {
        // A character's continuation bytes go with its first byte.
        while (!nameTyped_.empty() && (nameTyped_.back() & 0xC0) == 0x80) nameTyped_.pop_back();
        // Removes the first byte, or the only one for plain ASCII. For "é" (C3 A9) the loop has
        // dropped A9 and this drops C3.
        if (!nameTyped_.empty()) nameTyped_.pop_back();
        ShowName();
        return;
    }
    // A code that has been sent is not shortened while its answer is awaited.
    if (busy_ || typed_.empty()) return;
    typed_.pop_back();
    ShowCode();
}

// The callbacks share ownership of the flag, so a late answer can still read it when the popup's
// own members no longer exist.
void PopupAccount::OnDestroy() {
    *alive_ = false;
    Popup::OnDestroy();
}

void PopupAccount::OnClearCode() {
    App::SoundManager::PlayFX_BTN();
    // While a name is typed only the name is emptied: editing goes on, and the letters of the code
    // are kept.
    if (editingName_) {
        nameTyped_.clear();
        ShowName();
        return;
    }
    typed_.clear();
    ShowCode();
}

// --- the name in the rankings ---

namespace {

size_t Characters(const std::string& text) {
    // Counts the bytes that start a UTF-8 character, so "é" is one character although it takes two
    // bytes. The mask keeps only the top two bits, which makes the test independent of whether
    // char is signed.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

} // namespace

void PopupAccount::ShowName() {
    // The bar marks the end of the text being typed; a dash stands for a name that is not known.
    if (m_Name) m_Name->SetText(editingName_ ? nameTyped_ + "|" : (name_.empty() ? "-" : name_));
    if (m_Label_EditName) m_Label_EditName->SetText(ExtensionMethod::Locale(editingName_ ? "ACCOUNT_NAME_SAVE" : "ACCOUNT_NAME_EDIT"));
}

void PopupAccount::LoadName() {
    name_.clear();
    ShowName();
    if (!Platform::GameServices::Current().IsSignedIn()) return;
    // The answer may arrive during an edit. It then updates name_ only, as ShowName goes on
    // drawing nameTyped_ until the edit ends.
    Platform::GameServices::Current().LoadDisplayName(
        [this, alive = alive_](Platform::NameAnswer answer, const std::string& name) {
            if (!*alive || answer != Platform::NameAnswer::Taken) return;
            name_ = name;
            ShowName();
        });
}

void PopupAccount::TypeName() {
    bool changed = false;
    for (const char c : Platform::Input::inputString()) {
        // A character starts with a byte that is not a continuation byte.
        if ((c & 0xC0) != 0x80 && Characters(nameTyped_) >= kNameCharacters) break;
        // Leaves out control characters. Without the cast, a signed char such as C3 would be
        // negative, count as less than 0x20 and lose every non-ASCII letter.
        if (static_cast<unsigned char>(c) < 0x20) continue;
        nameTyped_ += c;
        changed = true;
    }
    if (changed) ShowName();
}

void PopupAccount::OnEditName() {
    App::SoundManager::PlayFX_BTN();
    if (editingName_) {
        SaveName();
        return;
    }
    if (busy_) return;
    if (!Platform::GameServices::Current().IsSignedIn()) {
        ShowStatus(ExtensionMethod::Locale("ACCOUNT_OFFLINE"));
        return;
    }
    editingName_ = true;
    // An edit starts from an empty field; name_ keeps the present name for when the edit ends.
    nameTyped_.clear();
    ShowName();
    ShowStatus(ExtensionMethod::Locale("ACCOUNT_NAME_TYPE"));
}

void PopupAccount::SaveName() {
    if (busy_) return;
    // An empty name sends nothing and leaves the edit open.
    if (nameTyped_.empty()) {
        ShowStatus(ExtensionMethod::Locale("ACCOUNT_NAME_TYPE"));
        return;
    }
    editingName_ = false;
    // Copied because nameTyped_ is emptied before the request is made. From here until the answer,
    // the label shows the old name again, and it stays if the new one is refused.
    const std::string wanted = nameTyped_;
    nameTyped_.clear();
    ShowName();
    busy_ = true;
    Platform::GameServices::Current().SetDisplayName(
        wanted, [this, alive = alive_](Platform::NameAnswer answer, const std::string& nameOrReason) {
            if (!*alive) return;
            busy_ = false;
            if (answer == Platform::NameAnswer::Taken) {
                // On success the string is the name as the service returns it, and that is kept
                // instead of the text sent; on a refusal the same argument carries the reason.
                name_ = nameOrReason;
                ShowName();
                ShowStatus(ExtensionMethod::Locale("ACCOUNT_NAME_DONE"));
            } else if (answer == Platform::NameAnswer::Refused) {
                Debug::Logf("PopupAccount: the name was refused ({})", nameOrReason);
                ShowStatus(ExtensionMethod::Locale("ACCOUNT_NAME_REFUSED"));
            } else {
                ShowStatus(ExtensionMethod::Locale("ACCOUNT_OFFLINE"));
            }
        });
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
        // Emptying typed_ stops OnRedeem from sending letters typed earlier while another code is
        // on display. The made code is written straight to the label, so the next letter typed
        // replaces it.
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
        // Cleared on failure too, so a rejected code has to be typed again in full.
        typed_.clear();
        ShowCode();
        ShowStatus(ExtensionMethod::Locale(ok ? "ACCOUNT_REDEEM_DONE" : "ACCOUNT_REDEEM_FAIL"));
    });
}

} // namespace MetaGame
