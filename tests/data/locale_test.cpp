/*
 * Checks how a text key becomes text in the chosen language, and how that language gets chosen.
 * The text tests parse kTable into the row registry, set a language and look keys up; the other
 * tests feed in device tags or a stored number and read back the enum and the stored value.
 * Current language, preferences, device language and rows are reached through static calls, so a
 * case has to set what it depends on before it reads. The start-up tests also separate the
 * language held in memory from the one in the preference store, which can differ until SetLanguage
 * runs.
 */
#include "data/locale_text.h"

#include <gtest/gtest.h>

#include <string>

#include "app/app_common.h"
#include "data/extension_method.h"
#include "data/server_static.h"
#include "data_test_support.h"
#include "platform/culture.h"
#include "platform/kv_store.h"

namespace {

using App::AppCommon;
using L = App::AppCommon::ELanguage;
using Statics::ServerStatic;
using VornUtil::ExtensionMethod;

// Row 2 has an empty "ko" and no "th", row 3 repeats the key of row 1, and the last row has id 0,
// which keeps it out of the registry, so its key behaves like a missing one.
constexpr const char* kTable = R"([
    {"id":1,"key":"OPTION_TITLE","en":"Options","ko":"옵션","ja":"オプション","zh_simp":"选项","zh_trad":"選項",
     "de":"Optionen","fr":"Options FR","es":"Opciones","th":"ตัวเลือก","id_":"Opsi"},
    {"id":2,"key":"QUIT_QUIT","en":"Quit","ko":""},
    {"id":3,"key":"OPTION_TITLE","en":"Second row"},
    {"id":0,"key":"UNREGISTERED","en":"never seen"}
])";

class LocaleTest : public DataTest::DataLayerTest {};

struct TextCase {
    L language;
    const char* key;
    const char* expected;
};

TEST_F(LocaleTest, TextsComeFromTheColumnOfTheCurrentLanguage) {
    ServerStatic::Parse<Statics::Locale>(kTable);
    const TextCase cases[] = {
        {L::En, "OPTION_TITLE", "Options"},
        {L::Ko, "OPTION_TITLE", "옵션"},
        {L::Ja, "OPTION_TITLE", "オプション"},
        {L::Zh_Simp, "OPTION_TITLE", "选项"},
        {L::Zh_Trad, "OPTION_TITLE", "選項"},
        {L::De, "OPTION_TITLE", "Optionen"},
        {L::Fr, "OPTION_TITLE", "Options FR"},
        {L::Es, "OPTION_TITLE", "Opciones"},
        {L::Th, "OPTION_TITLE", "ตัวเลือก"},
        {L::Id, "OPTION_TITLE", "Opsi"},  // the "id_" column; "id" is the row id
        // an empty or missing column shows as empty text
        {L::Ko, "QUIT_QUIT", ""},
        {L::Th, "QUIT_QUIT", ""},
        // no row: the key itself, as it was asked for
        {L::En, "option_title", "option_title"},
        {L::En, "MISSING_KEY", "MISSING_KEY"},
        {L::En, "UNREGISTERED", "UNREGISTERED"},
        // no language chosen
        {L::None, "OPTION_TITLE", "OPTION_TITLE"},
        {static_cast<L>(42), "OPTION_TITLE", "OPTION_TITLE"},
    };
    for (const auto& c : cases) {
        // The language stays set from one case to the next, so it is chosen again before the
        // lookup.
        AppCommon::SetLanguage(c.language);
        EXPECT_EQ(ExtensionMethod::Locale(c.key), c.expected)
            << VornUtil::EnumName(c.language) << ' ' << c.key;
    }
}

TEST_F(LocaleTest, ADuplicateKeyKeepsTheFirstRowAndLogsOnce) {
    ServerStatic::Parse<Statics::Locale>(kTable);
    AppCommon::SetLanguage(L::En);
    EXPECT_EQ(ExtensionMethod::Locale("OPTION_TITLE"), "Options");
    EXPECT_EQ(ExtensionMethod::Locale("OPTION_TITLE"), "Options");
    // Two lookups and still one line: the repeated key is reported once, not again on a later
    // lookup. The total of one error below also shows that the row with id 0 is dropped without an
    // error.
    EXPECT_EQ(ErrorsContaining("OPTION_TITLE"), 1u);
    EXPECT_EQ(log_.Count(Platform::LogType::Error), 1u);
}

// A lookup made before the table arrives must not leave an empty index behind, or QUIT_QUIT would
// still miss after the parse.
TEST_F(LocaleTest, TheIndexWaitsForTheTable) {
    AppCommon::SetLanguage(L::En);
    EXPECT_EQ(ExtensionMethod::Locale("QUIT_QUIT"), "QUIT_QUIT");
    // On a miss Locale::Get returns null, while ExtensionMethod::Locale falls back to the key.
    EXPECT_EQ(Statics::Locale::Get("QUIT_QUIT"), nullptr);
    ServerStatic::Parse<Statics::Locale>(kTable);
    EXPECT_EQ(ExtensionMethod::Locale("QUIT_QUIT"), "Quit");
    EXPECT_EQ(Statics::Locale::Get("QUIT_QUIT")->id, 2);
}

struct DeviceCase {
    const char* tag;
    L expected;
};

// For Chinese a script tag outranks the region: "zh-Hans-HK" is simplified although "zh-HK" is
// traditional. "in" is the old code for Indonesian, an underscore works like a hyphen, and
// unknown, empty or malformed tags end in English.
TEST_F(LocaleTest, DeviceLanguagesMapToTheTenLanguages) {
    const DeviceCase cases[] = {
        {"zh", L::Zh_Simp},       {"zh-CN", L::Zh_Simp},    {"zh-Hans", L::Zh_Simp}, {"zh-Hans-HK", L::Zh_Simp},
        {"zh-Hant", L::Zh_Trad},  {"zh-TW", L::Zh_Trad},    {"zh-Hant-TW", L::Zh_Trad}, {"zh-HK", L::Zh_Trad},
        {"fr-FR", L::Fr},         {"fr-CA", L::Fr},         {"de-AT", L::De},        {"id-ID", L::Id},
        {"in-ID", L::Id},         {"ja-JP", L::Ja},         {"ko-KR", L::Ko},        {"es-MX", L::Es},
        {"th-TH", L::Th},         {"en-GB", L::En},         {"pt-BR", L::En},        {"it", L::En},
        {"ko_KR", L::Ko},         {"", L::En},              {"C", L::En},            {"!!", L::En},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppCommon::LanguageFromTag(c.tag), c.expected) << '"' << c.tag << '"';
    }
}

struct StartCase {
    const char* device;
    int stored;  // -1: absent
    L chosen;
    int storedAfter;
};

TEST_F(LocaleTest, SetLanguageKeepsAStoredChoiceAndOtherwiseMapsTheDevice) {
    const StartCase cases[] = {
        {"pt-BR", -1, L::En, 1},  // Portuguese is not offered: English
        {"fr-FR", 7, L::Fr, 7},
        {"ko-KR", 7, L::Fr, 7},   // the stored choice wins over the device
        {"ja-JP", 0, L::Ja, 3},   // a stored None counts as no choice
        {"zh-TW", -1, L::Zh_Trad, 5},
        {"id-ID", -1, L::Id, 10},
    };
    for (const auto& c : cases) {
        Platform::Prefs::DeleteAll();
        // Deleting the preferences does not touch the language in memory, so the previous case's
        // choice is cleared separately.
        AppCommon::SetLanguage(L::None);
        if (c.stored >= 0) {
            Platform::Prefs::SetInt("AppCommon.Language", c.stored);
        }
        // Has to come before SetLanguage(), which maps this device language when no choice is
        // stored.
        Platform::Culture::SetSystemLanguage(c.device);
        AppCommon::SetLanguage();
        EXPECT_EQ(AppCommon::Language(), c.chosen) << c.device;
        // The default of -1 tells an absent entry from a stored 0. For "ja-JP" with 0 stored, the
        // mapped language is written back as 3.
        EXPECT_EQ(Platform::Prefs::GetInt("AppCommon.Language", -1), c.storedAfter) << c.device;
    }
}

TEST_F(LocaleTest, TheLanguageIsAnInMemoryCopyLoadedAtStartUp) {
    Platform::Prefs::SetInt("AppCommon.Language", 7);
    EXPECT_EQ(AppCommon::Language(), L::None);  // not read until SetLanguage
    AppCommon::SetLanguage();
    EXPECT_EQ(AppCommon::Language(), L::Fr);
    // 3 would be Japanese, but a write to the store behind the running game leaves the French in
    // memory as it is.
    Platform::Prefs::SetInt("AppCommon.Language", 3);
    EXPECT_EQ(AppCommon::Language(), L::Fr);
    // The game's own start-up then switches to Korean, and stores it.
    AppCommon::SetLanguage(L::Ko);
    EXPECT_EQ(AppCommon::Language(), L::Ko);
    EXPECT_EQ(Platform::Prefs::GetInt("AppCommon.Language"), 2);
}

} // namespace
