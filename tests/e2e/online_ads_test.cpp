// The house adverts from a real wordlace-server started here: a campaign the
// operator adds with wordlace-admin is the title's banner and the rewarded
// advert of the daily bonus, and the server counts its impressions; with no
// campaign (204) nothing shows and the bonus's advert pays nothing; a
// campaign whose picture is not a picture is refused with a logged line.
// While the service cannot be reached the shipped catalogue stands in. The
// pictures come from a small picture host beside the server.
//
// WORDLACE_SHOTS=DIR keeps the pictures in DIR.
#include <gtest/gtest.h>

#include <map>

#include "e2e/online_game.h"
#include "e2e/online_service.h"
#include "e2e/picture_host.h"

namespace E2E {
namespace {

#ifdef WORDLACE_SERVER_BINARY

class OnlineAds : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service_.Start()) << "wordlace-server did not start"; }

    void AddCampaign(const std::string& kind, const std::string& title, const std::string& picture,
                     const std::string& seconds = "") {
        const auto added = pictures_.AddCampaign(service_, kind, title, picture, seconds);
        ASSERT_EQ(added.status, 0) << added.out;
    }
    // Impressions by campaign title, as the operator's list shows them.
    std::map<std::string, int> Impressions() const {
        std::map<std::string, int> out;
        const auto list = Platform::ParseJson(service_.Admin({"ads", "list"}).out);
        if (!list || !list->is_object() || !list->contains("campaigns")) return out;
        for (const auto& c : (*list)["campaigns"]) out[Platform::ReadString(c, "title")] = Platform::ReadInt(c, "impressions");
        return out;
    }
    // A fresh player.
    std::unique_ptr<DriverProcess> Open(const GameDir& dir, const std::string& language) {
        auto app = StartGame(dir, service_.Url(), {"--language", language});
        EXPECT_EQ(app->Ask("clock set 2026-03-10T12:00:00"), "ok");
        EXPECT_TRUE(SignedIn(*app)) << app->Log();
        return app;
    }
    static int Wealth(DriverProcess& app) { return Pref(app, "Cash") + Pref(app, "Hint"); }
    // The daily bonus's alert with its offer of a rewarded advert.
    static void ClaimTheBonus(DriverProcess& app) {
        ASSERT_EQ(app.Ask("tap m_DailyBonusBtn"), "ok");
        ASSERT_EQ(app.Ask("frames 30"), "ok");
        ASSERT_EQ(app.Ask("active OnExtraBonus"), "true");
    }

    OnlineService service_;
    PictureHost pictures_;
};

TEST_F(OnlineAds, TheOperatorsCampaignsAreTheBannerAndTheRewardedAdvertAndTheirImpressionsAreCounted) {
    AddCampaign("banner", "Spring season is here", "app_icon_share");
    AddCampaign("rewarded", "Watch for double coins", "ad_inter_season", "3");
    for (const std::string language : {"en", "ko"}) {
        GameDir dir;
        auto app = Open(dir, language);
        ASSERT_TRUE(StepUntil(*app, [&] { return Text(*app, "AdBannerTitle") == "Spring season is here"; })) << app->Log();
        EXPECT_EQ(app->Ask("active AdBanner"), "true");
        EXPECT_NE(app->Log().find("[HouseAds] banner for unit house.banner: campaign-1 from the advert service"),
                  std::string::npos)
            << app->Log();
        Shot(*app, "server_banner_" + language);

        ClaimTheBonus(*app);
        const int before = Wealth(*app);
        ASSERT_EQ(app->Ask("tap OnExtraBonus"), "ok");
        ASSERT_TRUE(StepUntil(*app, [&] { return app->Ask("active AdFull") == "true"; })) << app->Log();
        EXPECT_EQ(Text(*app, "AdTitle"), "Watch for double coins");
        EXPECT_EQ(Text(*app, "AdText"), "From the operator");
        ASSERT_EQ(app->Ask("frames 60"), "ok");
        Shot(*app, "server_rewarded_" + language);
        ASSERT_EQ(app->Ask("frames 150"), "ok");  // the three seconds ran out
        ASSERT_EQ(app->Ask("tap AdClose"), "ok");
        ASSERT_EQ(app->Ask("frames 90"), "ok");
        EXPECT_GT(Wealth(*app), before) << "the doubled bonus is paid";
        EXPECT_EQ(app->Quit(), 0);
    }
    const auto counted = Impressions();
    EXPECT_GE(counted.at("Spring season is here"), 2) << "one banner a run at least";
    EXPECT_GE(counted.at("Watch for double coins"), 2);
}

TEST_F(OnlineAds, NoCampaignShowsNothingAndAPictureThatIsNoPictureIsRefused) {
    GameDir dir;
    auto app = Open(dir, "en");
    ASSERT_TRUE(Logged(*app, "[HouseAds] banner for unit house.banner: no advert to show")) << app->Log();
    ASSERT_EQ(app->Ask("frames 10"), "ok");
    EXPECT_NE(app->Ask("active AdBanner"), "true");

    // The bonus's advert: no fill, and after the wait nothing is paid.
    ClaimTheBonus(*app);
    const int before = Wealth(*app);
    ASSERT_EQ(app->Ask("tap OnExtraBonus"), "ok");
    ASSERT_TRUE(Logged(*app, "[HouseAds] rewarded for unit house.rewarded: no advert to show"));
    ASSERT_EQ(app->Ask("wait 21"), "ok");
    EXPECT_NE(app->Ask("active AdFull"), "true");
    EXPECT_EQ(Wealth(*app), before);
    EXPECT_EQ(app->Ask("active OnExtraBonus"), "true") << "the offer is still there";

    // A campaign whose picture is not a picture: refused, and the game goes on.
    AddCampaign("rewarded", "Broken picture", "junk", "3");
    ASSERT_EQ(app->Ask("tap OnExtraBonus"), "ok");
    ASSERT_TRUE(Logged(*app, "its picture cannot be shown")) << app->Log();
    ASSERT_EQ(app->Ask("wait 21"), "ok");
    EXPECT_NE(app->Ask("active AdFull"), "true");
    EXPECT_EQ(Wealth(*app), before);
    EXPECT_EQ(app->Quit(), 0);
}

TEST_F(OnlineAds, WhileTheServiceCannotBeReachedTheShippedAdvertsStandIn) {
    AddCampaign("banner", "Spring season is here", "app_icon_share");
    const std::string url = service_.Url();
    service_.Stop();
    GameDir dir;
    auto app = StartGame(dir, url, {"--language", "en"});
    ASSERT_EQ(app->Ask("clock set 2026-03-10T12:00:00"), "ok");
    ASSERT_TRUE(StepUntil(*app, [&] { return app->Ask("active AdBanner") == "true"; })) << app->Log();
    const std::string title = Text(*app, "AdBannerTitle");
    EXPECT_FALSE(title.empty());
    EXPECT_NE(title, "Spring season is here");
    EXPECT_NE(app->Log().find("the shipped adverts stand in"), std::string::npos) << app->Log();
    EXPECT_EQ(app->Quit(), 0);
}

#endif  // WORDLACE_SERVER_BINARY

} // namespace
} // namespace E2E
