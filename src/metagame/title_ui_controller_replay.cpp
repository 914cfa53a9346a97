// The replay row of the title: a button per daily slot played today, and the replay it starts.
#include "metagame/title_ui_controller.h"

#include "app/wordlace.h"

#include <fmt/format.h>

#include "data/wl_user.h"
#include "metagame/title_ui_controller_detail.h"
#include "platform/image.h"

namespace MetaGame {

using namespace detail;

// Mission numbers are one-based, so mark 0 reads Mission(1); marks past kSlotCount keep their
// state. The flags are kept for the second loop, where a label shows only on a played slot whose
// mission is not marked. With a TodayPlayCount of 2, buttons 0 and 1 show and the rest hide; with
// 0 the whole row hides.
void UIController::SetReplayButtons() {
    std::vector<bool> marked(m_MissionMarks.size(), false);
    for (size_t i = 0; i < m_MissionMarks.size() && i < kSlotCount; ++i) {
        marked[i] = WLUser::Mission(static_cast<int>(i) + 1);
        if (m_MissionMarks[i]) m_MissionMarks[i]->SetEnabled(marked[i]);
    }
    const int today = WLUser::TodayPlayCount();
    SetActive(m_ReplayButtons, today != 0);
    for (size_t i = 0; i < m_ReplayOnbuttons.size(); ++i) {
        const bool played = static_cast<int>(i) < today;
        SetActive(m_ReplayOnbuttons[i], played);
        if (i < m_ReplayLabels.size()) SetActive(m_ReplayLabels[i], played && !(i < marked.size() && marked[i]));
    }
}

// Slot takes the zero-based slot, LastPlayStep the same slot plus one. A size of 4 with step 12
// gives 4x4_12.
std::string UIController::GetReplayStageName(int today_stage, int& size) {
    size = Slot(today_stage).size;
    if (size == 0) return "0x0_0";
    return fmt::format("{0}x{0}_{1}", size, WLUser::LastPlayStep(today_stage + 1));
}

void UIController::RePlayIngame(int day) {
    UIController* self = singleton;
    if (!self) return;
    EnterStage();
    int size = 0;
    const std::string stageName = self->GetReplayStageName(day, size);
    self->_todayReplayStage = day;
    // A false return leaves before the ad and the refresh of the row.
    if (!self->StartPlay(stageName, size, day, MissionOf(day), false, [](bool done) { OnRePlayEnd(done); })) return;
    if (App::AppCommon* app = AppObject()) app->ShowAd_OnGameClear();
    self->SetReplayButtons();
}

void UIController::OnStageReplay(int day) {
    RePlayIngame(day);
    App::Wordlace::Analytics_StartPastStage(App::Wordlace::AnalyticsStage());
}

} // namespace MetaGame
