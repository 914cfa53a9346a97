// The tables and texts shipped in assets/text/statics, loaded through the real
// loader: every entry the game reads is there, every text exists in all ten
// languages with the placeholders its flow fills in, and the tuning values
// are well formed.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/data_test_support.h"
#include "data/database.h"
#include "data/extension_method.h"
#include "data/keyed_settings.h"
#include "data/locale_text.h"
#include "data/reward_tables.h"
#include "data/server_static.h"
#include "platform/frame_loop.h"
#include "platform/json.h"
#include "platform/resources.h"

namespace {

using App::AppCommon;
using Server::Static::DailyBonus;
using Server::Static::GameSystems;
using Server::Static::MessageReward;
using Server::Static::Mission;
using Statics::Locale;
using Statics::ServerStatic;
using Statics::Systems;
using VornUtil::ExtensionMethod;

// Every text key a screen or flow of the game shows.
const std::vector<std::string> kTextKeys{
    "AD_CLOSE", "AD_MARK", "AD_REWARD_IN", "AD_REWARD_READY",
    "SHORTCUT_TITLE", "SHORTCUT_ARROWS", "SHORTCUT_SPACE", "SHORTCUT_TAB", "SHORTCUT_LETTERS", "SHORTCUT_BACK", "SHORTCUT_RETURN", "SHORTCUT_FOCUS", "SHORTCUT_FULLSCREEN", "SHORTCUT_CONTRAST", "SHORTCUT_LARGE_TEXT", "SHORTCUT_HELP", "CLUES_ACROSS", "CLUES_DOWN",
    "ACCOUNT_CLEAR", "ACCOUNT_CODE_INFO", "ACCOUNT_ENTER_CODE", "ACCOUNT_MAKE_CODE", "ACCOUNT_OFFLINE",
    "ACCOUNT_REDEEM", "ACCOUNT_REDEEM_DONE", "ACCOUNT_REDEEM_FAIL", "ACCOUNT_TITLE", "INBOX_TITLE",
    "STATS_TITLE", "STATS_STREAK", "STATS_LONGEST", "STATS_SIZE", "STATS_CLEARED", "STATS_BEST", "STATS_AVERAGE",
    "STORE_UNAVAILABLE", "STORE_BUY", "STORE_SANDBOX_NOTE",
    "STATS_MISSIONS", "STATS_STREAK_BADGE", "LEADERBOARD_TITLE", "LEADERBOARD_WEEK", "LEADERBOARD_ALL",
    "LEADERBOARD_NAME", "LEADERBOARD_STAGES", "LEADERBOARD_TIME", "LEADERBOARD_LOADING", "LEADERBOARD_OFFLINE",
    "LEADERBOARD_EMPTY", "ACCOUNT_NAME_LABEL", "ACCOUNT_NAME_EDIT", "ACCOUNT_NAME_SAVE", "ACCOUNT_NAME_TYPE",
    "ACCOUNT_NAME_REFUSED", "ACCOUNT_NAME_DONE",
    "SERVER_SYNC_OLDER", "DAILYBONUS_DONE", "DAILYBONUS_NOTICE", "DAILYBONUS_OK", "DAILYBONUS_TITLE", "EMAIL_BODY",
    "EMAIL_SUBJECT", "ENJOY_CONTENTS", "ENJOY_NO", "ENJOY_TITLE", "ENJOY_YES", "EXTRA_BONUS",
    "EXTRA_BONUS_DOUBLE", "EXTRA_REWARD_TITLE", "INGAME_QUIT_CONTENTS", "INGAME_QUIT_QUIT",
    "LANGUAGE_BTN_LABEL_OK", "LANGUAGE_DE", "LANGUAGE_EN", "LANGUAGE_ES", "LANGUAGE_FR", "LANGUAGE_ID",
    "LANGUAGE_JA", "LANGUAGE_KO", "LANGUAGE_OK", "LANGUAGE_TH", "LANGUAGE_TITLE", "LANGUAGE_ZH_SIMP",
    "LANGUAGE_ZH_TRAD", "LOADING", "LOCAL_NOTIFICATION_TITLE", "MAIN_COMMING_SOON", "MAIN_TITLE",
    "MISSION_CONTENTS", "MISSION_REWARD_TITLE", "MISSION_TITLE", "NATIVE_AD_LABEL_INSTALL",
    "NATIVE_AD_LABEL_REMOVE_AD", "NATIVE_AD_TITLE", "OPTION_BGM", "OPTION_CONTACT", "OPTION_LOGIN",
    "OPTION_LOGOUT", "OPTION_RATE", "OPTION_RESTORE", "OPTION_SFX", "OPTION_TITLE", "PHURCHASE_CASH_TITLE",
    "PHURCHASE_CONFIRM", "PHURCHASE_FAIL", "PHURCHASE_SUCCESS", "PHURCHASE_TITLE", "QUIT_CANCEL",
    "QUIT_CONTENTS", "QUIT_QUIT", "RATEUS_CONTENTS", "RATEUS_LATER", "RATEUS_RATE", "REPORT_CONTENTS",
    "REPORT_NO", "REPORT_REPORT", "REPORT_TITLE", "RESTROE_FAIL", "RESTROE_SUCCESS", "REWARD_TITLE",
    "SERVER_SYNC_CANCEL", "SERVER_SYNC_CONFIRM", "SERVER_SYNC_CONTENTS", "SERVER_SYNC_ERROR",
    "SERVER_SYNC_OK", "SERVER_SYNC_TITLE", "SERVER_SYNC_USER_INFO", "SHARE_FAILED_NOTICE", "SHARE_REWARD_TITLE",
    "SHARE_SAVED_NOTICE", "SHARE_SUBJECT",
    "SHOP_SHOW_AD", "STAGE_LOAD_FAIL", "STAGECLEAR_LEBEL_OK", "STAGECLER_COMMING_SOON", "STAGECLER_PREVIEW",
    "STAGECLER_REWARD_LABEL", "STAGECLER_REWARD_TITLE", "STAGECLER_SHARE_REWARD_LABEL",
    "STORAGE_NOT_SAVED_CONTENTS", "STORAGE_NOT_SAVED_OK", "STORAGE_NOT_SAVED_TITLE",
    "TITLE_LEBEL_CONTINUE",
    "SHOP_STORE_UNAVAILABLE", "BUY_HINT_TITLE", "NOADS_CONTENTS",
    "TIMER_NEXT_STAGE", "TIMER_LEFT", "TIMER_SECONDS", "INBOX_LEFT_DAYS", "INBOX_LEFT_HOURS", "INBOX_LEFT_MINUTES",
    "INBOX_EXPIRED", "INBOX_WAIT_DAYS", "INBOX_WAIT_HOURS", "INBOX_WAIT_MINUTES", "INBOX_WATCH_AD", "INBOX_AD_OFFER",
    "INBOX_GIFT", "INBOX_COIN", "INBOX_HINT", "INBOX_ACCEPT", "REPORT_MAIL_SUBJECT", "REPORT_MAIL_BODY",
    "MAIL_USER_INFO", "OPTION_HIGH_CONTRAST", "OPTION_LARGE_TEXT", "LOADING_LABEL",
};

// The placeholders each flow replaces; "\r" is the two characters the restore
// popup turns into a line break.
const std::map<std::string, std::multiset<std::string>> kRequiredMarks{
    {"MISSION_CONTENTS", {"{min}"}},
    {"STAGECLER_COMMING_SOON", {"{time}"}},
    {"SERVER_SYNC_USER_INFO", {"{coin}", "{lv}"}},
    {"SERVER_SYNC_CONTENTS", {"\\r"}},
    {"TIMER_LEFT", {"{time}"}},
    {"TIMER_SECONDS", {"{time}"}},
    {"INBOX_LEFT_DAYS", {"{n}"}},
    {"INBOX_WAIT_MINUTES", {"{n}"}},
    {"INBOX_AD_OFFER", {"{n}"}},
    {"INBOX_GIFT", {"{item}", "{n}"}},
    {"REPORT_MAIL_SUBJECT", {"{stage}"}},
    {"REPORT_MAIL_BODY", {"{stage}"}},
    {"MAIL_USER_INFO", {"{user}"}},
};

// Ties a language to its table column and to what its texts are expected to look like.
struct Column {
    AppCommon::ELanguage language;
    const char* name;
    // A pointer to member lets a test read this column from any row without switching the current
    // language.
    std::string Locale::*text;
    std::string nameKey;            // the key of the language's own name
    std::set<UScriptCode> scripts;  // one of these must appear; empty for Latin-script languages
};

// Japanese accepts any one of three scripts, since a short label may be written wholly in kanji or
// wholly in kana.
const std::vector<Column> kColumns{
    {AppCommon::ELanguage::En, "en", &Locale::en, "LANGUAGE_EN", {}},
    {AppCommon::ELanguage::Ko, "ko", &Locale::ko, "LANGUAGE_KO", {USCRIPT_HANGUL}},
    {AppCommon::ELanguage::Ja, "ja", &Locale::ja, "LANGUAGE_JA", {USCRIPT_HIRAGANA, USCRIPT_KATAKANA, USCRIPT_HAN}},
    {AppCommon::ELanguage::Zh_Simp, "zh_simp", &Locale::zh_simp, "LANGUAGE_ZH_SIMP", {USCRIPT_HAN}},
    {AppCommon::ELanguage::Zh_Trad, "zh_trad", &Locale::zh_trad, "LANGUAGE_ZH_TRAD", {USCRIPT_HAN}},
    {AppCommon::ELanguage::De, "de", &Locale::de, "LANGUAGE_DE", {}},
    {AppCommon::ELanguage::Fr, "fr", &Locale::fr, "LANGUAGE_FR", {}},
    {AppCommon::ELanguage::Es, "es", &Locale::es, "LANGUAGE_ES", {}},
    {AppCommon::ELanguage::Th, "th", &Locale::th, "LANGUAGE_TH", {USCRIPT_THAI}},
    {AppCommon::ELanguage::Id, "id_", &Locale::id_, "LANGUAGE_ID", {}},
};

// Words that read the same in English and in another column: the brand, "OK"
// on buttons, and "Mission" in German.
const std::set<std::string> kSharedWords{"Wordlace", "OK", "Mission"};

// Language names are written in their own language in every column, so a
// player can find theirs whatever language is on screen.
bool IsLanguageName(const std::string& key) {
    // Compares with the listed keys instead of the "LANGUAGE_" prefix, because LANGUAGE_TITLE and
    // LANGUAGE_OK are ordinary translated texts.
    return std::any_of(kColumns.begin(), kColumns.end(), [&](const Column& column) { return column.nameKey == key; });
}

// Collects the placeholders of a text. The multiset ignores their order, which may change in
// translation, but keeps count, so a "{n}" written twice does not equal one.
std::multiset<std::string> Marks(const std::string& text) {
    // Matches lower-case names in braces, or a backslash followed by the letter r. "{Time}" and
    // "{0}" are not matched, nor is a real carriage return.
    static const std::regex mark(R"(\{[a-z]+\}|\\r)");
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), mark); it != std::sregex_iterator(); ++it) {
        found.insert(it->str());
    }
    return found;
}

// One character of a wanted script is enough, so a text may mix in digits, Latin words or
// placeholders. Empty text gives false.
bool HasScript(const std::string& text, const std::set<UScriptCode>& scripts) {
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    // Steps by whole code points, since a character outside the basic plane takes two UTF-16 units
    // and half of one has no useful script.
    for (int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1)) {
        // Reset for each call, because ICU functions do nothing when handed a status that already
        // holds a failure.
        UErrorCode status = U_ZERO_ERROR;
        if (scripts.contains(uscript_getScript(unicode.char32At(i), &status))) return true;
    }
    return false;
}

// The whole text as a decimal integer; the game would read anything else as 0.
std::optional<int> StrictInt(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12 " or "3.5" leaves end short of
    // the text and is refused. Empty text, a leading space or plus sign, and a number too big for
    // int are refused as well.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
    // getline yields no part after a final separator, so the empty one is added here: "0;0;" gives
    // "0", "0" and "". Empty text gives no parts at all.
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

// RFC 2606 names: example.com/.net/.org and the reserved top-level names.
bool IsReservedHost(const std::string& host) {
    for (const std::string suffix : {"example.com", "example.net", "example.org"}) {
        // The added dot stops lookalikes: "shop.example.com" passes and "myexample.com" does not.
        if (host == suffix || host.ends_with("." + suffix)) return true;
    }
    for (const std::string tld : {".example", ".test", ".invalid", ".localhost"}) {
        if (host.ends_with(tld)) return true;
    }
    // An empty host ends here too, so an address that HostOf rejects also fails the check.
    return false;
}

std::string HostOf(const std::string& url) {
    const std::string scheme = "https://";
    if (!url.starts_with(scheme)) return {};
    const std::string rest = url.substr(scheme.size());
    return rest.substr(0, rest.find_first_of("/?#"));
}

// Loads the shipped tables afresh before each test, so the tests start from the rows the game
// would have and may run in any order.
class ShippedTablesTest : public DataTest::DataLayerTest {
protected:
    void SetUp() override {
        DataLayerTest::SetUp();
        // The roots are shared by the whole process; they are kept here so that TearDown can put
        // them back for other tests.
        savedRoots_ = Platform::Resources::Roots();
        Platform::Resources::SetRoots({WORDLACE_SOURCE_ASSETS});
        database_.Awake();
        bool loaded = false;
        App::Database::Load([&](bool) { loaded = true; });
        // The callback may arrive in a later frame, so frames are run by hand. The limit of five
        // turns a load that never finishes into a failure instead of a hang.
        for (int frame = 0; frame < 5 && !loaded; ++frame) Platform::FrameLoop::RunFrame();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against
        // half-loaded tables.
        ASSERT_TRUE(loaded) << "the loader did not call back";
        // Marks where the loader's own lines end, so that tests can pick out what their lookups
        // log.
        linesAfterLoad_ = log_.lines.size();
    }

    void TearDown() override {
        // Also runs when SetUp fails, so the roots are restored then too.
        Platform::Resources::SetRoots(savedRoots_);
        DataLayerTest::TearDown();
    }

    // The shipped text of a table key as the loader finds it.
    static Platform::OrderedJson RawTable(const std::string& key, int version) {
        // The version number is part of the file name: key "missions" with version 3 is read from
        // "text/statics/missions3".
        const auto text = Platform::Resources::LoadText("text/statics/" + key + std::to_string(version));
        if (!text) return {};
        // Missing text and text that does not parse both come back as JSON null, so the caller
        // needs just one is_array check.
        return Platform::ParseJson(*text).value_or(Platform::OrderedJson{});
    }

    // The list that maps a table key to its version number, or JSON null when it is absent or
    // unreadable.
    static Platform::OrderedJson Versions() {
        const auto text = Platform::Resources::LoadText("text/statics/versions");
        return text ? Platform::ParseJson(*text).value_or(Platform::OrderedJson{}) : Platform::OrderedJson{};
    }

    // Looks only at lines logged after the load, so messages from loading cannot be mistaken for
    // ones the test caused.
    std::vector<std::string> LinesSinceLoadContaining(std::string_view text) const {
        std::vector<std::string> found;
        for (size_t i = linesAfterLoad_; i < log_.lines.size(); ++i) {
            if (log_.lines[i].message.find(text) != std::string::npos) found.push_back(log_.lines[i].message);
        }
        return found;
    }

    std::vector<std::string> savedRoots_;
    WLDatabase database_;
    size_t linesAfterLoad_ = 0;
};

// Compares the registry with the raw files, because a row lost while parsing may go unnoticed in
// the game.
TEST_F(ShippedTablesTest, LoadsEveryTableWithoutAComplaint) {
    for (const auto& line : log_.lines) {
        EXPECT_NE(line.type, Platform::LogType::Error) << line.message;
        EXPECT_NE(line.type, Platform::LogType::Warning) << line.message;
    }
    const Platform::OrderedJson versions = Versions();
    ASSERT_TRUE(versions.is_object());
    // Row counts as the registry sees them, under the table keys used in the version list.
    const std::map<std::string, size_t> registered{
        {"systems", ServerStatic::GetKeys<Systems>().size()},
        {"locale", ServerStatic::GetKeys<Locale>().size()},
        {"game_systems", ServerStatic::GetKeys<GameSystems>().size()},
        {"missions", ServerStatic::GetKeys<Mission>().size()},
        {"daily_bonus", ServerStatic::GetKeys<DailyBonus>().size()},
        {"message_reward", ServerStatic::GetKeys<MessageReward>().size()},
    };
    for (const auto& [key, count] : registered) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(versions.contains(key));
        const int version = ExtensionMethod::IntValue(ExtensionMethod::MemberText(versions, key));
        const Platform::OrderedJson rows = RawTable(key, version);
        ASSERT_TRUE(rows.is_array()) << "text/statics/" << key << version << " is missing or not an array";
        std::set<int> ids;
        for (const auto& row : rows) {
            const int id = ExtensionMethod::IntValue(ExtensionMethod::MemberText(row, "id"));
            // An id of zero or less is not registered and a repeated id keeps just the first row.
            // Checking both here names the offending row before the totals are compared.
            EXPECT_GT(id, 0) << row.dump();
            EXPECT_TRUE(ids.insert(id).second) << "id " << id << " twice";
        }
        EXPECT_EQ(count, rows.size()) << "rows lost on the way into the registry";
    }
    // The loop has shown that each expected key is present, so equal sizes mean the list holds no
    // others.
    EXPECT_EQ(versions.size(), registered.size()) << "a table key the loader ignores";
}

// Every member of a keyed table's key list has a row, and the row's id is the
// key's number (some entries are read by row id, others by key).
template <typename Row>
void ExpectEveryKeyUnderItsId() {
    // Starts at 1, since rows need a positive id, and stops before MAX, which marks the end of the
    // list and has no row.
    for (int id = 1; id < static_cast<int>(Row::ID::MAX); ++id) {
        const auto key = static_cast<typename Row::ID>(id);
        SCOPED_TRACE(VornUtil::EnumName(key));
        const auto row = ServerStatic::Get<Row>(id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->key, key);
        EXPECT_FALSE(Row::Get(key).empty());
        // Reading by id and reading by key must reach the same text, because the game uses both
        // ways.
        EXPECT_EQ(row->value, Row::Get(key));
    }
    // Rows beyond the key list fail here: if MAX were 5, ids 1 to 4 would be expected and exactly
    // four rows.
    EXPECT_EQ(ServerStatic::GetKeys<Row>().size(), static_cast<size_t>(Row::ID::MAX) - 1);
}

TEST_F(ShippedTablesTest, EverySettingIsPresentUnderTheIdOfItsKey) {
    ExpectEveryKeyUnderItsId<Systems>();
    ExpectEveryKeyUnderItsId<GameSystems>();
    // Has to follow the two calls above, because it is their lookups by key that would log such a
    // line.
    EXPECT_TRUE(LinesSinceLoadContaining("Not Contain : ").empty());
}

TEST_F(ShippedTablesTest, NumbersReadAsTheGameReadsThem) {
    struct Case {
        const char* name;
        // A function instead of a string, so the lookup runs inside the loop, where SCOPED_TRACE
        // names the setting.
        std::function<std::string()> value;
        int min;
        int max;
    };
    // These helpers return a lambda that captures the id by value, because the helper's own
    // parameter is gone by the time the lambda is called.
    const auto game = [](GameSystems::ID id) { return [id] { return GameSystems::Get(id); }; };
    const auto byId = [](int id) { return [id] { return ServerStatic::Get<GameSystems>(id)->value; }; };
    const auto systems = [](Systems::ID id) { return [id] { return Systems::Get(id); }; };
    using G = GameSystems::ID;
    // Both bounds are inclusive, so equal bounds pin a value exactly, as for row 4. INIT_HINT may
    // be 0, since a player may start without hints. "byId" marks the entries read by row number,
    // which would break if rows were renumbered.
    const std::vector<Case> cases{
        {"INIT_CASH", systems(Systems::ID::INIT_CASH), 1, 100000},
        {"AD_REWARD", systems(Systems::ID::AD_REWARD), 1, 1000},
        {"PLAY_RESET_TIME_HOUR (row 4)", byId(4), 23, 23},  // the play-day rolls over at 23:00
        {"PLAY_REWARD", game(G::PLAY_REWARD), 1, 1000},
        {"INAPP_GET_COIN_1", game(G::INAPP_GET_COIN_1), 1, 1000000},
        {"INAPP_GET_COIN_2", game(G::INAPP_GET_COIN_2), 1, 1000000},
        {"BUY_HINT_CNT (row 11)", byId(11), 1, 100},
        {"BUY_HINT_COST (row 12)", byId(12), 1, 10000},
        {"SHARE_REWARD (row 16)", byId(16), 1, 1000},
        {"INIT_HINT (row 17)", byId(17), 0, 100},
        {"SHOP_AD_GET_COIN_0", game(G::SHOP_AD_GET_COIN_0), 1, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<int> value = StrictInt(c.value());
        // Stops the test here, because the range checks below dereference the value.
        ASSERT_TRUE(value.has_value()) << '"' << c.value() << "\" is not an integer";
        EXPECT_GE(*value, c.min);
        EXPECT_LE(*value, c.max);
    }
    // Compares optionals; the loop has already shown that both texts are integers, so this is a
    // comparison of the two numbers.
    EXPECT_GT(StrictInt(GameSystems::Get(G::INAPP_GET_COIN_2)), StrictInt(GameSystems::Get(G::INAPP_GET_COIN_1)))
        << "the big pack must hold more coins than the small one";
}

TEST_F(ShippedTablesTest, PlayCostListsFivePricesWithThreeFreePlays) {
    const std::string text = ServerStatic::Get<GameSystems>(static_cast<int>(GameSystems::ID::PLAY_COST))->value;
    const std::vector<std::string> entries = Split(text, ';');
    // Guards the fixed indexes below. A text such as "0;0;0;10;20" gives five entries; a trailing
    // semicolon would add an empty sixth and fail here.
    ASSERT_EQ(entries.size(), 5u) << text;
    std::vector<int> prices;
    for (const std::string& entry : entries) {
        const std::optional<int> price = StrictInt(entry);
        ASSERT_TRUE(price.has_value()) << '"' << entry << "\" in " << text;
        prices.push_back(*price);
    }
    EXPECT_EQ(prices[0], 0);
    EXPECT_EQ(prices[1], 0);
    EXPECT_EQ(prices[2], 0);
    EXPECT_GT(prices[3], 0);
    // The fifth price may equal the fourth but not fall below it.
    EXPECT_GE(prices[4], prices[3]);
}

TEST_F(ShippedTablesTest, IdsAndAddressesAreOurOwn) {
    using S = Systems::ID;
    using G = GameSystems::ID;
    const std::vector<std::string> products{GameSystems::Get(G::INAPP_ID_BUY_COIN_1),
                                            GameSystems::Get(G::INAPP_ID_BUY_COIN_2), Systems::Get(S::INAPP_ID_NO_ADS)};
    for (const std::string& product : products) EXPECT_TRUE(product.starts_with("wordlace.")) << product;
    // A set drops repeats, so a smaller size means that two products share an id.
    EXPECT_EQ(std::set<std::string>(products.begin(), products.end()).size(), products.size()) << "product ids repeat";

    for (const S unit : {S::AD_ID_STAGE_CLEAR_AOS, S::AD_ID_PAUSE_AOS, S::AD_ID_RETRY_AOS, S::AD_ID_BANNER_AOS,
                         S::AD_ID_REWARD_AOS}) {
        EXPECT_TRUE(Systems::Get(unit).starts_with("house.")) << VornUtil::EnumName(unit) << " = " << Systems::Get(unit);
    }
    for (const S address : {S::MARKET_URL_AOS, S::MARKET_URL_IOS, S::FB_APP_LINK, S::FB_POST_URL_}) {
        // This also demands https, since HostOf gives an empty host for any other scheme.
        EXPECT_TRUE(IsReservedHost(HostOf(Systems::Get(address))))
            << VornUtil::EnumName(address) << " = " << Systems::Get(address);
    }
    const std::string mail = Systems::Get(S::HELP_TO);
    const size_t at = mail.find('@');
    ASSERT_NE(at, std::string::npos) << mail;
    EXPECT_GT(at, 0u);
    EXPECT_TRUE(IsReservedHost(mail.substr(at + 1))) << mail;
}

TEST_F(ShippedTablesTest, EveryMissionHasAFairTimeAndAReward) {
    // Starting at 0 makes the first comparison demand a positive time.
    int previousTime = 0;
    // Casts numbers between the two grid sizes to row ids, so the sizes need consecutive ids in
    // ascending order.
    for (int id = static_cast<int>(Mission::ID::size_5x5); id <= static_cast<int>(Mission::ID::size_10x10); ++id) {
        SCOPED_TRACE(id);
        const auto row = ServerStatic::Get<Mission>(id);
        ASSERT_NE(row, nullptr);
        EXPECT_GT(row->time, previousTime) << "bigger grids get more time";
        // The limit is 6000 seconds: 5999 still shows as 99:59, while 6000 would need a third
        // digit for the minutes.
        EXPECT_LT(row->time, 100 * 60) << "the banner shows minutes with two digits";
        EXPECT_GT(row->reward, 0);
        previousTime = row->time;
    }
}

TEST_F(ShippedTablesTest, DailyBonusOddsSumToOneAndEveryRowCanBeDrawn) {
    const std::vector<int> ids = ServerStatic::GetKeys<DailyBonus>();
    ASSERT_FALSE(ids.empty());
    float sum = 0;  // summed as the draw sums them
    for (const int id : ids) {
        const auto row = ServerStatic::Get<DailyBonus>(id);
        SCOPED_TRACE(id);
        EXPECT_TRUE(row->reward_type == 1 || row->reward_type == 2) << row->reward_type;
        EXPECT_GT(row->cnt, 0);
        EXPECT_GT(row->probability, 0.0f);
        sum += row->probability;
    }
    // Decimal fractions such as 0.1 are not exact in a float and the errors add up, so the sum is
    // compared with a small tolerance.
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
    std::set<int> drawn;
    // Goes through the draws 0 to 9999 instead of picking at random, so the result is the same on
    // every run. A row whose odds are smaller than one draw in ten thousand could be missed and
    // would fail the count below.
    for (int r = 0; r < 10000; ++r) drawn.insert(DailyBonus::RewardForDraw(r)->id);
    EXPECT_EQ(drawn.size(), ids.size());
}

TEST_F(ShippedTablesTest, TimedGiftsClimbALadderOfMinutes) {
    const std::vector<int> ids = ServerStatic::GetKeys<MessageReward>();
    ASSERT_FALSE(ids.empty());
    // Keys come in table order, so the times must climb strictly from row to row as written in the
    // file, and the first must be above 0.
    int previous = 0;
    for (const int id : ids) {
        const auto row = ServerStatic::Get<MessageReward>(id);
        SCOPED_TRACE(id);
        EXPECT_TRUE(row->reward_type == 1 || row->reward_type == 2) << "other types are never offered";
        EXPECT_GT(row->cnt, 0);
        EXPECT_GT(row->time_min, previous);
        previous = row->time_min;
    }
}

TEST_F(ShippedTablesTest, EveryTextKeyHasTenTexts) {
    std::set<std::string> shipped;
    for (const int id : ServerStatic::GetKeys<Locale>()) shipped.insert(ServerStatic::Get<Locale>(id)->key);
    // Works in both directions: a listed key without a row fails, and so does a shipped key that
    // is not listed. A new text therefore has to be added to kTextKeys as well as to the table.
    EXPECT_EQ(shipped, std::set<std::string>(kTextKeys.begin(), kTextKeys.end()));

    for (const Column& column : kColumns) {
        // This test goes through the current language, as the screens do, while the later ones
        // read the columns directly.
        AppCommon::SetLanguage(column.language);
        for (const std::string& key : kTextKeys) {
            const std::string text = ExtensionMethod::Locale(key);
            // A missing row would return the key itself, so getting the key back counts as a
            // failure.
            EXPECT_NE(text, key) << column.name;
            // A text made up of spaces and line breaks alone counts as empty.
            EXPECT_NE(text.find_first_not_of(" \n"), std::string::npos) << key << " is empty in " << column.name;
        }
    }
}

TEST_F(ShippedTablesTest, TextsKeepThePlaceholdersOfTheirFlow) {
    for (const auto& [key, marks] : kRequiredMarks) {
        // Checks just the English text against the list. The loop below compares the other columns
        // with English, so together they cover every language. It also holds for keys without an
        // entry in the list: a placeholder in one column must be in all of them.
        EXPECT_EQ(Marks(Locale::Get(key)->en), marks) << key;
    }
    for (const std::string& key : kTextKeys) {
        const auto row = Locale::Get(key);
        ASSERT_NE(row, nullptr) << key;
        for (const Column& column : kColumns) {
            const std::string& text = (*row).*column.text;
            EXPECT_EQ(Marks(text), Marks(row->en)) << key << " in " << column.name << ": " << text;
            // A real carriage return is not the two-character mark that the popup replaces, and
            // Marks does not see it, so it is looked for separately.
            EXPECT_EQ(text.find('\r'), std::string::npos) << key << " in " << column.name << " has a carriage return";
        }
    }
}

// The order of the checks matters: language names and shared words are the same in several columns
// by intent, so they are dealt with before the script and difference checks, which they would
// fail.
TEST_F(ShippedTablesTest, TextsAreWrittenInTheirOwnLanguage) {
    for (const std::string& key : kTextKeys) {
        const auto row = Locale::Get(key);
        ASSERT_NE(row, nullptr) << key;
        for (const Column& column : kColumns) {
            const std::string& text = (*row).*column.text;
            if (IsLanguageName(key)) {
                EXPECT_EQ(text, row->en) << key << " in " << column.name;
                continue;
            }
            // Compares the whole text, so "OK" passes, but a sentence that merely contains it is
            // still checked.
            if (kSharedWords.contains(text)) continue;
            if (!column.scripts.empty()) {
                EXPECT_TRUE(HasScript(text, column.scripts)) << key << " in " << column.name << ": " << text;
            } else if (column.language != AppCommon::ELanguage::En) {
                // Latin letters do not tell German from English, so for these languages the test
                // can only ask that the text differs from the English one.
                EXPECT_NE(text, row->en) << key << " in " << column.name << " is the English text";
            }
        }
    }
    // Reading the English column is enough here, because the loop above requires a language's name
    // to be the same in every column.
    std::set<std::string> names;
    for (const Column& column : kColumns) {
        const auto row = Locale::Get(column.nameKey);
        ASSERT_NE(row, nullptr) << column.nameKey;
        EXPECT_TRUE(names.insert(row->en).second) << column.nameKey << " names another language too";
        if (!column.scripts.empty()) {
            EXPECT_TRUE(HasScript(row->en, column.scripts)) << column.nameKey;
        }
    }
}

// A text key that a flow asks for by name must be in the table, or the screen
// shows the key itself.
TEST_F(ShippedTablesTest, KeysNamedInTheSourceAreShipped) {
    // Expects the src folder to lie beside the assets folder.
    const std::filesystem::path source = std::filesystem::path(WORDLACE_SOURCE_ASSETS).parent_path() / "src";
    // Finds calls whose argument is a plain string literal; a key held in a variable or joined at
    // run time is not found. The "re" delimiter is needed because the pattern itself contains a
    // closing parenthesis followed by a quote.
    const std::regex call(R"re(Locale\(\s*"([A-Za-z0-9_]+)"\s*\))re");
    size_t calls = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        // The file is searched as one string, so a call broken over two lines is found too.
        const std::string code = PlatformTest::ReadAll(entry.path().string());
        for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
            ++calls;
            // Keys are matched with their case, so "option_title" in a source file would fail
            // although OPTION_TITLE is shipped.
            EXPECT_NE(Locale::Get((*it)[1].str()), nullptr)
                << (*it)[1].str() << " in " << entry.path().lexically_relative(source).string();
        }
    }
    // With no call found the loop has checked nothing, so the test reports a skip instead of a
    // pass.
    if (calls == 0) GTEST_SKIP() << "no source file names a text key yet";
}

} // namespace
