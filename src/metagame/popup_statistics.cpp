/*
 * Writes the player's streaks and the results per grid size into the statistics popup. Bind
 * collects the row nodes once, and Fill reads the figures anew each time the popup is enabled, so
 * a stage finished since the last opening is included. A row's position in m_Rows is its slot
 * number, which links the scene's rows to UIController and PlayStats.
 */
#include "metagame/popup_statistics.h"

#include <fmt/format.h>

#include "data/extension_method.h"
#include "data/play_stats.h"
#include "metagame/title_ui_controller.h"
#include "platform/node.h"
#include "platform/text.h"

namespace MetaGame {

using VornUtil::ExtensionMethod;

namespace {

// Does nothing when the parent, the named node or its text is missing, which lets Fill pass a null
// row without a check.
void SetLabel(Platform::Node* under, std::string_view name, const std::string& text) {
    Platform::Node* node = under ? under->FindDescendant(name) : nullptr;
    if (auto* label = node ? node->GetComponent<Platform::Text>() : nullptr) label->SetText(text);
}

} // namespace

std::string PopupStatistics::FormatSolveTime(int seconds) {
    if (seconds <= 0) return "-";
    // For 7325 seconds this gives 2 hours, 122 % 60 = 2 minutes and 5 seconds, "2:02:05". Below an
    // hour the minutes are not padded, so 59 seconds read "0:59".
    if (seconds >= 3600) return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

void PopupStatistics::Bind() {
    Popup::Bind();
    m_Streak = FindUnder<Platform::Text>("m_Streak");
    m_LongestStreak = FindUnder<Platform::Text>("m_LongestStreak");
    // Emptied first, so that binding again does not append a second set of rows.
    m_Rows.clear();
    if (Platform::Node* rows = node()->FindDescendant("m_Rows")) {
        // A row that is not found still takes its place as null; leaving it out would shift the
        // later rows onto the wrong slots.
        for (int n = 0; n < PlayStats::kSlots; ++n) m_Rows.push_back(rows->Find(std::to_string(n)));
    }
}

void PopupStatistics::OnEnable() { Fill(); }

void PopupStatistics::Fill() {
    if (m_Title) m_Title->SetText(ExtensionMethod::Locale("STATS_TITLE"));
    // The same source as the badge of the stage-clear popup, so both show the same streak.
    if (m_Streak) m_Streak->SetText(std::to_string(UIController::CurrentStreak()));
    if (m_LongestStreak) m_LongestStreak->SetText(std::to_string(PlayStats::LongestStreak()));
    SetLabel(node(), "m_Label_Streak", ExtensionMethod::Locale("STATS_STREAK"));
    SetLabel(node(), "m_Label_Longest", ExtensionMethod::Locale("STATS_LONGEST"));
    if (Platform::Node* header = node()->FindDescendant("m_Header")) {
        SetLabel(header, "Size", ExtensionMethod::Locale("STATS_SIZE"));
        SetLabel(header, "Cleared", ExtensionMethod::Locale("STATS_CLEARED"));
        SetLabel(header, "Best", ExtensionMethod::Locale("STATS_BEST"));
        SetLabel(header, "Average", ExtensionMethod::Locale("STATS_AVERAGE"));
        SetLabel(header, "Missions", ExtensionMethod::Locale("STATS_MISSIONS"));
    }
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        const int slot = static_cast<int>(i);
        // PlayStats counts its slots from 1, UIController from 0: the first row reads Of(1) and
        // Slot(0).
        const PlayStats::Slot stats = PlayStats::Of(slot + 1);
        const int size = UIController::Slot(slot).size;
        // The one argument is used twice, so a size of 7 gives "7x7".
        SetLabel(m_Rows[i], "Size", fmt::format("{0}x{0}", size));
        SetLabel(m_Rows[i], "Cleared", std::to_string(stats.cleared));
        SetLabel(m_Rows[i], "Best", FormatSolveTime(stats.bestSeconds));
        SetLabel(m_Rows[i], "Average", FormatSolveTime(stats.AverageSeconds()));
        SetLabel(m_Rows[i], "Missions", std::to_string(stats.missionsWon));
    }
}

} // namespace MetaGame
