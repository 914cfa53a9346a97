// The option and language popups through the real binary, from the title's
// gear: the music and effects toggles change the stored mute settings, the
// accessibility toggles the stored look, a
// language chosen in the language popup switches the open screens at once
// and is still in force at the next start (the title's banner is loaded
// again in it), and a first start takes the system's language.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "e2e/driver_process.h"
#include "e2e/online_game.h"

namespace E2E {
namespace {

TEST(OptionPopup, TheTogglesChangeTheStoredSoundAndLookSettings) {
    DriverProcess app;
    ASSERT_TRUE(app.running());
    ASSERT_EQ(app.Ask("frames 30"), "ok");
    ExpectConversation(app, {
        {"tap OnOption", "ok"},
        {"wait 0.4", "ok"},
        {"active PopupOption", "true"},
        {"text PopupOption/m_Title", "\"설정\""},
        {"active m_Bgm_On", "true"},
        {"active m_Bgm_Off", "false"},
        {"pref get IsMuteBGM", "null"},
        {"tap OnBGM", "ok"},
        {"pref get IsMuteBGM", "1"},
        {"pref get IsMuteSFX", "null"},
        {"active m_Bgm_Off", "true"},
        {"active m_Bgm_On", "false"},
        {"tap OnSFX", "ok"},
        {"pref get IsMuteSFX", "1"},
        {"active m_Sfx_Off", "true"},
        {"tap OnBGM", "ok"},
        {"pref get IsMuteBGM", "0"},
        {"pref get IsMuteSFX", "1"},
        {"active m_Bgm_On", "true"},
        // High contrast and larger text, stored as they are set.
        {"pref get AppCommon.HighContrast", "null"},
        {"tap OnHighContrast", "ok"},
        {"pref get AppCommon.HighContrast", "1"},
        {"active m_Contrast_On", "true"},
        {"tap OnLargeText", "ok"},
        {"pref get AppCommon.LargeText", "1"},
        {"tap OnLargeText", "ok"},
        {"pref get AppCommon.LargeText", "0"},
        {"active m_LargeText_Off", "true"},
        // Opened again, the toggles show what is stored.
        {"key back", "ok"},
        {"wait 0.4", "ok"},
        {"active PopupOption", "false"},
        {"tap OnOption", "ok"},
        {"wait 0.4", "ok"},
        {"active m_Bgm_On", "true"},
        {"active m_Sfx_Off", "true"},
        {"active m_Contrast_On", "true"},
        {"active m_LargeText_On", "false"},
        // The account popup is reached from here.
        {"tap PopupOption/OnAccount", "ok"},
        {"wait 0.4", "ok"},
        {"active PopupAccount", "true"},
    });
    EXPECT_EQ(app.Quit(), 0);
}

// The shipped banners' titles in a language.
std::set<std::string> BannerTitles(const std::string& language) {
    std::set<std::string> titles;
    const auto catalogue = Platform::ParseJson(ReadFile(std::string(WORDLACE_SOURCE_ASSETS) + "/text/ads/house_ads.json"));
    if (!catalogue || !catalogue->is_object() || !catalogue->contains("creatives")) return titles;
    for (const auto& creative : (*catalogue)["creatives"]) {
        if (Platform::ReadString(creative, "kind") == "banner") titles.insert(Platform::ReadString(creative["title"], language));
    }
    return titles;
}

TEST(LanguagePopup, AChoiceSwitchesTheOpenScreensAndLastsAcrossStarts) {
    std::string dir;
    {
        DriverProcess first;
        ASSERT_TRUE(first.running());
        dir = first.dataDir();
        ASSERT_EQ(first.Ask("frames 30"), "ok");
        EXPECT_EQ(BannerTitles("ko").count(Text(first, "AdBannerTitle")), 1u) << Text(first, "AdBannerTitle");
        ExpectConversation(first, {
            {"text m_DailyBonusLabel", "\"받기!\""},
            {"pref get AppCommon.Language", "2"},
            {"tap OnOption", "ok"},
            {"wait 0.4", "ok"},
            {"text PopupOption/LanguageRow/OnLanguage/m_Language", "\"한국어\""},
            {"tap OnLanguage", "ok"},
            {"wait 0.4", "ok"},
            {"active PopupLanguage", "true"},
            {"active m_Ko_On", "true"},
            {"tap OnDe", "ok"},
            // The popup itself changes at once, and the choice is stored.
            {"text PopupLanguage/m_Title", "\"SPRACHE\""},
            {"active m_Ko_On", "false"},
            {"active m_De_On", "true"},
            {"pref get AppCommon.Language", "6"},
            {"tap PopupLanguage/OnOk", "ok"},
            {"wait 0.4", "ok"},
            {"active PopupLanguage", "false"},
            // The option popup and the title behind it follow.
            {"text PopupOption/m_Title", "\"EINSTELLUNGEN\""},
            {"text PopupOption/MusicRow/m_Music", "\"Musik\""},
            {"text PopupOption/LanguageRow/OnLanguage/m_Language", "\"Deutsch\""},
            {"text m_DailyBonusLabel", "\"Abholen!\""},
        });
        // The banner loaded in Korean is asked for again, in German.
        EXPECT_EQ(BannerTitles("de").count(Text(first, "AdBannerTitle")), 1u) << Text(first, "AdBannerTitle");
        // Copied out: the first run's own directory goes with it.
        ASSERT_EQ(first.Quit(), 0);
        std::filesystem::copy(dir, dir + ".kept", std::filesystem::copy_options::recursive);
    }
    // Started again with another system language: the choice holds.
    DriverProcess again({}, dir + ".kept");
    ASSERT_TRUE(again.running());
    ASSERT_EQ(again.Ask("frames 30"), "ok");
    EXPECT_EQ(again.Ask("pref get AppCommon.Language"), "6");
    EXPECT_EQ(again.Ask("text m_DailyBonusLabel"), "\"Abholen!\"");
    ASSERT_EQ(again.Ask("tap OnOption"), "ok");
    ASSERT_EQ(again.Ask("wait 0.4"), "ok");
    EXPECT_EQ(again.Ask("text PopupOption/MusicRow/m_Music"), "\"Musik\"");
    EXPECT_EQ(again.Quit(), 0);
    std::error_code ignored;
    std::filesystem::remove_all(dir + ".kept", ignored);
}

TEST(LanguagePopup, AFirstStartTakesTheSystemLanguageAndTheStartOptionOnlyItsRun) {
    const struct {
        const char* system;
        const char* stored;
        const char* claim;
    } cases[] = {{"de_DE.UTF-8", "6", "\"Abholen!\""}, {"pt_BR", "1", "\"Claim!\""}, {"th_TH", "9", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        RunResult run = RunWordlace({"--headless", "--script", "-", "--data-dir", ::testing::TempDir() + "/lang-" + c.system},
                                    "frames 30\npref get AppCommon.Language\ntext m_DailyBonusLabel\nquit\n",
                                    {{"LANGUAGE", c.system}});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(std::string("\n") + c.stored + "\n"), std::string::npos) << run.out;
        if (c.claim) {
            EXPECT_NE(run.out.find(c.claim), std::string::npos) << run.out;
        }
    }
    // --language: this run in English, the stored German stays.
    const std::string dir = ::testing::TempDir() + "/lang-option";
    RunWordlace({"--headless", "--script", "-", "--data-dir", dir}, "frames 5\nquit\n", {{"LANGUAGE", "de_DE"}});
    RunResult run = RunWordlace({"--headless", "--script", "-", "--data-dir", dir, "--language", "en"},
                                "frames 30\ntext m_DailyBonusLabel\npref get AppCommon.Language\nquit\n");
    EXPECT_NE(run.out.find("\"Claim!\"\n6\n"), std::string::npos) << run.out;
}

} // namespace
} // namespace E2E
