// The keyed configuration tables: rows of "id", "key" (a member of the row
// type's ID enumeration, by name or number) and "value" (the setting's text).
//
// T::Get(T::ID) returns the value text of the entry, or the empty text with
// "Not Contain : <member>" logged. Each row type keeps an index key_by_id,
// built at the first lookup after its table has rows and never rebuilt; a key
// seen twice keeps the first row and logs "<member> : <later value>".
#pragma once

#include <array>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "data/enumeration.h"
#include "data/server_static.h"
#include "data/static_data.h"

namespace Statics {

// The base of the keyed row types: the "key" column, the index and the lookup.
template <typename Row, typename IdEnum>
class KeyedRow : public StaticData {
public:
    using ID = IdEnum;

    ID key = ID::NONE;

    static inline std::map<ID, std::string> key_by_id;

    static std::string Get(ID inId) {
        if (key_by_id.empty()) {
            for (const int id : ServerStatic::GetKeys<Row>()) {
                const auto row = ServerStatic::Get<Row>(id);
                if (!key_by_id.emplace(row->key, row->value).second) {
                    Debug::LogError(VornUtil::EnumName(row->key) + " : " + row->value);
                }
            }
        }
        const auto it = key_by_id.find(inId);
        if (it != key_by_id.end()) {
            return it->second;
        }
        Debug::LogWarning("Not Contain : " + VornUtil::EnumName(inId));
        return {};
    }

    static const VornUtil::FieldTable<Row>& Fields() {
        static const VornUtil::FieldTable<Row> table = RowFields<Row>({{"key", &KeyedRow::key}});
        return table;
    }
};

enum class SystemsID {
    NONE, MIN_VERSION_AOS, MIN_VERSION_IOS, MARKET_VERSION_AOS, MARKET_VERSION_IOS,
    MARKET_URL_AOS, MARKET_URL_IOS, AD_ID_STAGE_CLEAR_AOS, AD_ID_PAUSE_AOS, AD_ID_RETRY_AOS,
    AD_ID_BANNER_AOS, AD_ID_REWARD_AOS, AD_ID_STAGE_CLEAR_IOS, AD_ID_PAUSE_IOS, AD_ID_RETRY_IOS,
    AD_ID_BANNER_IOS, AD_ID_REWARD_IOS, FB_POST_URL_, FB_APP_LINK, HELP_TO,
    AD_ID_STAGE_CLEAR_MOBVISTA_AOS, AD_ID_PAUSE_MOBVISTA_AOS, AD_ID_RETRY_MOBVISTA_AOS,
    AD_ID_REWARD_MOBVISTA_AOS, AD_ID_STAGE_CLEAR_MOBVISTA_IOS, AD_ID_PAUSE_MOBVISTA_IOS,
    AD_ID_RETRY_MOBVISTA_IOS, AD_ID_REWARD_MOBVISTA_IOS, API_KEY_MOBVISTA, APP_ID_MOBVISTA_IOS,
    APP_ID_MOBVISTA_AOS, REWARD_ID_MOBVISTA_IOS, REWARD_ID_MOBVISTA_AOS, INAPP_ID_NO_ADS,
    APP_LOVIN_SDK_KEY, AD_REWARD, INIT_CASH, PREVIEW_AD_REWARD, NATIVE_AD_TEMPLATE_ID_AOS,
    NATIVE_AD_TEMPLATE_ID_IOS, MAX,
};

class Systems : public KeyedRow<Systems, SystemsID> {
public:
    static constexpr std::string_view kName = "Systems";
};

inline constexpr std::array<std::string_view, 41> kSystemsIdNames{
    "NONE", "MIN_VERSION_AOS", "MIN_VERSION_IOS", "MARKET_VERSION_AOS", "MARKET_VERSION_IOS",
    "MARKET_URL_AOS", "MARKET_URL_IOS", "AD_ID_STAGE_CLEAR_AOS", "AD_ID_PAUSE_AOS", "AD_ID_RETRY_AOS",
    "AD_ID_BANNER_AOS", "AD_ID_REWARD_AOS", "AD_ID_STAGE_CLEAR_IOS", "AD_ID_PAUSE_IOS", "AD_ID_RETRY_IOS",
    "AD_ID_BANNER_IOS", "AD_ID_REWARD_IOS", "FB_POST_URL_", "FB_APP_LINK", "HELP_TO",
    "AD_ID_STAGE_CLEAR_MOBVISTA_AOS", "AD_ID_PAUSE_MOBVISTA_AOS", "AD_ID_RETRY_MOBVISTA_AOS",
    "AD_ID_REWARD_MOBVISTA_AOS", "AD_ID_STAGE_CLEAR_MOBVISTA_IOS", "AD_ID_PAUSE_MOBVISTA_IOS",
    "AD_ID_RETRY_MOBVISTA_IOS", "AD_ID_REWARD_MOBVISTA_IOS", "API_KEY_MOBVISTA", "APP_ID_MOBVISTA_IOS",
    "APP_ID_MOBVISTA_AOS", "REWARD_ID_MOBVISTA_IOS", "REWARD_ID_MOBVISTA_AOS", "INAPP_ID_NO_ADS",
    "APP_LOVIN_SDK_KEY", "AD_REWARD", "INIT_CASH", "PREVIEW_AD_REWARD", "NATIVE_AD_TEMPLATE_ID_AOS",
    "NATIVE_AD_TEMPLATE_ID_IOS", "MAX",
};
static_assert(kSystemsIdNames.size() == static_cast<size_t>(Systems::ID::MAX) + 1);
constexpr std::span<const std::string_view> MemberNames(Systems::ID) { return kSystemsIdNames; }

// Remote configuration entries; no table of the loader fills this row type,
// so every lookup finds nothing unless a table is parsed into it.
enum class RemoteConfigID {
    NONE, NATIVE_AD_ACTIVATE, MORE_STAGE_WIDTH_AD, MIN_VERSION_AOS, MIN_VERSION_IOS,
    REDIRECT_URL_IOS, REDIRECT_URL_AOS, MARKET_VERSION_AOS, MARKET_VERSION_IOS,
    ENABLE_GOOGLE_PLAY, MAX,
};

class RemoteConfig : public KeyedRow<RemoteConfig, RemoteConfigID> {
public:
    static constexpr std::string_view kName = "RemoteConfig";
};

inline constexpr std::array<std::string_view, 11> kRemoteConfigIdNames{
    "NONE", "NATIVE_AD_ACTIVATE", "MORE_STAGE_WIDTH_AD", "MIN_VERSION_AOS", "MIN_VERSION_IOS",
    "REDIRECT_URL_IOS", "REDIRECT_URL_AOS", "MARKET_VERSION_AOS", "MARKET_VERSION_IOS",
    "ENABLE_GOOGLE_PLAY", "MAX",
};
static_assert(kRemoteConfigIdNames.size() == static_cast<size_t>(RemoteConfig::ID::MAX) + 1);
constexpr std::span<const std::string_view> MemberNames(RemoteConfig::ID) { return kRemoteConfigIdNames; }

} // namespace Statics

namespace Server::Static {

// Game settings; some are read by key, others by row id, so every row's id
// equals the number of its key.
enum class GameSystemsID {
    NONE, AD_START_PLAY_CNT, AD_STAGE_CLEAR_PROBABILITY, RATE_US_STAGE_INTERVAL,
    PLAY_RESET_TIME_HOUR, FREE_PLAY_CNT, MAX_PLAY_CNT, PLAY_COST, PLAY_REWARD,
    INAPP_GET_COIN_1, INAPP_GET_COIN_2, BUY_HINT_CNT, BUY_HINT_COST, INAPP_ID_BUY_COIN_1,
    INAPP_ID_BUY_COIN_2, MAX_STAGE_CNT, SHARE_REWARD, INIT_HINT, SHOP_AD_GET_COIN_0, MAX,
};

class GameSystems : public Statics::KeyedRow<GameSystems, GameSystemsID> {
public:
    static constexpr std::string_view kName = "GameSystems";
};

inline constexpr std::array<std::string_view, 20> kGameSystemsIdNames{
    "NONE", "AD_START_PLAY_CNT", "AD_STAGE_CLEAR_PROBABILITY", "RATE_US_STAGE_INTERVAL",
    "PLAY_RESET_TIME_HOUR", "FREE_PLAY_CNT", "MAX_PLAY_CNT", "PLAY_COST", "PLAY_REWARD",
    "INAPP_GET_COIN_1", "INAPP_GET_COIN_2", "BUY_HINT_CNT", "BUY_HINT_COST", "INAPP_ID_BUY_COIN_1",
    "INAPP_ID_BUY_COIN_2", "MAX_STAGE_CNT", "SHARE_REWARD", "INIT_HINT", "SHOP_AD_GET_COIN_0", "MAX",
};
static_assert(kGameSystemsIdNames.size() == static_cast<size_t>(GameSystems::ID::MAX) + 1);
constexpr std::span<const std::string_view> MemberNames(GameSystems::ID) { return kGameSystemsIdNames; }

} // namespace Server::Static
