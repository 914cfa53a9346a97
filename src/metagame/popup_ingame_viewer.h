// PopupIngameViewer: a list of the stage numbers of each grid size, a
// developer's view; no control of the game opens it.
//
// Scene: scenes/popups_option, node "PopupIngameViewer"; its list view
// m_ScrollView shows IngameViewerRow cells (IngameViewerCell).
#pragma once

#include "ui/popup.h"

namespace Platform {
class ListView;
}

namespace MetaGame {

class PopupIngameViewer : public Popup {
public:
    static constexpr std::string_view kClassName = "PopupIngameViewer";
    static constexpr int kRows = 100;

    Platform::ListView* m_ScrollView = nullptr;

    void Bind() override;

protected:
    void OnEnable() override;
};

} // namespace MetaGame
