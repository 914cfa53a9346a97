// The staged start-up: language, the funnel of Co_InitProcess beside
// Co_InitializeCloud, and how the purchase and online-service answers (or
// their absence) move it on.
#include "game/app_test_support.h"

#include "app/iap_manager.h"
#include "messages/server_data.h"
#include "metagame/top_hud.h"
#include "platform/image.h"

namespace AppTest {
namespace {

using App::AppCommon;

// The two funnels are kept in separate lists because their routines run side by side: the order
// within each is fixed, the order between them is not.
const std::vector<std::string> kMainFunnel = {"funnel_init_1", "funnel_init_2", "funnel_init_3",
                                              "funnel_init_4", "funnel_init_5", "funnel_init_6"};
const std::vector<std::string> kCloudFunnel = {"funnel_init_1-1", "funnel_init_1-2", "funnel_init_1-3",
                                               "funnel_init_1-4"};

// Filters the recorded events down to one funnel, keeping order and repeats. Comparing the result
// with the full list therefore proves that each step was sent once and in sequence.
std::vector<std::string> Only(const std::vector<std::string>& events, const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& e : events) {
        if (std::find(names.begin(), names.end(), e) != names.end()) out.push_back(e);
    }
    return out;
}

// Adds nothing to the fixture and does not call Start(), because each test must first put its own
// services, language or title in place.
class Startup : public AppFixture {};

TEST_F(Startup, WithTheServicesUnavailableTheMainFunnelCompletesAndTheCloudStaysAtItsFirstWait) {
    Start();
    // Two seconds, enough for the main funnel to finish while the cloud routine is still waiting
    // and has sent none of its steps.
    Frames(120);
    EXPECT_EQ(Only(analytics_.events, kMainFunnel), kMainFunnel);
    EXPECT_TRUE(Only(analytics_.events, kCloudFunnel).empty());
    EXPECT_FALSE(AppCommon::IsCloudAvailable());
    // A refusal is an answer too: start-up notes it and goes on, unlike a store that stays silent.
    EXPECT_EQ(LinesContaining("OnInitializeFailed InitializationFailureReason:PurchasingUnavailable"), 1u);
    EXPECT_FALSE(App::IapManager::IsInitialized());
    // No title yet: the start-up ends on the developer's stage.
    EXPECT_TRUE(InGame::UIController::IsIngamePlaying());
    EXPECT_NE(InGame::Engine::GetCurrentBlock(), nullptr);
    // The reminders were planned from the 5x5 stage after the next one.
    EXPECT_EQ(notifications_.pending().size(), 9u);
    EXPECT_EQ(Platform::Prefs::GetInt("AppCommon.Language", 0), static_cast<int>(AppCommon::ELanguage::Ko));
}

TEST_F(Startup, TheStoredLanguageHoldsElseTheSystemsIsMappedAndStoredOnTheFirstStart) {
    using L = AppCommon::ELanguage;
    // The last two columns differ where a start option is given: es is shown, yet Fr stays stored.
    // On a first start the system's language is matched without its region, de-AT giving De, the
    // script picks the Chinese variant, and pt-BR, which has no match, falls back to English.
    const struct {
        const char* system;
        L stored;  // None: a first start
        const char* option;
        L shown, keptStored;
    } cases[] = {
        {"pt-BR", L::None, "", L::En, L::En},
        {"de-AT", L::None, "", L::De, L::De},
        {"zh-Hant-TW", L::None, "", L::Zh_Trad, L::Zh_Trad},
        {"ja-JP", L::Fr, "", L::Fr, L::Fr},
        {"ko-KR", L::Th, "", L::Th, L::Th},
        // The start option is for this run: the stored choice stays.
        {"ja-JP", L::Fr, "es", L::Es, L::Fr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " " + c.option);
        // Each case is a start of its own, so the application of the previous one is cleared away
        // first.
        ResetGameState();
        // The stored preference and the running language are both set, so that neither keeps a
        // value from the case before.
        Platform::Prefs::SetInt("AppCommon.Language", static_cast<int>(c.stored));
        AppCommon::SetLanguage(c.stored);
        Platform::Culture::SetSystemLanguage(c.system);
        ASSERT_TRUE(App::StartGame({"5x5_1", c.option, false}));
        Frames(4);
        EXPECT_EQ(AppCommon::Language(), c.shown);
        EXPECT_EQ(Platform::Prefs::GetInt("AppCommon.Language", 0), static_cast<int>(c.keptStored));
    }
}

TEST_F(Startup, APurchaseServiceThatNeverAnswersHoldsTheStepsAfterIt) {
    ScriptedPurchases store;
    // Neither success nor failure is reported, so the main routine waits after its third step.
    // Planning the reminders comes later in the sequence, which is why none are pending.
    store.answer = ScriptedPurchases::Answer::Never;
    Platform::PurchaseService::SetCurrent(&store);
    Start();
    // Ten seconds without an answer, to show that the wait does not give up within that time.
    Frames(600);
    EXPECT_EQ(Only(analytics_.events, kMainFunnel),
              (std::vector<std::string>{"funnel_init_1", "funnel_init_2", "funnel_init_3"}));
    EXPECT_TRUE(notifications_.pending().empty());
    // The stage is playable meanwhile.
    EXPECT_TRUE(InGame::UIController::IsIngamePlaying());
}

// The flag for removed adverts before and after a start, given what the store answers and whether
// it holds a receipt.
struct OwnershipCase {
    const char* name;
    ScriptedPurchases::Answer answer;
    bool owns;
    bool storedBefore;
    bool storedAfter;
};

TEST_F(Startup, TheStoreDecidesTheAdsRemovalOnlyAfterASuccessfulInitialisation) {
    // After a successful initialisation the receipt wins in both directions, setting the flag or
    // clearing it. A failed one says nothing about ownership, so a paying player keeps the flag.
    const OwnershipCase cases[] = {
        {"owned: taken over", ScriptedPurchases::Answer::Initialized, true, false, true},
        {"stored without a receipt: cleared", ScriptedPurchases::Answer::Initialized, false, true, false},
        {"failed initialisation: left as it was", ScriptedPurchases::Answer::Failed, false, true, true},
    };
    for (const OwnershipCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetGameState();
        analytics_.events.clear();
        // The recorders are put in place again after the reset and before Start(), so that the
        // funnel of this case is caught from its first event.
        Platform::Analytics::SetCurrent(&analytics_);
        Platform::Notifications::SetCurrent(&notifications_);
        ScriptedPurchases store;
        store.answer = c.answer;
        store.ownsNoAds = c.owns;
        Platform::PurchaseService::SetCurrent(&store);
        // Set before Start(), as this is the value that the store's answer confirms, replaces or
        // leaves alone.
        AppCommon::SetIsNoADS(c.storedBefore);
        Start();
        Frames(10);
        EXPECT_EQ(AppCommon::IsNoADS(), c.storedAfter);
        // Holds for the failed case too, so a store that fails does not hold up the rest of
        // start-up.
        EXPECT_EQ(Only(analytics_.events, kMainFunnel), kMainFunnel);
    }
}

TEST_F(Startup, WithTheServicesAvailableTheCloudStepsRunSignInFetchAndExpiredDeletions) {
    // Two messages of the inbox have expired, one has not.
    struct Inbox : AvailableOnlineServices {
        void GetValue(const std::string& path, SnapshotCallback done) override {
            Platform::DataSnapshot shot{path, "{}", {}};
            // Against the clock set below, m1 ran out on 15 December minus a week, that is the
            // 8th. m2 ends on the 22nd at 11:30, the very moment of the test, and already counts
            // as expired. m3 lasts until the 27th and is the one that stays.
            shot.children = {{"m1", R"({"type":1,"tm":"2026-12-01 10:00:00","expire_day":7})", {}},
                             {"m2", R"({"type":1,"tm":"2026-12-15 11:30:00","expire_day":7})", {}},
                             {"m3", R"({"type":1,"tm":"2026-12-20 10:00:00","expire_day":7})", {}}};
            Platform::MainThreadQueue::Post([done, shot] { done(Platform::TaskResult::Done(), shot); });
        }
    } services;
    Platform::OnlineServices::SetCurrent(&services);
    RecordingTitle title;
    App::Wordlace::SetTitleScreen(&title);
    // Set before Start(), because both the expiry check and the stored time of the last message
    // read this clock.
    Platform::LocalClock::SetNow({2026, 12, 22, 11, 30, 0}, true);
    Start();
    Frames(30);
    EXPECT_EQ(Only(analytics_.events, kCloudFunnel), kCloudFunnel);
    EXPECT_EQ(Only(analytics_.events, kMainFunnel), kMainFunnel);
    EXPECT_TRUE(AppCommon::IsCloudAvailable());
    // Stops the test here if the store was never created, since the lines below look inside it.
    ASSERT_NE(Server::Data::ServerData::singleton, nullptr);
    ASSERT_EQ(Server::Data::ServerData::singleton->messageList.size(), 1u);
    EXPECT_EQ(Server::Data::ServerData::singleton->messageList[0].id, "m3");
    // The expired messages are removed on the service as well as from the local list, in inbox
    // order; otherwise the next fetch would bring them back.
    EXPECT_EQ(services.removed, (std::vector<std::string>{"messages/user-1/m1", "messages/user-1/m2"}));
    EXPECT_EQ(WLUser::LastMessageTime(), (Platform::DateTime{2026, 12, 22, 11, 30, 0}));
    EXPECT_EQ(title.refreshed, 1);
    EXPECT_EQ(title.shownTitle, 1);
    // The overlay went up in Init and down when the tables were in.
    EXPECT_EQ(title.shownLoading, 1);
    EXPECT_EQ(title.hiddenLoading, 1);
}

TEST_F(Startup, TheRealScreensBindWithoutAMissingField) {
    Start();
    // A field that finds no node in its scene is reported as a logged error, not as a crash. Each
    // one is added as a failure of its own, so a single run lists all the missing fields.
    size_t sceneErrors = 0;
    for (const auto& line : log_.lines) {
        if (line.type == Platform::LogType::Error && line.message.find("Scene '") != std::string::npos) {
            ADD_FAILURE() << line.message;
            ++sceneErrors;
        }
    }
    EXPECT_EQ(sceneErrors, 0u);
    // Must hold before the screen's lists are read, as there is no screen to look at otherwise.
    ASSERT_NE(InGame::UIController::singleton, nullptr);
    EXPECT_EQ(Screen().m_AnswerButtons.size(), 14u);
    EXPECT_EQ(Screen().m_AnswerText.size(), 14u);
    EXPECT_EQ(Screen().m_Tabs.size(), 5u);
    EXPECT_EQ(Screen().m_TabLabels.size(), 5u);
    for (Base* board : {Screen().m_5x5, Screen().m_7x7, Screen().m_9x9, Screen().m_10x10}) EXPECT_NE(board, nullptr);
    // Fourteen buttons, one decoded picture: a picture is read once while it is shown.
    ASSERT_NE(Screen().m_AnswerButtonsOff[0]->sprite(), nullptr);
    // Compares the pointers of the first and the last of the fourteen buttons: equal pointers mean
    // one shared picture, where equal contents could still be two copies.
    EXPECT_EQ(Screen().m_AnswerButtonsOff[0]->sprite(), Screen().m_AnswerButtonsOff[13]->sprite());
    ASSERT_NE(MetaGame::TopHud::singleton, nullptr);
    EXPECT_GE(MetaGame::TopHud::singleton->m_ConGetFxObjs.size(), 10u) << "as many coins as the longest word";
}

TEST_F(Startup, AStageNameThatIsNotAStageStopsTheStart) {
    // Each name breaks one rule: unequal sides, a size without a board, numbers below and above
    // the range, no number, no size, and a letter after the number, which must not be read as
    // plain 1.
    for (const char* bad : {"5x7_1", "6x6_1", "5x5_0", "5x5_251", "5x5", "x_1", "5x5_1a"}) {
        EXPECT_FALSE(App::StartGame({bad, "", false})) << bad;
    }
    // The name is checked before the application object is made, so a refused start leaves nothing
    // behind to take down.
    EXPECT_EQ(App::Wordlace::instance(), nullptr);
}

} // namespace
} // namespace AppTest
