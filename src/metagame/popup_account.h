// PopupAccount: the sign-in entry. It shows the signed-in account, makes a
// transfer code for it (single use, valid 24 hours) to move the account to
// another computer, and takes a code typed on the keyboard that signs this
// computer in as the account of another; the restore then brings that
// account's progress over.
//
// Scene: scenes/popups_online, node "PopupAccount". Buttons OnMakeCode,
// OnRedeem, OnClearCode, OnClose; m_Code shows the code made or typed.
#pragma once

#include <memory>
#include <string>

#include "ui/popup.h"

namespace MetaGame {

class PopupAccount : public Popup {
public:
    static constexpr std::string_view kClassName = "PopupAccount";
    static constexpr size_t kCodeLetters = 12;

    Platform::Text* m_Code = nullptr;
    Platform::Text* m_Label_MakeCode = nullptr;
    Platform::Text* m_Label_Redeem = nullptr;
    Platform::Text* m_Label_Clear = nullptr;

    void OnMakeCode();
    void OnRedeem();
    void OnClearCode();

    void Bind() override;
    // Return redeems a whole typed code; otherwise it closes, as for any popup.
    Platform::Button* DefaultButton() const override;

    // ABCD-EFGH-JKLM for the letters typed so far.
    static std::string Grouped(const std::string& letters);

protected:
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ShowStatus(const std::string& text);
    void ShowCode();

    std::string typed_;
    bool busy_ = false;
    // Answers that arrive after the popup is gone (at exit) find it false.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace MetaGame
