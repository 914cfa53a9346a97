// The top HUD of the shipped in-game scene: the counting effect, showing and
// hiding, the mission banner, notched positions and the coin flight.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <string>

#include "app/app_common.h"
#include "data/extension_method.h"
#include "data/locale_text.h"
#include "data/server_static.h"
#include "data/wl_user.h"
#include "metagame/top_hud.h"
#include "platform/culture.h"
#include "platform/image.h"
#include "platform/json.h"
#include "platform/kv_store.h"
#include "platform/scene_file.h"
#include "platform/test_support.h"
#include "platform/text.h"
#include "scene/scene_test_support.h"
#include "ui/widget_controllers.h"

namespace HudTest {
namespace {

using MetaGame::TopHud;
using Platform::Vector2;

// A file that can't be opened gives an empty string here, not an error; the parse that follows has
// to catch it.
std::string ReadAsset(const std::string& relative) {
    std::ifstream in(std::string(WORDLACE_FIXTURES) + "/../../assets/" + relative);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The HUD's subtree of scenes/ingame, as a scene of its own.
std::string HudScene() {
    auto doc = Platform::ParseJson(ReadAsset("scenes/ingame.json"));
    if (!doc) return {};
    // Stays null if no child of the root is named TopHud. SetUp would then stop at its asserts,
    // before a test body touches the HUD.
    Platform::OrderedJson hud;
    for (const auto& child : (*doc)["root"]["children"]) {
        if (child["name"] == "TopHud") hud = child;
    }
    Platform::OrderedJson scene = Platform::OrderedJson::object();
    scene["scene"] = "top_hud";
    // The prefab table goes along whole, so that a reference from the HUD's subtree to a prefab
    // still resolves in the cut-down scene.
    scene["prefabs"] = (*doc)["prefabs"];
    scene["root"] = hud;
    return Platform::DumpCompact(scene);
}

// Reads a shown count back as a number: "1,234" gives 1234. The text is taken by value because the
// commas are erased from it; std::stoi throws if no digits are left.
int Number(std::string text) {
    std::erase(text, ',');
    return std::stoi(text);
}

class Hud : public SceneTest::SceneFixture {
protected:
    int width() const override { return 90; }
    int height() const override { return 160; }

    // The order matters: preferences, texts and language must be in place, and the controllers
    // registered, before Instantiate builds the nodes that use them. Instantiating the scene is
    // what fills TopHud::singleton.
    void SetUp() override {
        SceneFixture::SetUp();
        ASSERT_TRUE(Platform::Prefs::Open(dir_.File("prefs.sqlite")));
        Statics::ServerStatic::Clear();
        Statics::Locale::key_by_id.clear();
        Statics::ServerStatic::Parse<Statics::Locale>(ReadAsset("text/statics/locale1.json"));
        App::AppCommon::SetLanguage(App::AppCommon::ELanguage::Ko);
        RegisterWidgetControllers();
        TopHud::RegisterController();
        auto file = Platform::SceneFile::Parse(HudScene(), "top_hud");
        ASSERT_NE(file, nullptr);
        ASSERT_NE(file->Instantiate(Root()), nullptr);
        ASSERT_NE(TopHud::singleton, nullptr);
        hud_ = TopHud::singleton;
        Frames(1);
    }
    // The scene goes first, while the tables and preferences its controllers may use are still
    // there. The database is closed before dir_ is destroyed with the fixture.
    void TearDown() override {
        Platform::Scene::Clear();
        Statics::ServerStatic::Clear();
        Statics::Locale::key_by_id.clear();
        App::AppCommon::SetLanguage(App::AppCommon::ELanguage::None);
        Platform::Prefs::Close();
        SceneFixture::TearDown();
    }

    bool BarShown() const { return hud_->m_Obj->activeSelf(); }
    bool BannerShown() const { return hud_->m_MissionG->activeSelf(); }
    std::string Count() const { return hud_->m_Cash->text(); }
    Vector2 FxAt() const { return hud_->m_Fx->node()->anchoredPosition(); }
    Vector2 BannerAt() const { return hud_->m_MissionG->anchoredPosition(); }
    // The safe area leaves out ten of the screen's 160 rows; nullopt takes the override away
    // again.
    static void Notched(bool notched) {
        Platform::Screen::SetSafeAreaOverride(notched ? std::optional<Platform::Rect>(Platform::Rect{0, 0, 90, 150})
                                                      : std::nullopt);
    }

    PlatformTest::TempDir dir_;
    TopHud* hud_ = nullptr;
};

// INT_MAX in prvCash means that no count has been taken yet. The next change while shown is then
// written straight away, as there is no earlier value to count from.
TEST_F(Hud, StartsHiddenAndTheFirstRefreshWhileShownOnlyWritesTheCount) {
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(hud_->prvCash, INT_MAX);
    WLUser::SetCash(40);  // hidden: remembered, not shown
    // The hidden change to 40 was remembered, so the marker is set again by hand. Show writes 40
    // but leaves the marker, which is why the step to 1234 still runs without an effect.
    hud_->prvCash = INT_MAX;
    TopHud::Show(0);
    EXPECT_TRUE(BarShown());
    EXPECT_EQ(Count(), "40");
    WLUser::SetCash(1234);
    EXPECT_EQ(Count(), "1,234");
    EXPECT_FALSE(hud_->m_Fx->enabled()) << "no effect on the first refresh";
    EXPECT_EQ(hud_->prvCash, 1234);
}

TEST_F(Hud, AGainCountsUpWithARisingYellowPlusAndALossDownWithAFallingRedMinus) {
    struct Case {
        int from, to;
        const char* fx;
        Vector2 end;
        Platform::Color colour;
    };
    // The cases form a chain: the second starts at the 1600 the first ends with. Both effects
    // start at y 5 and travel 50, up to 55 or down to -45.
    const Case cases[] = {
        {100, 1600, "+1,500", {0, 55}, TopHud::kYellow},
        {1600, 1350, "-250", {0, -45}, TopHud::kRed},
    };
    TopHud::Show(0);
    // Uses up the first refresh, which has no effect, so that the first case really counts from
    // 100.
    WLUser::SetCash(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fx);
        ASSERT_EQ(WLUser::Cash(), c.from);
        WLUser::SetCash(c.to);
        EXPECT_TRUE(hud_->m_Fx->enabled());
        EXPECT_EQ(hud_->m_Fx->text(), c.fx);
        EXPECT_FLOAT_EQ(FxAt().y, 5);
        EXPECT_EQ(Count(), Platform::Culture::FormatGrouped(c.from));
        // 15 frames are 0.25 s of the half-second effect. A gain should be near y 30 (5 + 50 *
        // 0.5), a loss near -20 (5 - 50 * 0.5).
        Frames(15);  // half way
        EXPECT_NEAR(FxAt().y, 5 + (c.end.y - 5) * 0.5f, 2.5f);
        EXPECT_NEAR(hud_->m_Fx->color().a, 0.75f, 0.05f);
        EXPECT_FLOAT_EQ(hud_->m_Fx->color().r, c.colour.r);
        // The count must be strictly between both ends: still 1600 or already 1350 would mean that
        // it jumps instead of counting.
        const int shown = Number(Count());
        EXPECT_GT(shown, std::min(c.from, c.to));
        EXPECT_LT(shown, std::max(c.from, c.to));
        Frames(20);  // about 0.5 s in all
        EXPECT_FALSE(hud_->m_Fx->enabled());
        EXPECT_EQ(Count(), Platform::Culture::FormatGrouped(c.to));
        EXPECT_NEAR(FxAt().y, c.end.y, 2.5f);
    }
}

// prvCash follows the cash even while the bar is hidden. Otherwise the next change after showing
// would count up from the stale 10.
TEST_F(Hud, AChangeWhileHiddenShowsNothingAndTheNextShowHasTheNewCount) {
    TopHud::Show(0);
    WLUser::SetCash(10);
    TopHud::Hide();
    WLUser::SetCash(500);
    EXPECT_FALSE(hud_->m_Fx->enabled());
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(hud_->prvCash, 500);
    TopHud::Show(0);
    EXPECT_EQ(Count(), "500");
    EXPECT_FALSE(hud_->m_Fx->enabled());
}

// The argument is in seconds, with 0 for no timed hide. At 60 frames a second the bar is still
// there after frame 59 and gone after frame 60.
TEST_F(Hud, ShowForASecondHidesAgainUnlessShownForGoodMeanwhile) {
    TopHud::Show(1);
    Frames(59);
    EXPECT_TRUE(BarShown());
    Frames(1);
    EXPECT_FALSE(BarShown());

    TopHud::Show(1);
    Frames(30);
    TopHud::Show(0);
    // 150 frames after the timed Show, well past the 60 at which its hide was due.
    Frames(120);
    EXPECT_TRUE(BarShown()) << "the pending hide was cancelled";
}

// The 10 is the first refresh and is written at once; only the step to 30 starts a count. Hide has
// to wait for it, and 40 frames outlast its half second.
TEST_F(Hud, HidingDuringACountKeepsTheBarUntilTheCountEnds) {
    TopHud::Show(0);
    WLUser::SetCash(10);
    WLUser::SetCash(30);
    TopHud::Hide();
    EXPECT_TRUE(BarShown());
    Frames(40);
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(Count(), "30");
}

// The notch lowers both parts by 30: the bar from -30 to -60, the banner from 30 to 0. A completed
// mission's banner appears at once, without the delay of a running one, and hiding it sets y back
// to 0 on either screen.
TEST_F(Hud, BarAndCompletedBannerSitLowerOnANotchedScreen) {
    for (const bool notched : {false, true}) {
        SCOPED_TRACE(notched);
        Notched(notched);
        TopHud::Show(0);
        EXPECT_FLOAT_EQ(hud_->m_Obj->anchoredPosition().x, 14);
        EXPECT_FLOAT_EQ(hud_->m_Obj->anchoredPosition().y, notched ? -60 : -30);
        TopHud::ShowMissionFx(35, 210, true);
        EXPECT_TRUE(BannerShown());
        EXPECT_FLOAT_EQ(BannerAt().y, notched ? 0 : 30);
        EXPECT_TRUE(hud_->m_MissionMark->enabled());
        EXPECT_EQ(hud_->m_MissionTitle->color(), TopHud::kYellow);
        EXPECT_EQ(hud_->m_MissionReward->text(), "x35");
        TopHud::HideMissionFx();
        EXPECT_FALSE(BannerShown());
        EXPECT_FLOAT_EQ(BannerAt().y, 0);
    }
}

// Timeline in frames: 30 of delay, 18 to slide in, 90 held, 18 to slide out. The checks fall a
// little before or after each change, at frames 29, 30, 49, 134, 144 and 159, so a frame of
// rounding does no harm.
TEST_F(Hud, ARunningMissionSlidesInHoldsAndSlidesOut) {
    TopHud::ShowMissionFx(50, 90, false);
    EXPECT_EQ(hud_->m_MissionDesc->text(), "01:30 안에 클리어하기");
    EXPECT_EQ(hud_->m_MissionTitle->text(), VornUtil::ExtensionMethod::Locale("MISSION_TITLE"));
    EXPECT_EQ(hud_->m_MissionReward->text(), "x50");
    EXPECT_FALSE(hud_->m_MissionMark->enabled());
    EXPECT_EQ(hud_->m_MissionDesc->color(), TopHud::kWhite);
    Frames(29);
    EXPECT_FALSE(BannerShown()) << "half a second of real time first";
    Frames(1);
    EXPECT_TRUE(BannerShown());
    // From the left, at the height it rests at: it never crosses the buttons above.
    EXPECT_NEAR(BannerAt().x, -720, 40);
    EXPECT_FLOAT_EQ(BannerAt().y, 24);
    Frames(19);  // the 0.3 s slide
    EXPECT_EQ(BannerAt(), (Vector2{0, 24}));
    Frames(85);  // held for 1.5 s
    EXPECT_EQ(BannerAt(), (Vector2{0, 24}));
    Frames(10);
    EXPECT_LT(BannerAt().x, 0);
    Frames(15);
    EXPECT_FALSE(BannerShown());
    EXPECT_EQ(BannerAt(), (Vector2{-720, 24}));
}

// The coins are a fixed pool. The second pass asks for three more than there are: the surplus
// start points are left out, and coins that have already flown must start again from the board.
TEST_F(Hud, CoinsFlyFromTheBoardToTheCountAndVanish) {
    const size_t coins = hud_->m_ConGetFxObjs.size();
    ASSERT_GE(coins, 10u);
    auto image = [&](size_t i) { return hud_->m_ConGetFxObjs[i]->GetComponent<Platform::Image>(); };
    const Vector2 end = hud_->mFxEndPivot->position();
    for (const size_t count : {size_t{3}, coins + 3}) {
        SCOPED_TRACE(count);
        std::vector<Vector2> from;
        for (size_t i = 0; i < count; ++i) from.push_back({100.0f + 40 * static_cast<float>(i), 400});
        TopHud::ShowCoinGetFx(from);
        const size_t used = std::min(count, coins);
        for (size_t i = 0; i < coins; ++i) EXPECT_EQ(image(i)->enabled(), i < used) << i;
        EXPECT_NEAR(hud_->m_ConGetFxObjs[0]->position().x, 100, 0.01);
        // 15 frames are about half the flight. The bound of 0.3 leaves some room above the quarter
        // expected there.
        Frames(15);
        // A slow start: a quarter of the way or less after half the time.
        EXPECT_LT(hud_->m_ConGetFxObjs[0]->position().y, 400 + (end.y - 400) * 0.3f);
        Frames(16);
        for (size_t i = 0; i < used; ++i) {
            EXPECT_NEAR(hud_->m_ConGetFxObjs[i]->position().y, end.y, 0.5) << i;
            EXPECT_FALSE(image(i)->enabled()) << i;
        }
    }
}

} // namespace
} // namespace HudTest
