// The post of the title: the play-day rollover and the post's four modes.
#include "metagame/title_ui_controller.h"

#include "app/wordlace.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "data/play_stats.h"
#include "data/wl_user.h"
#include "metagame/title_ui_controller_detail.h"
#include "platform/local_clock.h"

namespace MetaGame {

using namespace detail;
using Platform::DateTime;
using Platform::LocalClock;
using Platform::Node;
using Server::Static::GameSystems;
using VornUtil::ExtensionMethod;

namespace {

constexpr int kResetHourRow = static_cast<int>(GameSystems::ID::PLAY_RESET_TIME_HOUR);

} // namespace

std::string UIController::PlayDayOf(const DateTime& time) {
    // A play-day begins at the rollover hour and is named for the date it mostly covers.
    return time.AddHours(24 - kRolloverHour).Date().ToIso().substr(0, 10);
}

int UIController::CurrentStreak() { return PlayStats::CurrentStreak(PlayDayOf(LocalClock::Now())); }

bool UIController::RollOverPlayDay() {
    const DateTime last = WLUser::LastPlayTime();
    const DateTime now = LocalClock::Now();
    bool roll = false;
    if (last.Date() == now.Date()) {
        roll = last.hour < kRolloverHour && now.hour >= kRolloverHour;
    } else {
        roll = now.SecondsSince(last) > kRolloverHour * 3600.0 || last.hour < kRolloverHour;
    }
    // Until a play of the new play-day is finished, LastPlayTime stays behind and the test
    // above holds at every visit; the coin word collected meanwhile must stay collected,
    // so one play-day and last play roll over once.
    const std::string mark = PlayDayOf(now) + " " + last.ToIso();
    if (roll && WLUser::RolledPlayDay() == mark) return false;
    if (roll) {
        WLUser::SetTodayPlayCount(0);
        WLUser::SetRolledPlayDay(mark);
    }
    return roll;
}

void UIController::SetPost() {
    if (timerRoutine_) StopRoutine(timerRoutine_);
    timerRoutine_ = {};
    const int resetHour = ExtensionMethod::IntValue(GameSystemsRow(kResetHourRow));
    nextAvailableTime = LocalClock::Today().AddHours(resetHour);
    // Once today's reset hour is behind, the count-down runs to tomorrow's.
    if (nextAvailableTime <= LocalClock::Now()) nextAvailableTime = nextAvailableTime.AddDays(1);
    RollOverPlayDay();

    if (WLUser::LastPlayStep_1() >= App::Wordlace::MAX_STAGE) {
        SetModePostCommingSoon();
        return;
    }
    const int today = WLUser::TodayPlayCount();
    if (today == 0) {
        SetModePostNew();
    } else if (WLUser::PaidPlayCount() == WLUser::PlayCount() || today < kFreePlays) {
        SetModePostPlayed();
    } else {
        SetModePostCountDown();
    }
    SetReplayButtons();
    if (WLUser::LastDailyBonusTime().DayOfMonth() == LocalClock::Today().DayOfMonth()) {
        if (bonusRoutine_) StopRoutine(bonusRoutine_);
        bonusRoutine_ = StartRoutine(Co_BonusTimer());
    } else {
        SetDailyBonusActive();
    }
}

void UIController::ShowGroup(const std::vector<Node*>& group, bool show, int except) {
    for (size_t i = 0; i < group.size(); ++i) SetActive(group[i], show && static_cast<int>(i) != except);
}

void UIController::SetModePostNew() {
    ShowGroup(m_PostOn2Imgs, false);
    ShowGroup(m_PostOffImgs, false);
    ShowGroup(m_PostOnImgs, true);
}

void UIController::SetModePostPlayed() {
    ShowGroup(m_PostOnImgs, false);
    ShowGroup(m_PostOffImgs, false);
    ShowGroup(m_PostOn2Imgs, true);
}

void UIController::SetModePostCountDown() {
    ShowGroup(m_PostOnImgs, false);
    ShowGroup(m_PostOn2Imgs, false);
    const int price = GetPlayCost();
    // Element 1 carries the paid play.
    ShowGroup(m_PostOffImgs, true, price == kNoFurtherPlay ? 1 : -1);
    SetText(m_PlayCost, std::to_string(price));
    SetText(m_PlayCostLabel, ExtensionMethod::Locale("TITLE_LEBEL_CONTINUE"));
    if (timerRoutine_) StopRoutine(timerRoutine_);
    timerRoutine_ = StartRoutine(Co_Timer());
}

void UIController::SetModePostCommingSoon() {
    App::Wordlace::Analytics_ComingSoon();
    ShowGroup(m_PostOnImgs, false);
    ShowGroup(m_PostOn2Imgs, false);
    ShowGroup(m_PostOffImgs, true, 1);
    SetText(m_RemaindTime, ExtensionMethod::Locale("MAIN_COMMING_SOON"));
}

} // namespace MetaGame
