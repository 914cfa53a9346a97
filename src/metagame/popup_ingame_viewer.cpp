/*
 * Shows a scrolling list of kRows numbered rows under an upper-cased title. Bind finds the list
 * view and gives it the two cell callbacks, and OnEnable then sets the row count and redraws.
 * Without a list view only the title is set.
 */
#include "metagame/popup_ingame_viewer.h"

#include "data/extension_method.h"
#include "metagame/ingame_viewer_cell.h"
#include "platform/culture.h"
#include "platform/list_view.h"
#include "platform/logger.h"
#include "platform/node.h"
#include "platform/text.h"

namespace MetaGame {

void PopupIngameViewer::Bind() {
    Popup::Bind();
    if (Platform::Node* list = node()->FindDescendant("m_ScrollView")) m_ScrollView = list->GetComponent<Platform::ListView>();
    if (!m_ScrollView) {
        Debug::LogError("PopupIngameViewer: no list view named m_ScrollView");
        return;
    }
    // The component is attached once, when the cell is made; the update callback below looks it up
    // again to show an index.
    m_ScrollView->onCellCreated = [](Platform::Node* cell) { cell->AddComponent<IngameViewerCell>()->Bind(); };
    m_ScrollView->onUpdateItem = [](Platform::Node* cell, int index) {
        if (auto* row = cell->GetComponent<IngameViewerCell>()) row->onUpdateItem(index);
    };
}

void PopupIngameViewer::OnEnable() {
    // The rankings' word for the stages is this list's title, in every language.
    if (m_Title) m_Title->SetText(Platform::Culture::ToUpper(VornUtil::ExtensionMethod::Locale("LEADERBOARD_STAGES")));
    if (!m_ScrollView) return;
    m_ScrollView->SetItemCount(kRows);
    m_ScrollView->Refresh();
}

} // namespace MetaGame
