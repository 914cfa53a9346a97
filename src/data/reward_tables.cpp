/*
 * Draws the daily bonus by weight and keeps the record of claimed gifts. The draw walks the loaded
 * rows with a running sum of their probabilities. The claimed gifts live in one map shared by all
 * callers: GetRewardSet fills it from the profile's text once, and SetRewarded changes it and
 * writes the whole map back.
 */
#include "data/reward_tables.h"

#include <fmt/format.h>

#include <vector>

#include "data/json_converter.h"
#include "data/server_static.h"
#include "data/wl_user.h"
#include "platform/logger.h"
#include "platform/random.h"

namespace Server::Static {

const VornUtil::FieldTable<DailyBonus>& DailyBonus::Fields() {
    static const VornUtil::FieldTable<DailyBonus> table = Statics::RowFields<DailyBonus>({
        {"reward_type", &DailyBonus::reward_type},
        {"cnt", &DailyBonus::cnt},
        {"probability", &DailyBonus::probability},
    });
    return table;
}

std::shared_ptr<DailyBonus> DailyBonus::GetTodayReward() {
    return RewardForDraw(Platform::Random::Range(0, 10000));
}

std::shared_ptr<DailyBonus> DailyBonus::RewardForDraw(int r) {
    const auto keys = Statics::ServerStatic::GetKeys<DailyBonus>();
    if (keys.empty()) {
        Debug::LogError("[DailyBonus] CRITICAL_ERROR: the daily_bonus table is empty");
        return nullptr;
    }
    // Single-precision on purpose: the boundaries are those of float sums.
    const float x = static_cast<float>(r) / 10000.0f;
    float sum = 0;
    // With probabilities 0.5, 0.3 and 0.2, r = 6000 gives x = 0.6, which passes 0.5 and stops at
    // 0.8, the second row.
    for (const int id : keys) {
        auto row = Statics::ServerStatic::Get<DailyBonus>(id);
        sum += row->probability;
        if (x < sum) {
            return row;
        }
    }
    // Reached when the sum ends at or below x: with a total of 0.9, r = 9500 falls to the last
    // row.
    return Statics::ServerStatic::Get<DailyBonus>(keys.back());
}

const VornUtil::FieldTable<MessageReward>& MessageReward::Fields() {
    static const VornUtil::FieldTable<MessageReward> table = Statics::RowFields<MessageReward>({
        {"reward_type", &MessageReward::reward_type},
        {"cnt", &MessageReward::cnt},
        {"time_min", &MessageReward::time_min},
    });
    return table;
}

RewardSet& MessageReward::GetRewardSet() {
    if (rewardSet) {
        return *rewardSet;
    }
    // Set before reading, so a text that yields no records still counts as loaded and is not
    // parsed again.
    rewardSet.emplace();
    const auto stored = WLUser::AttendReward();
    for (const auto& record : VornUtil::JsonConverter<JsonClass>::ToArray(stored)) {
        if (!rewardSet->emplace(record.id, record.isRewared == 1).second) {
            Debug::LogError(fmt::format("[MessageReward] AttendReward lists gift {} twice; the first entry stays",
                                        record.id));
        }
    }
    return *rewardSet;
}

void MessageReward::SetRewarded(int id) {
    // Loading first keeps the earlier claims in the rewritten array; a new id is added at the end.
    auto& set = GetRewardSet();
    set[id] = true;
    std::vector<JsonClass> records;
    records.reserve(set.size());
    for (const auto& [giftId, claimed] : set) {
        records.push_back({giftId, claimed ? 1 : 0});
    }
    WLUser::SetAttendReward(VornUtil::JsonConverter<JsonClass>::ToJson(records));
}

// References handed out by GetRewardSet are invalid after this.
void MessageReward::ForgetRewardSet() { rewardSet.reset(); }

const VornUtil::FieldTable<Mission>& Mission::Fields() {
    static const VornUtil::FieldTable<Mission> table = Statics::RowFields<Mission>({
        {"time", &Mission::time},
        {"reward", &Mission::reward},
    });
    return table;
}

} // namespace Server::Static
