/*
 * Turns a row index into five stage numbers and, on the first row of a block, a size header; a tap
 * opens the in-game screen. Bind has to run once before onUpdateItem, since it collects the labels
 * written there, and a second run would add them and the listeners again.
 */
#include "metagame/ingame_viewer_cell.h"

#include "app/app_common.h"
#include "metagame/title_ui_controller.h"
#include "metagame/top_hud.h"
#include "platform/button.h"
#include "platform/node.h"
#include "platform/text.h"
#include "ui/popup_manager.h"
#include "ui/sound_manager.h"
#include "ui/wl_sound_manager.h"

namespace MetaGame {

void IngameViewerCell::Bind() {
    if (Platform::Node* label = node()->FindDescendant("m_Label")) m_Label = label->GetComponent<Platform::Text>();
    m_LableG = node()->FindDescendant("m_LableG");
    Platform::Node* stages = node()->FindDescendant("m_Stages");
    for (size_t i = 0; stages && i < stages->childCount(); ++i) {
        Platform::Node* stage = stages->GetChild(i);
        Platform::Node* label = stage->FindDescendant("Label");
        // Pushed even when null, so that position i in m_Stages still matches child i.
        m_Stages.push_back(label ? label->GetComponent<Platform::Text>() : stage->GetComponent<Platform::Text>());
        // _idx is read at the tap, so a row refilled for another index passes the new one.
        if (auto* button = stage->GetComponent<Platform::Button>()) button->onClick.AddListener([this] { OnSelected(_idx); });
    }
}

std::string IngameViewerCell::Header(int index) {
    if (index % kRowsPerSize != 0) return {};
    if (index < 20) return "5X5";
    if (index < 40) return "7X7";
    if (index < 60) return "9X9";
    return "10X10";
}

void IngameViewerCell::onUpdateItem(int index) {
    _idx = index;
    for (size_t i = 0; i < m_Stages.size(); ++i) {
        // Numbers restart with each size: index 19 ends at 99 + 1 = 100, and index 20 gives 100 %
        // 100 + 1 = 1.
        if (m_Stages[i]) m_Stages[i]->SetText(std::to_string((index * 5 + static_cast<int>(i)) % kStagesPerSize + 1));
    }
    const std::string header = Header(index);
    if (!header.empty() && m_Label) m_Label->SetText(header);
    if (m_LableG) m_LableG->SetActive(!header.empty());
}

void IngameViewerCell::OnSelected(int) {
    // Opens the in-game screen; which stage it plays is not this viewer's choice.
    TopHud::Hide();
    UIController::ShowIngame();
    App::SoundManager::PlayBGM(WLSoundManager::BGM_title);
    if (App::AppCommon* app = App::AppCommon::instance()) app->HideAdBanner();
    PopupManager::HidePopup();
}

} // namespace MetaGame
