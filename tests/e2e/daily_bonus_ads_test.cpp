// The daily bonus and the house adverts through the real binary, with the
// catalogue shipped in assets/: a fresh profile claims its bonus, a second
// press the same day does nothing, and the next day's claim is doubled by a
// rewarded advert: closed before its count-down ends it pays nothing, waited
// out it pays once. The banner, an interstitial (the pause advert) and a
// rewarded advert mid count-down are pictured in Korean and English.
//
// WORDLACE_SHOTS=DIR keeps the pictures in DIR.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/driver_process.h"

namespace E2E {
namespace {

int Int(const std::string& answer) { return answer == "null" ? 0 : std::atoi(answer.c_str()); }

class DailyBonusAds : public ::testing::Test {
protected:
    explicit DailyBonusAds() = default;

    void Open(const std::string& language) {
        app = std::make_unique<DriverProcess>(std::vector<std::string>{"--language", language});
        ASSERT_EQ(app->Ask("clock set 2026-03-10T12:00:00"), "ok");
        ASSERT_EQ(app->Ask("frames 30"), "ok");
        ASSERT_EQ(app->Ask("active m_DailyBonusBtn"), "true") << app->Log();
    }
    // Coins and hints together: a bonus pays one or the other.
    int Wealth() { return Int(app->Ask("pref get Wordlace.Cash")) + Int(app->Ask("pref get Wordlace.Hint")); }
    // The amount the reward alert shows ("x10").
    int Shown() {
        const std::string text = app->Ask("text PopupRewardAlert/m_Contents");
        return text.size() > 2 ? std::atoi(text.c_str() + 2) : -1;
    }
    std::string Shot(const std::string& name) {
        const char* dir = std::getenv("WORDLACE_SHOTS");
        const std::string folder = dir ? dir : app->dataDir();
        const std::string file = folder + "/" + name + ".png";
        EXPECT_EQ(app->Ask("shot " + file), "ok");
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
        return file;
    }

    std::unique_ptr<DriverProcess> app;
};

TEST_F(DailyBonusAds, ClaimOnAFreshProfileThenTheNextDayDoubledByAnAdvertThatPaysOnlyWhenWaitedOut) {
    Open("en");
    ASSERT_EQ(app->Ask("pref set Wordlace.Cash int 100"), "ok");
    ASSERT_EQ(app->Ask("pref set Wordlace.Hint int 5"), "ok");
    const int before = Wealth();
    EXPECT_EQ(app->Ask("pref get Wordlace.DailyBonusCount"), "null");

    ASSERT_EQ(app->Ask("tap m_DailyBonusBtn"), "ok");
    ASSERT_EQ(app->Ask("frames 30"), "ok");
    ASSERT_EQ(app->Ask("active PopupRewardAlert"), "true");
    EXPECT_EQ(app->Ask("text PopupRewardAlert/m_Title"), "\"Daily Bonus\"");
    const int first = Shown();
    ASSERT_GT(first, 0);
    EXPECT_EQ(app->Ask("pref get Wordlace.DailyBonusCount"), "2");
    EXPECT_NE(app->Ask("pref get Wordlace.LastDailyBonusTime"), "null");
    EXPECT_EQ(Wealth(), before) << "paid when the alert closes";

    ASSERT_EQ(app->Ask("tap PopupRewardAlert/OnClose"), "ok");
    ASSERT_EQ(app->Ask("frames 30"), "ok");
    EXPECT_EQ(Wealth(), before + first);
    EXPECT_EQ(app->Ask("text Popup_Alert/m_Contents"), "\"Come back tomorrow for another daily bonus!\"");
    ASSERT_EQ(app->Ask("tap Popup_Alert/OnOk"), "ok");
    ASSERT_EQ(app->Ask("frames 30"), "ok");

    // The same day: nothing.
    ASSERT_EQ(app->Ask("tap m_DailyBonusBtn"), "ok");
    ASSERT_EQ(app->Ask("frames 30"), "ok");
    EXPECT_EQ(app->Ask("active PopupRewardAlert"), "false");
    EXPECT_EQ(Wealth(), before + first);

    // The next day, by advert.
    ASSERT_EQ(app->Ask("clock advance 86400"), "ok");
    ASSERT_EQ(app->Ask("frames 90"), "ok");
    const int second_before = Wealth();
    ASSERT_EQ(app->Ask("tap m_DailyBonusBtn"), "ok");
    ASSERT_EQ(app->Ask("frames 30"), "ok");
    const int second = Shown();
    ASSERT_GT(second, 0);

    ASSERT_EQ(app->Ask("tap OnExtraBonus"), "ok");
    ASSERT_EQ(app->Ask("frames 5"), "ok");
    ASSERT_EQ(app->Ask("active AdFull"), "true") << app->Log();
    EXPECT_EQ(app->Ask("text AdCountDownLabel"), "\"Reward in 5 s\"");
    ASSERT_EQ(app->Ask("frames 120"), "ok");
    ASSERT_EQ(app->Ask("tap AdClose"), "ok");
    ASSERT_EQ(app->Ask("frames 90"), "ok");
    EXPECT_EQ(app->Ask("active AdFull"), "false");
    EXPECT_EQ(Wealth(), second_before) << "an early close pays nothing";
    EXPECT_EQ(Shown(), second) << "the offer is still there";

    ASSERT_EQ(app->Ask("tap OnExtraBonus"), "ok");
    ASSERT_EQ(app->Ask("frames 5"), "ok");
    ASSERT_EQ(app->Ask("active AdFull"), "true") << "the offer asks for a new advert";
    ASSERT_EQ(app->Ask("frames 310"), "ok");
    EXPECT_EQ(app->Ask("text AdCountDownLabel"), "\"Reward earned! Close to collect\"");
    ASSERT_EQ(app->Ask("tap AdClose"), "ok");
    ASSERT_EQ(app->Ask("frames 90"), "ok");
    EXPECT_EQ(Wealth(), second_before + 2 * second) << "twice the bonus, once";
    EXPECT_EQ(Shown(), 2 * second);
    EXPECT_EQ(app->Ask("text PopupRewardAlert/m_Title"), "\"Bonus Reward\"");
    EXPECT_EQ(app->Ask("active OnExtraBonus"), "false");
    EXPECT_EQ(Int(app->Ask("pref get Wordlace.RewardAdsCount")), 1);

    ASSERT_EQ(app->Ask("tap PopupRewardAlert/OnClose"), "ok");
    ASSERT_EQ(app->Ask("frames 30"), "ok");
    EXPECT_EQ(Wealth(), second_before + 3 * second) << "the base bonus on top when the alert closes";
    EXPECT_EQ(app->Quit(), 0);
}

class AdPictures : public DailyBonusAds, public ::testing::WithParamInterface<const char*> {};

TEST_P(AdPictures, BannerInterstitialAndRewardedMidCountDown) {
    const std::string language = GetParam();
    Open(language);
    EXPECT_EQ(app->Ask("active AdBanner"), "true");
    EXPECT_NE(app->Ask("text AdBannerTitle"), "\"\"");
    Shot("ads_banner_" + language);

    // Back to the app after more than ten seconds away: the pause advert.
    ASSERT_EQ(app->Ask("wait 31"), "ok");
    ASSERT_EQ(app->Ask("focus lost"), "ok");
    ASSERT_EQ(app->Ask("wait 11"), "ok");
    ASSERT_EQ(app->Ask("focus gained"), "ok");
    ASSERT_EQ(app->Ask("frames 5"), "ok");
    ASSERT_EQ(app->Ask("active AdFull"), "true") << app->Log();
    EXPECT_EQ(app->Ask("active AdCountDown"), "false");
    Shot("ads_interstitial_" + language);
    ASSERT_EQ(app->Ask("tap AdClose"), "ok");
    ASSERT_EQ(app->Ask("frames 5"), "ok");

    ASSERT_EQ(app->Ask("tap m_DailyBonusBtn"), "ok");
    ASSERT_EQ(app->Ask("frames 30"), "ok");
    ASSERT_EQ(app->Ask("tap OnExtraBonus"), "ok");
    ASSERT_EQ(app->Ask("frames 100"), "ok");
    ASSERT_EQ(app->Ask("active AdCountDown"), "true");
    Shot("ads_rewarded_" + language);
    EXPECT_EQ(app->Quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, AdPictures, ::testing::Values("ko", "en"));

} // namespace
} // namespace E2E
