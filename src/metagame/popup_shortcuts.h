// PopupShortcuts: the list of the game's keys, opened with ? or F1 in a stage
// and on the title.
//
// Scene: scenes/popups_keys, node "PopupShortcuts". Each row under m_Rows is
// named for the text key of its description and shows its keys in Keys; the
// descriptions follow the current language each time the list opens.
#pragma once

#include <string_view>

#include "ui/popup.h"

class PopupShortcuts : public Popup {
public:
    static constexpr std::string_view kClassName = "PopupShortcuts";

    // Shows the list unless it is open already.
    static void Open();

protected:
    void OnEnable() override;
};
