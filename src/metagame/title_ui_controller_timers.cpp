// The count-downs of the title: to the next free play, and to the next daily bonus.
#include "metagame/title_ui_controller.h"

#include <cmath>
#include <fmt/format.h>

#include "data/extension_method.h"
#include "data/wl_user.h"
#include "metagame/title_ui_controller_detail.h"
#include "platform/animator.h"
#include "platform/local_clock.h"

namespace MetaGame {

using namespace detail;
using Platform::DateTime;
using Platform::LocalClock;
using VornUtil::ExtensionMethod;

namespace {

constexpr const char* kBonusBounce = "BottomBounce";

} // namespace

// Fractions are floored and hours are not wrapped into days: 3725.9 becomes 01:02:05.
std::string UIController::FormatRemainTime(double seconds) {
    const long long s = static_cast<long long>(std::floor(seconds));
    const std::string clock = fmt::format("{0:02}:{1:02}:{2:02}", s / 3600, s / 60 % 60, s % 60);
    return ExtensionMethod::Locale("TIMER_NEXT_STAGE") + "\n<color=#e8742a><size=50>" +
           ExtensionMethod::Locale("TIMER_LEFT", "{time}", clock) + "</size></color>";
}

// Each pass measures the gap to nextAvailableTime afresh, so late wake-ups do not add up. At
// exactly zero it still shows 00:00:00; below zero SetPost sets the next target and may start a
// new count-down.
Platform::Routine UIController::Co_Timer() {
    while (true) {
        const double remaining = nextAvailableTime.SecondsSince(LocalClock::Now());
        if (remaining < 0) {
            // SetPost stops the running count-down: this one is ending anyway.
            timerRoutine_ = {};
            SetPost();
            co_return;
        }
        SetText(m_RemaindTime, FormatRemainTime(remaining));
        co_await Platform::WaitForSeconds{1};
    }
}

// The bounds are strict: 3601 gives 01:00:01, 3600 gives 60:00 and 60 falls to the localized
// seconds text. Zero or less gives an empty string, which Co_BonusTimer takes as the end.
std::string UIController::FormatBonusTime(long long s) {
    if (s > 3600) return fmt::format("{0:02}:{1:02}:{2:02}", s / 3600, s / 60 % 60, s % 60);
    if (s > 60) return fmt::format("{0:02}:{1:02}", s / 60, s % 60);
    if (s <= 0) return {};
    return ExtensionMethod::Locale("TIMER_SECONDS", "{time}", std::to_string(s));
}

Platform::Routine UIController::Co_BonusTimer() {
    if (m_BonusAnimator) {
        m_BonusAnimator->Stop();
        m_BonusAnimator->SetEnabled(false);
    }
    // Fixed once at the start: the coming midnight. When the current day of the month matches it,
    // the label is emptied whatever the difference says.
    const DateTime target = LocalClock::Today().AddDays(1);
    while (true) {
        const DateTime now = LocalClock::Now();
        const std::string label =
            target.DayOfMonth() == now.DayOfMonth()
                ? std::string()
                : FormatBonusTime(static_cast<long long>(std::floor(target.SecondsSince(now))));
        if (label.empty()) {
            // Forget the handle first, so a later SetPost does not stop a routine that has ended.
            bonusRoutine_ = {};
            SetDailyBonusActive();
            co_return;
        }
        SetText(m_DailyBonusLabel, label);
        co_await Platform::WaitForSecondsRealtime{1};
    }
}

void UIController::SetDailyBonusActive() {
    if (m_BonusAnimator) {
        // Co_BonusTimer disabled the animator, so it is enabled before it plays.
        m_BonusAnimator->SetEnabled(true);
        m_BonusAnimator->Play(kBonusBounce);
    }
    SetText(m_DailyBonusLabel, ExtensionMethod::Locale("DAILYBONUS_DONE"));
}

// The callback is taken by value so that it lives in the coroutine across the wait; an empty one
// is skipped.
Platform::Routine UIController::Co_DelayCall(std::function<void()> callback, float time) {
    co_await Platform::WaitForSeconds{time};
    if (callback) callback();
}

} // namespace MetaGame
