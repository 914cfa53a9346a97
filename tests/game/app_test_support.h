// The whole game in-process for the app tests: a headless backend, a fresh
// store in a temporary directory, the shipped tables, stepped clocks, and
// recording stand-ins for the outside services. Start() runs the real
// start-up (App::StartGame) with a developer stage instead of the title.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_common.h"
#include "app/title_screen.h"
#include "app/wordlace.h"
#include "data/data_reset.h"
#include "data/keyed_settings.h"
#include "data/locale_text.h"
#include "data/reward_tables.h"
#include "data/server_static.h"
#include "data/wl_user.h"
#include "game/app_start.h"
#include "platform/activity_log.h"
#include "platform/analytics.h"
#include "platform/culture.h"
#include "platform/desktop_share.h"
#include "platform/frame_clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/input.h"
#include "platform/kv_store.h"
#include "platform/local_clock.h"
#include "platform/main_thread_queue.h"
#include "platform/notifications.h"
#include "platform/online_services.h"
#include "platform/paths.h"
#include "platform/purchases.h"
#include "platform/scene.h"
#include "platform/screen.h"
#include "platform/test_support.h"
#include "platform/tween.h"
#include "puzzle/engine.h"
#include "puzzle/ingame_ui_controller.h"
#include "ui/popup_manager.h"

namespace AppTest {

// Gives the app tests their fakes and their fixture. Each SetUp clears process-wide state, opens a
// new store, creates the backend and hands the addresses of the fixture's own recorders to the
// platform; Start() then launches a stage and steps its first frames. Because those services are
// held as plain pointers, TearDown clears them before the fixture's members are destroyed. SetUp
// leaves the online, purchase and title fakes aside, so a test that wants one installs it itself.
struct RecordingAnalytics : Platform::Analytics {
    std::vector<std::string> events;
    std::vector<std::vector<Platform::AnalyticsParameter>> parameters; // of each event
    // Both lists grow together, so parameters[i] belongs to events[i]. An event without parameters
    // still adds an empty entry, which keeps the indexes aligned.
    void LogEvent(const std::string& name, const std::vector<Platform::AnalyticsParameter>& values = {}) override {
        events.push_back(name);
        parameters.push_back(values);
    }
    void SetCollectionEnabled(bool) override {}
    void SetUserProperty(const std::string&, const std::string&) override {}
    // Compares whole names and only says whether the event came at least once; a test that cares
    // about repeats has to count in events.
    bool Sent(const std::string& name) const { return std::count(events.begin(), events.end(), name) > 0; }
};

// Online services that are there: one signed-in user, a message node, removals recorded.
struct AvailableOnlineServices : Platform::UnavailableOnlineServices {
    std::vector<std::string> removed;
    void CheckAndFixDependencies(StatusCallback done) override {
        // The answer is queued instead of given inside the call, so the caller's code after the
        // call runs first and done comes with a later drain. The lambda holds its own copy of done
        // because the parameter is gone by then.
        Platform::MainThreadQueue::Post([done] { done(Platform::DependencyStatus::Available); });
    }
    std::optional<std::string> CurrentUserId() const override { return "user-1"; }
    void SignInAnonymously(TaskCallback done) override {
        Platform::MainThreadQueue::Post([done] { done(Platform::TaskResult::Done()); });
    }
    void GetValue(const std::string& path, SnapshotCallback done) override {
        // Whatever the path, the node exists and holds an empty JSON object. The path is captured
        // by value, since the caller's string may no longer exist when the queue runs.
        Platform::MainThreadQueue::Post([done, path] { done(Platform::TaskResult::Done(), {path, "{}", {}}); });
    }
    void RemoveValue(const std::string& path, TaskCallback done) override {
        // Recorded at the call itself, so a test can see the removal before the queued completion
        // has run.
        removed.push_back(path);
        Platform::MainThreadQueue::Post([done] { done(Platform::TaskResult::Done()); });
    }
};

// A store that answers initialisation as told (or never), with an owned ads removal.
struct ScriptedPurchases : Platform::PurchaseService {
    // Read once, inside Initialize, so it has to be set before that call. Never leaves the
    // listener without an answer, as a store that does not respond would.
    enum class Answer { Never, Initialized, Failed } answer = Answer::Initialized;
    bool ownsNoAds = false;
    std::vector<Platform::Product> list;
    void Initialize(const std::vector<Platform::ProductDefinition>& products, Platform::PurchaseListener* listener) override {
        for (const auto& d : products) {
            Platform::Product p;
            p.definition = d;
            // Ownership is fixed here: changing ownsNoAds later does not touch receipts already
            // listed. The flag covers each non-consumable product, while other types stay without
            // a receipt.
            p.hasReceipt = ownsNoAds && d.type == Platform::ProductType::NonConsumable;
            list.push_back(p);
        }
        // The listener is called only after the list is filled, so it can read products() from
        // inside its callback. The call comes directly, before Initialize returns, not through the
        // main-thread queue.
        if (answer == Answer::Initialized) listener->OnInitialized();
        if (answer == Answer::Failed) listener->OnInitializeFailed(Platform::InitializationFailureReason::AppNotKnown);
    }
    const std::vector<Platform::Product>& products() const override { return list; }
    void InitiatePurchase(const std::string&) override {}
    bool SupportsRestore() const override { return false; }
    void RestoreTransactions(std::function<void(bool)> done) override { done(false); }
};

struct RecordingTitle : App::TitleScreen {
    // The counters hold totals over the whole test while loading holds the latest state, so a test
    // can tell a loading screen shown twice from one that is still up.
    int shownLoading = 0, hiddenLoading = 0, shownTitle = 0, refreshed = 0;
    bool loading = false;
    void ShowLoading() override {
        ++shownLoading;
        loading = true;
    }
    void HideLoading() override {
        ++hiddenLoading;
        loading = false;
    }
    void ShowTitle() override { ++shownTitle; }
    void Refresh() override { ++refreshed; }
};

// Runs at both ends of a test, so neither leftovers of an earlier test nor this one's reach the
// next. The queue is emptied last and in a loop, because a drained task may post another; a task
// that kept posting itself would never let the loop end.
inline void ResetGameState() {
    Platform::Scene::Clear();
    Platform::Input::Reset();
    Platform::Tween::KillAll();
    App::AppCommon::ResetForTests();
    InGame::Engine::Reset();
    App::Wordlace::SetTitleScreen(nullptr);
    App::Wordlace::SetFirstScreen(nullptr);
    App::Wordlace::SetStartLanguage(std::nullopt);
    App::Wordlace::SetMessageStore(nullptr);
    Statics::ForgetLoadedData();
    // From here the services let go of their pointers, some of which lead into the fixture that is
    // about to be destroyed.
    Platform::Analytics::SetCurrent(nullptr);
    Platform::OnlineServices::SetCurrent(nullptr);
    Platform::PurchaseService::SetCurrent(nullptr);
    Platform::Notifications::SetCurrent(nullptr);
    Platform::ShareSheet::SetCurrent(nullptr);
    Platform::Screen::SetSafeAreaOverride(std::nullopt);
    while (Platform::MainThreadQueue::Pending() > 0) Platform::MainThreadQueue::Drain();
}

class AppFixture : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, but TearDown still runs, so
    // TearDown has to cope with a backend that was never created.
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        ResetGameState();
        Platform::Paths::SetDataDirOverride(dir_.path());
        ASSERT_TRUE(Platform::Prefs::Open(dir_.File("prefs.sqlite")));
        Platform::FrameClock::Reset();
        // A small surface: the tests read the scene, not pixels, and drawing stays cheap.
        backend_ = Platform::HeadlessBackend::Create(90, 160);
        ASSERT_NE(backend_, nullptr);
        Platform::Culture::SetCurrent("en-US");
        // A first start maps the system language: Korean, whatever this machine's.
        Platform::Culture::SetSystemLanguage("ko-KR");
        // A fixed time makes anything that depends on the date come out the same on whatever day
        // the tests run.
        Platform::LocalClock::SetNow(kNow, true);
        Platform::ActivityLog::Enable(true);
        Platform::Analytics::SetCurrent(&analytics_);
        Platform::Notifications::SetCurrent(&notifications_);
        Platform::ShareSheet::SetCurrent(&share_);
    }

    void TearDown() override {
        // Goes first, while backend and store still exist, because clearing the scene and draining
        // the queue may run game code that uses them.
        ResetGameState();
        Platform::ActivityLog::Enable(false);
        backend_.reset();
        Platform::FrameClock::Reset();
        Platform::Prefs::Close();
        Platform::Paths::SetDataDirOverride("");
        Platform::LocalClock::UseSystemTime();
        // The language is static and would otherwise carry over into the next test's start-up.
        App::AppCommon::SetLanguage(App::AppCommon::ELanguage::None);
        Platform::Culture::SetSystemLanguage("");
    }

    // The real start-up, then frames until the tables are in and the stage is up.
    void Start(const std::string& stage = "5x5_1") {
        // A failed assertion leaves only this method, not its caller. Called from a derived SetUp,
        // it still keeps the test body from running.
        ASSERT_TRUE(App::StartGame({stage, "", false}));
        Frames(4);
    }

    // The tests count on 1/60 s of game time per frame: Frames(30) is half a second, however long
    // it really takes.
    void Frames(int n) { backend_->StepFrames(n); }
    // The key goes down for one frame.
    void Key(Platform::KeyCode key) {
        Platform::Input::QueueKey(key, true);
        Frames(1);
        // The release is only queued and arrives with the next frame, so of two Key() calls in a
        // row the second delivers the release and the new press together.
        Platform::Input::QueueKey(key, false);
    }

    // Counts lines, not occurrences: a line that has the text twice counts once. The total runs
    // over everything still in log_.lines.
    size_t LinesContaining(std::string_view text) const {
        return static_cast<size_t>(std::count_if(log_.lines.begin(), log_.lines.end(), [&](const auto& line) {
            return line.message.find(text) != std::string::npos;
        }));
    }

    // Dereferences the singleton unchecked, so it may be used only once Start() has brought the
    // stage up.
    static InGame::UIController& Screen() { return *InGame::UIController::singleton; }
    static App::Wordlace& AppObject() { return *App::Wordlace::instance(); }

    static constexpr Platform::DateTime kNow{2026, 12, 22, 10, 0, 0};

    // Declared first and so destroyed last, after the other members that may still refer to files
    // in it.
    PlatformTest::TempDir dir_;
    PlatformTest::LogRecorder log_;
    RecordingAnalytics analytics_;
    Platform::InertNotifications notifications_;
    Platform::DesktopShareSheet share_;
    std::unique_ptr<Platform::HeadlessBackend> backend_;
};

} // namespace AppTest
