/*
 * Replaces the player's local notifications with a new series of reminders, each showing one clue
 * of a level two past the last play step, at noon on its day.
 */
#include "app/wordlace.h"

#include <fmt/format.h>

#include "data/extension_method.h"
#include "data/wl_user.h"
#include "platform/local_clock.h"
#include "platform/notifications.h"

namespace App {

// --- notifications ---

void Wordlace::SetLocalNotification() {
    Platform::Notifications::Current().ClearShown();
    CancelAllLocalNotification();
    const Platform::DateTime base = Platform::LocalClock::Today().AddHours(12);
    const std::string title = VornUtil::ExtensionMethod::Locale("LOCAL_NOTIFICATION_TITLE");
    const int n = WLUser::LastPlayStep_1() + 2;
    const auto questions = GetLastQuestion(fmt::format("season1_5x5_{0}", n));
    // The old notifications are already cancelled here, so a level without clues leaves no
    // reminders.
    if (!questions || questions->empty()) return;
    static constexpr int kDays[] = {1, 2, 3, 4, 5, 6, 7, 10, 17};
    // GetLastQuestion returns at most nine clues, one for each day listed; three clues fill days
    // 1, 2 and 3.
    for (size_t i = 0; i < questions->size() && i < std::size(kDays); ++i) {
        RegistLocalNotification(static_cast<int>(i) + 1, title, (*questions)[i], base.AddDays(kDays[i]));
    }
}

} // namespace App
