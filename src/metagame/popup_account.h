// PopupAccount: the sign-in entry. It shows the player's name in the
// rankings and lets them change it (typed on the keyboard, checked by the
// service), shows the signed-in account, makes a transfer code for it (single
// use, valid 24 hours) to move the account to another computer, and takes a
// code typed on the keyboard that signs this computer in as the account of
// another; the restore then brings that account's progress over.
//
// Scene: scenes/popups_online, node "PopupAccount". Buttons OnEditName (it
// turns into the save button while a name is typed; Return saves too),
// OnMakeCode, OnRedeem, OnClearCode (clears what is being typed), OnClose;
// m_Name shows the name, m_Code the code made or typed.
#pragma once

#include <memory>
#include <string>

#include "ui/popup.h"

namespace MetaGame {

class PopupAccount : public Popup {
public:
    static constexpr std::string_view kClassName = "PopupAccount";
    static constexpr size_t kCodeLetters = 12;
    static constexpr size_t kNameCharacters = 16;

    Platform::Text* m_Code = nullptr;
    Platform::Text* m_Label_MakeCode = nullptr;
    Platform::Text* m_Label_Redeem = nullptr;
    Platform::Text* m_Label_Clear = nullptr;
    Platform::Text* m_Name = nullptr;
    Platform::Text* m_Label_Name = nullptr;
    Platform::Text* m_Label_EditName = nullptr;

    void OnEditName();
    void OnMakeCode();
    void OnRedeem();
    void OnClearCode();

    void Bind() override;
    // Return saves a name being typed, redeems a whole typed code; otherwise it
    // closes, as for any popup.
    Platform::Button* DefaultButton() const override;
    // The code or the name being typed always has the typing here: Backspace
    // takes back its last character, and never closes the popup.
    bool HasTextFocus() const override { return true; }

    // ABCD-EFGH-JKLM for the letters typed so far.
    static std::string Grouped(const std::string& letters);

protected:
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowStatus(const std::string& text);
    void ShowCode();
    void ShowName();
    void LoadName();
    void SaveName();
    // Typed text that goes into the name while it is being changed.
    void TypeName();
    // Backspace went down this frame: the last character of what is typed goes.
    void EraseLast();

    std::string typed_;
    bool editingName_ = false;
    std::string name_;       // as the service has it; empty until known
    std::string nameTyped_;
    bool busy_ = false;
    // Answers that arrive after the popup is gone (at exit) find it false.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace MetaGame
