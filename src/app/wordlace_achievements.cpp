// The game's achievements, kept by the game services under their member names.
#include <array>

#include "app/wordlace.h"
#include "platform/game_services.h"

namespace App {

namespace {

// An entry's position is the numeric value of its AchievementID, because AchievementName indexes
// the array with the cast id. Inserting or moving a name therefore gives other ids the wrong
// achievement.
constexpr std::array<std::string_view, 21> kAchievementNames{
    "Cake_Collection_1", "Cake_Collection_2", "Cake_Collection_3", "Cake_Collection_4", "Cake_Collection_5",
    "Cake_Collection_6", "Cake_Collection_7", "Cake_Collection_8", "Cake_Collection_9", "Cake_Collection_10",
    "Nice_Combo",        "Great_Combo",       "Fantastic_Combo",   "Awesome_Combo",     "Fabulous_Combo",
    "Ultimate_Combo",    "Folk_Mania",        "Honey_Mania",       "Extend_Mania",      "Challenger",
    "Login",
};

} // namespace

std::string_view Wordlace::AchievementName(AchievementID achId) {
    // A negative id becomes a very large size_t here, so the single upper bound below rejects it
    // too. With 21 names, 20 gives "Login" and 21 gives empty text, which both callers below treat
    // as "do nothing".
    const auto index = static_cast<size_t>(achId);
    return index < kAchievementNames.size() ? kAchievementNames[index] : std::string_view();
}

void Wordlace::Social_IncreasAchievements(AchievementID achId, int cnt) {
    if (AchievementName(achId).empty() || cnt <= 0) return;
    Platform::GameServices::Current().AdvanceAchievement(std::string(AchievementName(achId)), cnt, false, nullptr);
}

void Wordlace::Social_DoAchievements(AchievementID achId) {
    if (AchievementName(achId).empty()) return;
    Platform::GameServices::Current().AdvanceAchievement(std::string(AchievementName(achId)), 0, true, nullptr);
}

} // namespace App
