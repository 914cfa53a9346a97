// The reward tables: the daily-bonus odds, the timed gifts of the inbox with
// the set of gifts already claimed, and the mission limits per daily slot.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

#include "data/reward_type.h"
#include "data/static_data.h"
#include "platform/json.h"

namespace Server::Static {

class DailyBonus : public Statics::StaticData {
public:
    int reward_type = 0;
    int cnt = 0;
    float probability = 0;

    RewardType rewardType() const { return static_cast<RewardType>(reward_type); }

    // One row drawn by probability: r uniform in 0..9999, x = r / 10000.
    // Nothing (and an error line) when the table is empty.
    static std::shared_ptr<DailyBonus> GetTodayReward();
    // The row a given draw r (0..9999) selects: the first row whose running
    // sum of probabilities exceeds x, else the last row.
    static std::shared_ptr<DailyBonus> RewardForDraw(int r);

    static constexpr std::string_view kName = "DailyBonus";
    static const VornUtil::FieldTable<DailyBonus>& Fields();
};

// Gift id -> claimed, in the order the gifts were first recorded.
using RewardSet = nlohmann::ordered_map<int, bool>;

class MessageReward : public Statics::StaticData {
public:
    int reward_type = 0;
    int cnt = 0;
    int time_min = 0;  // minutes after FirstPlayTime when the gift becomes available

    RewardType rewardType() const { return static_cast<RewardType>(reward_type); }

    // One entry of the profile's AttendReward array.
    struct JsonClass {
        int id = 0;
        int isRewared = 0;

        static constexpr auto RecordFields() {
            return std::make_tuple(Platform::Field("id", &JsonClass::id), Platform::Field("isRewared", &JsonClass::isRewared));
        }
    };

    // The claimed-gift map, read from the profile's AttendReward on first use
    // and kept for the rest of the process.
    static RewardSet& GetRewardSet();
    // Marks the gift claimed and writes the whole map back to AttendReward.
    static void SetRewarded(int id);
    // Drops the loaded map so the next use reads the profile again (tests).
    static void ForgetRewardSet();

    static constexpr std::string_view kName = "MessageReward";
    static const VornUtil::FieldTable<MessageReward>& Fields();

private:
    static inline std::optional<RewardSet> rewardSet;
};

// The timed mission of a daily slot; the row id is the member of ID.
class Mission : public Statics::StaticData {
public:
    enum class ID { None, size_5x5, size_7x7, size_9x9, size_10x10 };

    int time = 0;    // seconds
    int reward = 0;  // coins

    static constexpr std::string_view kName = "Mission";
    static const VornUtil::FieldTable<Mission>& Fields();
};

inline constexpr std::array<std::string_view, 5> kMissionIdNames{"None", "size_5x5", "size_7x7", "size_9x9",
                                                                  "size_10x10"};
constexpr std::span<const std::string_view> MemberNames(Mission::ID) { return kMissionIdNames; }

} // namespace Server::Static
