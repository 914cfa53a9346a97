/*
 * Turns moments of the game into named analytics events, each sent through SendGatedEvent. Events
 * about a level carry its file name as one "stage" parameter built by Stage, while events about a
 * choice append the enumeration member's name to the event name, so renaming such a member changes
 * what is reported. The coming-soon event also depends on a stored flag.
 */
#include "app/wordlace.h"

#include <algorithm>

#include "data/enumeration.h"
#include "data/wl_user.h"
#include "platform/kv_store.h"

namespace App {

namespace {

using Parameters = std::vector<Platform::AnalyticsParameter>;
Parameters Stage(const std::string& fileName) { return {{"stage", fileName}}; }

} // namespace

// --- analytics ---

std::string Wordlace::AnalyticsStage() { return SEASSON + WLUser::StageName; }

void Wordlace::Analytics_StageStart(const std::string& fileName) { SendGatedEvent("stage_result_start", Stage(fileName)); }

void Wordlace::Analytics_StageClear(const std::string& fileName, bool isMissionClear) {
    SendGatedEvent("stage_result_success", Stage(fileName));
    // A clear without the mission ends here, so a bonus event is sent only after the success event
    // of the same level.
    if (!isMissionClear) return;
    std::string renamed = fileName;
    // The bonus event names the level with each underscore turned into an 'e': "season1_5x5_12" is
    // sent as "season1e5x5e12". The success event above keeps the name unchanged.
    std::replace(renamed.begin(), renamed.end(), '_', 'e');
    SendGatedEvent("bonus_mission_clear", Stage(renamed));
}

// The amount is not sent: the event's name says where the coins came from.
void Wordlace::Analytics_CoinGetAcquire(Analytics_Acquire path, int) {
    SendGatedEvent("coin_get_acquire_" + VornUtil::EnumName(path));
}

void Wordlace::Analytics_CoinGetBuy(Analytics_Buy path, int) { SendGatedEvent("coin_get_buy_" + VornUtil::EnumName(path)); }
void Wordlace::Analytics_UiClick(Analytics_UI_PATH path) { SendGatedEvent("ui_click_" + VornUtil::EnumName(path)); }
void Wordlace::Analytics_NoAds(Analytics_UIFunnel funnel) { SendGatedEvent("funnel_noads_" + VornUtil::EnumName(funnel)); }
void Wordlace::Analytics_Rate(Analytics_UIFunnel funnel) { SendGatedEvent("funnel_rate" + VornUtil::EnumName(funnel)); }
void Wordlace::Analytics_Share() { SendGatedEvent("share"); }
void Wordlace::Analytics_DailyBonus() { SendGatedEvent("daily_bonus"); }
void Wordlace::Analytics_RewardExtra(Analytics_UIFunnel path) { SendGatedEvent("ex_reward_" + VornUtil::EnumName(path)); }
void Wordlace::Analytics_GiftTimer(const std::string& id) { SendGatedEvent("gift_timer_tier_" + id); }
void Wordlace::Analytics_Report() { SendGatedEvent("report_map"); }

void Wordlace::Analytics_PurchaseItemHint(const std::string& fileName) {
    SendGatedEvent("item_hint_purchase", Stage(fileName));
}

void Wordlace::Analytics_UseItemHint(const std::string& fileName) { SendGatedEvent("item_hint_use", Stage(fileName)); }

void Wordlace::Analytics_PurchaseStageExtend(const std::string& fileName) {
    SendGatedEvent("stage_extend_purchase", Stage(fileName));
}

void Wordlace::Analytics_StartPastStage(const std::string& fileName) { SendGatedEvent("stage_past_start", Stage(fileName)); }

void Wordlace::Analytics_PurchaseNextStageDay(Analytics_UIFunnel path, const std::string& fileName) {
    // Two separate events: the first tells which level was bought and the second, through its name
    // alone, by which path.
    SendGatedEvent("stage_next_purchase_day", Stage(fileName));
    SendGatedEvent("stage_next_purchase_" + VornUtil::EnumName(path));
}

void Wordlace::Analytics_ComingSoon() {
    // Nothing is stored while the service is away, so the first call that finds it sends.
    if (!IsCloudAvailable() || Platform::Prefs::GetInt("SEND_COMMINGSOON", 0) != 0) return;
    // Once this is stored, the test above turns later calls away, so the event is sent by one call
    // only.
    Platform::Prefs::SetInt("SEND_COMMINGSOON", 1);
    SendGatedEvent("stage_comingsoon_season1");
}

} // namespace App
