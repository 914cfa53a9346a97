// House adverts: the catalogue's reading and weighted pick, the shipped
// catalogue's pictures and languages, and the overlay's rewarded count-down, whose close
// pays only once it has run out.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "platform/activity_log.h"
#include "platform/ad_overlay.h"
#include "platform/button.h"
#include "platform/frame_clock.h"
#include "platform/frame_loop.h"
#include "platform/house_ad_catalogue.h"
#include "platform/house_advertising.h"
#include "platform/main_thread_queue.h"
#include "platform/node.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/text.h"
#include "platform/test_support.h"

namespace {

using namespace Platform;

const std::string kAssets = WORDLACE_SOURCE_ASSETS;

OrderedJson Creative(const char* id, const char* kind, int weight, int seconds = 0) {
    OrderedJson c = {{"id", id},     {"kind", kind}, {"picture", "texture/icon_coin"}, {"link", "https://example.org/"},
                     {"weight", weight}, {"title", {{"en", std::string(id) + " en"}, {"ko", std::string(id) + " ko"}}}};
    // The length is written only when one is given, so a rewarded creative made with the default
    // has no "seconds" at all.
    if (seconds) c["seconds"] = seconds;
    return c;
}

TEST(HouseAdCatalogueTest, BrokenEntriesAreLeftOutAndTextsFallBackToEnglish) {
    PlatformTest::LogRecorder log;
    OrderedJson noPicture = Creative("no_picture", "banner", 1);
    noPicture.erase("picture");
    OrderedJson doc = {{"creatives",
                        {Creative("banner", "banner", 1), Creative("zero", "banner", 0), Creative("odd", "video", 1),
                         Creative("endless", "rewarded", 1), noPicture, "not an object"}}};
    OrderedJson english = Creative("english_only", "interstitial", 1);
    english["title"] = {{"en", "Only English"}};
    doc["creatives"].push_back(english);
    // Seven entries go in, and "banner" and "english_only" are the two that remain.
    HouseAdCatalogue catalogue(doc);

    EXPECT_EQ(catalogue.size(), 2u);
    EXPECT_EQ(log.Count(LogType::Error), 4u) << "one line per broken creative";
    // Just one creative of each kind is left, so these picks do not depend on chance.
    EXPECT_EQ(catalogue.Pick(AdKind::Banner, "ko")->title, "banner ko");
    EXPECT_EQ(catalogue.Pick(AdKind::Interstitial, "ko")->title, "Only English");
    EXPECT_FALSE(catalogue.Pick(AdKind::Rewarded, "en")) << "a rewarded creative needs its length";
}

TEST(HouseAdCatalogueTest, APickFollowsTheWeights) {
    HouseAdCatalogue catalogue(
        OrderedJson{{"creatives", {Creative("heavy", "banner", 3), Creative("light", "banner", 1),
                                   Creative("other", "interstitial", 50)}}});
    // A fixed seed gives the same 4000 draws on every run, so the counts below cannot fail now and
    // then.
    Random::Seed(7);
    std::map<std::string, int> counts;
    for (int i = 0; i < 4000; ++i) ++counts[catalogue.Pick(AdKind::Banner, "en")->id];
    // The weight of 50 belongs to another kind: it must neither be picked nor count in the sum the
    // banners are weighed against.
    EXPECT_EQ(counts.count("other"), 0u);
    // A weight of 3 out of 3 + 1 gives three quarters of 4000, that is 3000. The standard
    // deviation is about 27, so a margin of 150 leaves ample room for chance and still catches an
    // even split.
    EXPECT_NEAR(counts["heavy"], 3000, 150);
    EXPECT_NEAR(counts["light"], 1000, 150);
}

TEST(HouseAdCatalogueTest, ABrokenDocumentGivesAnEmptyCatalogue) {
    PlatformTest::LogRecorder log;
    // A list where an object with "creatives" is expected. The catalogue stays usable: it is
    // empty, and a pick gives no value.
    HouseAdCatalogue catalogue(OrderedJson::array());
    EXPECT_EQ(catalogue.size(), 0u);
    EXPECT_FALSE(catalogue.Pick(AdKind::Banner, "en"));
    EXPECT_EQ(log.Count(LogType::Error), 1u);
}

TEST(HouseAdCatalogueTest, TheShippedCatalogueHasEveryKindWithItsPictureInBothLanguages) {
    // The roots come first, because the catalogue without arguments is read through Resources when
    // it is built.
    Resources::SetRoots({kAssets});
    HouseAdCatalogue catalogue;
    ASSERT_GT(catalogue.size(), 0u);
    for (AdKind kind : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded}) {
        SCOPED_TRACE(std::string(AdKindName(kind)));
        // A pick is random, so several are drawn to reach more than one creative of a kind. This
        // is a sample and does not promise to meet each one.
        for (int i = 0; i < 20; ++i) {
            const std::optional<AdCreative> en = catalogue.Pick(kind, "en");
            ASSERT_TRUE(en);
            EXPECT_TRUE(Resources::Find(en->picture)) << en->picture;
            EXPECT_FALSE(en->title.empty());
            EXPECT_FALSE(en->text.empty());
        }
        EXPECT_NE(catalogue.Pick(kind, "ko")->title, "") << "Korean texts";
    }
}

TEST(HouseAdCatalogueTest, EveryShippedCreativeSpeaksEveryLanguageOfTheGame) {
    // Read straight from the file and not through HouseAdCatalogue, whose fallback to English
    // would hide a missing translation.
    std::ifstream file(kAssets + "/text/ads/house_ads.json");
    const std::optional<OrderedJson> document = ParseJson(std::string(std::istreambuf_iterator<char>(file), {}));
    ASSERT_TRUE(document && document->contains("creatives"));
    for (const OrderedJson& creative : (*document)["creatives"]) {
        for (const char* part : {"title", "text"}) {
            const OrderedJson& texts = creative[part];
            const std::string english = ReadString(texts, "en");
            ASSERT_FALSE(english.empty()) << ReadString(creative, "id") << " " << part;
            for (const char* language : {"ko", "ja", "zh_simp", "zh_trad", "de", "fr", "es", "th", "id"}) {
                const std::string text = ReadString(texts, language);
                // Its own words, not the English left in place.
                EXPECT_FALSE(text.empty() || text == english) << ReadString(creative, "id") << " " << part << " " << language;
            }
        }
    }
}

class HouseAdvertisingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::SetRoots({kAssets});
        FrameClock::Reset();
        // Each frame then advances the clock by the same step, sixty to a second, so the tests can
        // count seconds in frames.
        FrameClock::UseFixedStep();
        texts.rewardIn = "{0} left";
        texts.rewardReady = "done";
        ads.SetTexts(texts);
        Scene::InstallFrameHooks(nullptr, {});
        ActivityLog::Enable(true);
        // The result is thrown away on purpose: it empties the record of links opened earlier, so
        // a test sees just its own.
        ActivityLog::TakeOpened();
    }
    void TearDown() override {
        ActivityLog::Enable(false);
        Scene::UninstallFrameHooks();
        Scene::Clear();
        FrameClock::Reset();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) FrameLoop::RunFrame();
    }
    static std::string Label(const char* name) {
        Node* node = Scene::Root().FindDescendant(name);
        Text* text = node ? node->GetComponent<Text>() : nullptr;
        return text ? text->text() : "<none>";
    }
    static void Click(const char* name) {
        Node* node = Scene::Root().FindDescendant(name);
        // A hidden button fails here, so a test cannot press what the player would not see. The
        // assertion leaves Click alone; the calling test goes on.
        ASSERT_TRUE(node && node->activeInHierarchy()) << name;
        node->GetComponent<Button>()->InvokeClick();
    }
    // Loads a rewarded creative and shows it; the notifications land in events.
    void ShowRewarded() {
        RewardedVideo& video = ads.Rewarded();
        video.onLoaded = [this] { events.push_back("loaded"); };
        video.onRewarded = [this] { events.push_back("rewarded"); };
        video.onClosed = [this] { events.push_back("closed"); };
        // The callbacks are set before the load, and the answer comes with a frame, hence one
        // frame between Load and Show.
        video.Load(AdRequest{}, "house.rewarded");
        EXPECT_FALSE(video.IsLoaded()) << "a load answers on a later frame";
        Frames(1);
        ASSERT_TRUE(video.IsLoaded());
        video.Show();
        // Forgets "loaded", so the tests compare only what happens after the advert is on screen.
        events.clear();
    }

    AdTexts texts;
    // "gift" runs for 5 seconds and is the one rewarded creative, and "strip" is the one banner,
    // so each pick is certain. The catalogue stands before ads because members are built in the
    // order they are declared and ads is built from it.
    HouseAdCatalogue catalogue{OrderedJson{{"creatives", {Creative("gift", "rewarded", 1, 5),
                                                          Creative("strip", "banner", 1)}}}};
    HouseAdvertising ads{catalogue};
    std::vector<std::string> events;
};

TEST_F(HouseAdvertisingTest, AnEarlyCloseIsClosedAloneAndAWaitedOutCloseIsRewardedThenClosed) {
    ShowRewarded();
    EXPECT_EQ(Label("AdTitle"), "gift en");
    EXPECT_EQ(Label("AdCountDownLabel"), "5 left");
    // 120 frames are two seconds, so 5 becomes 3 in the label.
    Frames(60 * 2);
    EXPECT_EQ(Label("AdCountDownLabel"), "3 left");
    Click("AdClose");
    // Closed with three seconds left, so there is no "rewarded" in the list.
    EXPECT_EQ(events, std::vector<std::string>{"closed"});
    EXPECT_FALSE(AdOverlay::Get()->fullShown());
    EXPECT_FALSE(ads.Rewarded().IsLoaded()) << "a shown creative is spent";

    // The first advert is spent, so a second one has to be loaded and waited out from the full 5
    // seconds.
    ShowRewarded();
    // 300 frames are the whole length; one more makes sure the label has passed the end of the
    // count-down.
    Frames(60 * 5 + 1);
    EXPECT_EQ(Label("AdCountDownLabel"), "done");
    Click("AdClose");
    // The order matters: the reward has to be reported before the close.
    EXPECT_EQ(events, (std::vector<std::string>{"rewarded", "closed"}));
}

TEST_F(HouseAdvertisingTest, TheBackKeyClosesAFullScreenAdvertAsItsCloseButtonDoes) {
    EXPECT_FALSE(ads.CloseOnBack()) << "nothing on screen";
    ShowRewarded();
    // True means that an advert was there and took the key; with nothing on screen the call gives
    // false, and the key is left to the caller.
    EXPECT_TRUE(ads.CloseOnBack());
    EXPECT_EQ(events, std::vector<std::string>{"closed"}) << "early: nothing paid";
    EXPECT_FALSE(AdOverlay::Get()->fullShown());
}

TEST_F(HouseAdvertisingTest, ATapOnTheCreativeOpensItsLinkAndLeavesTheApp) {
    int left = 0;
    ads.onLeftApp = [&] { ++left; };
    std::unique_ptr<BannerAd> banner = ads.CreateBanner("house.banner", AdPosition::Top);
    int closed = 0;
    banner->onClosed = [&] { ++closed; };
    banner->Load(AdRequest{});
    // The banner appears by itself once loaded; unlike the rewarded video it needs no Show.
    Frames(1);
    ASSERT_TRUE(AdOverlay::Get()->bannerShown());
    EXPECT_EQ(Label("AdBannerTitle"), "strip en");
    Click("AdBanner");
    Frames(1);
    EXPECT_EQ(ActivityLog::TakeOpened(), std::vector<std::string>{"https://example.org/"});
    EXPECT_EQ(left, 1);
    // For a banner, onClosed tells that the player is back from the link, not that the banner is
    // gone; Destroy is what removes it.
    EXPECT_EQ(closed, 1) << "back from the advert's page";
    banner->Destroy();
    EXPECT_FALSE(AdOverlay::Get()->bannerShown());
}

TEST_F(HouseAdvertisingTest, ARewardedLoadWithNothingInTheCatalogueFails) {
    // A valid document with an empty list, and advertising of its own, since the fixture's
    // catalogue does have a rewarded creative.
    HouseAdCatalogue empty{OrderedJson{{"creatives", OrderedJson::array()}}};
    HouseAdvertising none{empty};
    bool failed = false;
    none.Rewarded().onFailedToLoad = [&] { failed = true; };
    none.Rewarded().Load(AdRequest{}, "house.rewarded");
    // Failure is reported like success, on a later frame, so the check has to wait for one.
    Frames(1);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(none.Rewarded().IsLoaded());
}

} // namespace
