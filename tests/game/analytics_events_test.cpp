// The game's and the framework's analytics operations: event names built
// from the enumerations' member names, their parameters, the gate on the
// online services, and the coming-soon event sent once per installation.
#include <gtest/gtest.h>

#include "app/wordlace.h"
#include "game/app_test_support.h"
#include "platform/kv_store.h"

namespace AppTest {
namespace {

using App::Wordlace;
using Platform::DependencyStatus;
using Funnel = Wordlace::Analytics_UIFunnel;

// One event flattened to text, so that a whole sequence of events and parameters compares with a
// single ==.
struct Sent {
    std::string name;
    std::string parameters; // "name=value,..."
    bool operator==(const Sent&) const = default;
};

// GoogleTest prints a failed comparison through this operator. It finds it by argument-dependent
// lookup, so it has to stay in the namespace of Sent.
std::ostream& operator<<(std::ostream& out, const Sent& s) { return out << s.name << "{" << s.parameters << "}"; }

class AnalyticsEvents : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Opens the gate for each test, because the status is static and an earlier test may have
        // left it closed.
        App::AppCommon::dependencyStatus = DependencyStatus::Available;
    }
    // Hands over what was sent since the last call and empties the recorder. Event i belongs to
    // parameter list i, so the two lists must grow and be cleared together. An event with CASH and
    // 30 gives "virtual_currency_name=CASH,value=30".
    std::vector<Sent> Take() {
        std::vector<Sent> sent;
        for (size_t i = 0; i < analytics_.events.size(); ++i) {
            std::string text;
            for (const auto& p : analytics_.parameters[i]) {
                if (!text.empty()) text += ",";
                text += p.name + "=";
                // The value is a variant, so the visitor formats whichever type it holds; the
                // whole number 30 becomes "30", which is what the table expects.
                std::visit([&text](const auto& v) { text += fmt::format("{}", v); }, p.value);
            }
            sent.push_back({analytics_.events[i], text});
        }
        analytics_.events.clear();
        analytics_.parameters.clear();
        return sent;
    }
};

// The sent list is in sending order, since one operation can send two events and the comparison is
// of the whole sequence.
struct OperationCase {
    const char* what;
    std::function<void()> call;
    std::vector<Sent> sent;
};

TEST_F(AnalyticsEvents, EachOperationSendsItsNamesAndParameters) {
    // Several expectations look odd but are the names as sent. The bonus event carries the stage
    // with its underscores turned into e, s1_5x5_12 becoming s1e5x5e12, while the success event
    // keeps it unchanged. The rate funnel joins its parts without an underscore, the coin amounts
    // 20 and 1000 appear in no parameter, and the call named TutorialBegin sends level_up.
    // Changing any of these would split the collected statistics under two names.
    const OperationCase cases[] = {
        {"stage start", [] { Wordlace::Analytics_StageStart("s1_5x5_3"); }, {{"stage_result_start", "stage=s1_5x5_3"}}},
        {"clear, mission met", [] { Wordlace::Analytics_StageClear("s1_5x5_12", true); },
         {{"stage_result_success", "stage=s1_5x5_12"}, {"bonus_mission_clear", "stage=s1e5x5e12"}}},
        {"clear, mission missed", [] { Wordlace::Analytics_StageClear("s1_7x7_2", false); },
         {{"stage_result_success", "stage=s1_7x7_2"}}},
        {"coins from the extra daily bonus",
         [] { Wordlace::Analytics_CoinGetAcquire(Wordlace::Analytics_Acquire::daily_bonus_extra, 20); },
         {{"coin_get_acquire_daily_bonus_extra", ""}}},
        {"coin pack", [] { Wordlace::Analytics_CoinGetBuy(Wordlace::Analytics_Buy::big, 1000); }, {{"coin_get_buy_big", ""}}},
        {"click", [] { Wordlace::Analytics_UiClick(Wordlace::Analytics_UI_PATH::attend_bonus_extra); },
         {{"ui_click_attend_bonus_extra", ""}}},
        {"no-ads funnel", [] { Wordlace::Analytics_NoAds(Funnel::purchase); }, {{"funnel_noads_purchase", ""}}},
        {"rate funnel, no separator", [] { Wordlace::Analytics_Rate(Funnel::review); }, {{"funnel_ratereview", ""}}},
        {"share", [] { Wordlace::Analytics_Share(); }, {{"share", ""}}},
        {"daily bonus", [] { Wordlace::Analytics_DailyBonus(); }, {{"daily_bonus", ""}}},
        {"extra reward", [] { Wordlace::Analytics_RewardExtra(Funnel::stageclear); }, {{"ex_reward_stageclear", ""}}},
        {"gift timer", [] { Wordlace::Analytics_GiftTimer("3"); }, {{"gift_timer_tier_3", ""}}},
        {"report", [] { Wordlace::Analytics_Report(); }, {{"report_map", ""}}},
        {"hint bought", [] { Wordlace::Analytics_PurchaseItemHint("s1_9x9_4"); }, {{"item_hint_purchase", "stage=s1_9x9_4"}}},
        {"hint used", [] { Wordlace::Analytics_UseItemHint("s1_9x9_4"); }, {{"item_hint_use", "stage=s1_9x9_4"}}},
        {"continue", [] { Wordlace::Analytics_PurchaseStageExtend("s1_5x5_1"); }, {{"stage_extend_purchase", "stage=s1_5x5_1"}}},
        {"past stage", [] { Wordlace::Analytics_StartPastStage("s1_7x7_9"); }, {{"stage_past_start", "stage=s1_7x7_9"}}},
        {"next play-day bought", [] { Wordlace::Analytics_PurchaseNextStageDay(Funnel::main, "s1_5x5_6"); },
         {{"stage_next_purchase_day", "stage=s1_5x5_6"}, {"stage_next_purchase_main", ""}}},
        {"earned", [] { App::AppCommon::Analytics_EarnVirtualCurrency("CASH", 30); },
         {{"earn_virtual_currency", "virtual_currency_name=CASH,value=30"}}},
        {"spent", [] { App::AppCommon::Analytics_SpendVirtualCurrency("HINT", 1); },
         {{"spend_virtual_currency", "item_name=HINT,value=1"}}},
        {"login", [] { App::AppCommon::Analytics_Login(); }, {{"login", "sign_up_method=GUEST"}}},
        {"sign-up", [] { App::AppCommon::Analytics_SignUp("Anonymous"); }, {{"sign_up", "sign_up_method=Anonymous"}}},
        {"level up", [] { App::AppCommon::Analytics_TutorialBegin(7); }, {{"level_up", "level=7"}}},
    };
    for (const OperationCase& c : cases) {
        c.call();
        // Take() also empties the recorder, so the next case starts clean and a surplus event is
        // blamed on the case that sent it.
        EXPECT_EQ(Take(), c.sent) << c.what;
    }
}

TEST_F(AnalyticsEvents, AValueWithoutAMemberNameIsSentAsItsNumber) {
    // No member has the value 42, so the name lookup finds nothing and the number itself ends the
    // event name. A new member with that value would change this expectation.
    Wordlace::Analytics_UiClick(static_cast<Wordlace::Analytics_UI_PATH>(42));
    EXPECT_EQ(Take(), (std::vector<Sent>{{"ui_click_42", ""}}));
}

TEST_F(AnalyticsEvents, WithoutTheOnlineServicesNothingIsSentOrStored) {
    // Closes the gate that SetUp opened. The calls below cover a stage event, a coin event, a
    // currency event and the once-only event.
    App::AppCommon::dependencyStatus = DependencyStatus::UnavailableOther;
    Wordlace::Analytics_StageStart("s1_5x5_1");
    Wordlace::Analytics_CoinGetAcquire(Wordlace::Analytics_Acquire::clear, 10);
    App::AppCommon::Analytics_EarnVirtualCurrency("CASH", 10);
    Wordlace::Analytics_ComingSoon();
    EXPECT_TRUE(Take().empty());
    // The marker must not be written while the gate is closed, or the event would count as sent
    // and be lost for this installation.
    EXPECT_FALSE(Platform::Prefs::HasKey("SEND_COMMINGSOON"));
    // The funnel markers are not gated.
    App::AppCommon::SendEvent("funnel_init_1");
    EXPECT_EQ(Take(), (std::vector<Sent>{{"funnel_init_1", ""}}));
}

// Three calls, one event: the first meets a closed gate and leaves no marker, the second sends and
// stores 1, the third finds the marker and stays silent.
TEST_F(AnalyticsEvents, ComingSoonIsSentOncePerInstallationOnceTheServicesAnswer) {
    App::AppCommon::dependencyStatus = DependencyStatus::UnavailableOther;
    Wordlace::Analytics_ComingSoon();
    App::AppCommon::dependencyStatus = DependencyStatus::Available;
    Wordlace::Analytics_ComingSoon();
    Wordlace::Analytics_ComingSoon();
    EXPECT_EQ(Take(), (std::vector<Sent>{{"stage_comingsoon_season1", ""}}));
    EXPECT_EQ(Platform::Prefs::GetInt("SEND_COMMINGSOON", 0), 1);
}

} // namespace
} // namespace AppTest
