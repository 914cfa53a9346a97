// The popup framework on the shipped popups scene: the stack rules, the show
// and hide animation timing, the modal blocker, one-shot events and sounds.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/canvas_group.h"
#include "platform/demo_scene.h"
#include "platform/input.h"
#include "ui/popup_alert.h"
#include "ui/popup_confirm.h"
#include "ui/popup_manager.h"
#include "ui/sound_test_support.h"

namespace SoundTest {
namespace {

using Platform::Node;
using Strings = std::vector<std::string>;

// A kind no scene holds.
class PopupNowhere : public PopupAlert {
public:
    // This is the name the manager's templates use for the kind: the unknown-kind test expects
    // exactly this text in the error that ShowPopup logs.
    static constexpr std::string_view kClassName = "PopupNowhere";
};

// Looks the popup up on every call instead of keeping a pointer. A lookup neither shows nor stacks
// anything, so assertions can use it freely. Without a manager it returns null.
PopupAlert* Alert() { return PopupManager::GetPopup<PopupAlert>(); }
PopupConfirm* Confirm() { return PopupManager::GetPopup<PopupConfirm>(); }

// Puts the popups scene over a full-size button with sound running, so that one test can check
// stack, animation, pointer blocking and played effects together.
class PopupFixture : public SoundFixture {
protected:
    // The order matters. The base set-up comes first because Root() and audio_ are used below it.
    // Init comes before AssignClipID, because clip checks before Init load nothing.
    void SetUp() override {
        SoundFixture::SetUp();
        RegisterPopupControllers();
        App::SoundManager::Init();
        WLSoundManager::AssignClipID();
        // Something under the popups that a blocked pointer must not reach.
        beneath_ = Place(Root(), "Beneath", {0, 0, 720, 1280});
        Paint(*beneath_, Platform::Color::White());
        beneath_->AddComponent<Platform::Button>()->onClick.AddListener([this] { ++beneathClicks_; });
        manager_ = Platform::ShowSceneFile("popups");
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use manager_ and the singleton without checking them again.
        ASSERT_NE(manager_, nullptr);
        ASSERT_NE(PopupManager::singleton, nullptr);
        Frames(1);
        // Drops whatever was played during set-up, so a test that reads Effects() sees just the
        // sounds it caused itself.
        audio_->ClearPlayed();
    }

    // A popup stays active while its hide animation runs, so this turns false only once the hide
    // is over, not when HidePopup is called.
    static bool Visible(Popup* popup) { return popup->node()->activeSelf(); }
    // Returns a copy, ordered from bottom to top: {"PopupAlert", "PopupConfirm"} means that the
    // confirm is the current popup.
    static Strings Stack() { return PopupManager::singleton->_popupStack; }

    // Queues press and release for the same pointer at the same place, then steps one frame to
    // deliver both. Every tap therefore also moves the animations on by one frame.
    void Tap(Platform::Vector2 at) {
        Platform::Input::QueuePointer(Platform::PointerPhase::Down, 0, at);
        Platform::Input::QueuePointer(Platform::PointerPhase::Up, 0, at);
        Frames(1);
    }
    // Aims at the middle of the node's rectangle as it is at this moment. The node must not be
    // null.
    void TapNode(Node* node) { Tap(node->WorldRect().center()); }

    Node* manager_ = nullptr;
    Node* beneath_ = nullptr;
    int beneathClicks_ = 0;
};

// --- the stack, as a table of steps ---

struct Step {
    // Only Wait reads seconds; the other kinds leave it at 0.
    enum Kind { ShowAlert, ShowConfirm, Hide, CloseAlert, Wait } kind;
    double seconds = 0;
};

// One row of the table: the steps to run and the state expected once the last hide animation has
// ended. The stack is listed from bottom to top.
struct StackCase {
    const char* name;
    std::vector<Step> steps;
    Strings stack;
    bool alertVisible, confirmVisible;
    // Counts calls of the alert's event_close, which OnClose fires. The rows that close with
    // HidePopup expect 0.
    int alertCloseEvents;
};

class PopupStack : public PopupFixture, public ::testing::WithParamInterface<StackCase> {};

TEST_P(PopupStack, FollowsTheRules) {
    const StackCase& c = GetParam();
    int closeEvents = 0;
    for (const Step& step : c.steps) {
        switch (step.kind) {
            case Step::ShowAlert:
                ASSERT_NE(PopupManager::ShowPopup<PopupAlert>(), nullptr);
                // The event is cleared when it fires, so each show sets it anew. Setting it
                // replaces an earlier callback, so showing the alert twice does not make one close
                // count twice.
                Alert()->event_close = [&] { ++closeEvents; };
                break;
            case Step::ShowConfirm: ASSERT_NE(PopupManager::ShowPopup<PopupConfirm>(), nullptr); break;
            case Step::Hide: PopupManager::HidePopup(); break;
            // Calls the handler directly, because in close_from_below the confirm and the blocker
            // lie over the alert and a tap is not meant to reach it.
            case Step::CloseAlert: Alert()->OnClose(); break;
            case Step::Wait: Seconds(step.seconds); break;
        }
    }
    Seconds(0.5);  // every hide animation is over
    EXPECT_EQ(Stack(), c.stack);
    EXPECT_EQ(PopupManager::GetPopupCount(), static_cast<int>(c.stack.size()));
    // Visibility is checked apart from the stack because the two can differ: after
    // again_above_another the stack still names PopupAlert while its only node is hidden.
    EXPECT_EQ(Visible(Alert()), c.alertVisible);
    EXPECT_EQ(Visible(Confirm()), c.confirmVisible);
    EXPECT_EQ(closeEvents, c.alertCloseEvents);
    // The blocker must stay as long as either popup is visible. In close_top the confirm goes but
    // the alert remains, so the blocker remains too.
    EXPECT_EQ(PopupManager::singleton->m_Blocker->activeSelf(), c.alertVisible || c.confirmVisible);
}

const Step kAlert{Step::ShowAlert}, kConfirm{Step::ShowConfirm}, kHide{Step::Hide}, kCloseAlert{Step::CloseAlert};
Step Wait(double s) { return {Step::Wait, s}; }

// The two reopen rows lie on either side of the 0.3 s hide clip. After 0.1 s the alert is still
// closing and after 0.4 s it is hidden already; both must end visible, so a hide begun earlier
// must not catch the reopened popup. In same_kind_twice the second show adds no entry, which is
// why a single hide empties the stack.
INSTANTIATE_TEST_SUITE_P(
    Popups, PopupStack,
    ::testing::Values(
        StackCase{"one", {kAlert}, {"PopupAlert"}, true, false, 0},
        StackCase{"same_kind_twice", {kAlert, kAlert}, {"PopupAlert"}, true, false, 0},
        StackCase{"same_kind_twice_closed_once", {kAlert, kAlert, kHide}, {}, false, false, 0},
        StackCase{"two_kinds", {kAlert, kConfirm}, {"PopupAlert", "PopupConfirm"}, true, true, 0},
        StackCase{"close_top", {kAlert, kConfirm, kHide}, {"PopupAlert"}, true, false, 0},
        // The alert's close closes the confirm on top, and still fires the alert's event.
        StackCase{"close_from_below", {kAlert, kConfirm, kCloseAlert}, {"PopupAlert"}, true, false, 1},
        StackCase{"reopen_within_hide_time", {kAlert, kHide, Wait(0.1), kAlert}, {"PopupAlert"}, true, false, 0},
        StackCase{"reopen_after_hide_time", {kAlert, kHide, Wait(0.4), kAlert}, {"PopupAlert"}, true, false, 0},
        // A, B, A: closing the top A hides the one alert although a name A stays below.
        StackCase{"again_above_another", {kAlert, kConfirm, kAlert, kHide}, {"PopupAlert", "PopupConfirm"}, false, true,
                  0},
        StackCase{"hide_with_empty_stack", {kHide, kHide}, {}, false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Siblings with a higher index lie further to the front. The blocker has to sit exactly one place
// behind the newest popup: any higher would cover that popup, any lower could leave an older one
// open to taps.
TEST_F(PopupFixture, ShowingAKindBringsItToTheFrontWithTheBlockerRightBehind) {
    PopupManager::ShowPopup<PopupAlert>();
    PopupManager::ShowPopup<PopupConfirm>();
    const auto index = [](const Node* n) { return n->GetSiblingIndex(); };
    Node* blocker = PopupManager::singleton->m_Blocker;
    EXPECT_GT(index(Confirm()->node()), index(Alert()->node()));
    EXPECT_EQ(index(blocker), index(Confirm()->node()) - 1);
    // The alert is shown again without being closed, so its existing node has to move. The order
    // becomes confirm, blocker, alert, and the confirm is now blocked.
    PopupManager::ShowPopup<PopupAlert>();
    EXPECT_GT(index(Alert()->node()), index(Confirm()->node()));
    EXPECT_EQ(index(blocker), index(Alert()->node()) - 1);
}

TEST_F(PopupFixture, HideAndShowAnimationsAndTheHideTime) {
    PopupAlert* alert = PopupManager::ShowPopup<PopupAlert>();
    ASSERT_NE(alert->m_Animator, nullptr);
    EXPECT_EQ(alert->m_Animator->currentState(), "PopupShow");
    // The frame counts further down rest on this length. If a clip is made longer or shorter, they
    // have to change with it.
    for (const auto& clip : alert->m_Animator->states()) EXPECT_FLOAT_EQ(clip.duration(), 0.3f) << clip.name;
    Seconds(0.5);
    EXPECT_FLOAT_EQ(alert->node()->localScale().x, 1);

    PopupManager::HidePopup();
    EXPECT_EQ(alert->m_Animator->currentState(), "PopupHide");
    // At 60 frames a second the 0.3 s clip ends on frame 18. The test looks at frames 17 and 19
    // and leaves out the boundary itself, where rounding could decide either way.
    Frames(17);  // 0.283 s
    EXPECT_TRUE(Visible(alert));
    Frames(2);  // 0.317 s
    EXPECT_FALSE(Visible(alert));
}

TEST_F(PopupFixture, APopupWithoutAnimatorHidesAtOnce) {
    PopupAlert* alert = PopupManager::ShowPopup<PopupAlert>();
    // With no animator there is no clip to wait for, so HidePopup has to switch off both the popup
    // and the blocker within the call. No frame is stepped before the checks.
    alert->m_Animator = nullptr;
    PopupManager::HidePopup();
    EXPECT_FALSE(Visible(alert));
    EXPECT_FALSE(PopupManager::singleton->m_Blocker->activeSelf());
}

TEST_F(PopupFixture, ReshowingWhileClosingRestartsTheShowAnimation) {
    PopupAlert* alert = PopupManager::ShowPopup<PopupAlert>();
    Seconds(0.5);
    PopupManager::HidePopup();
    // 0.2 s falls inside the 0.3 s hide clip, so the alert is caught half closed, still active and
    // partly faded.
    Seconds(0.2);
    EXPECT_TRUE(alert->closing());
    PopupManager::ShowPopup<PopupAlert>();
    EXPECT_FALSE(alert->closing());
    EXPECT_EQ(alert->m_Animator->currentState(), "PopupShow");
    // Waits well past the moment when the first hide would have ended. An alert still visible here
    // shows that the pending hide was dropped, and the alpha of 1 shows that the fade left nothing
    // behind.
    Seconds(1);
    EXPECT_TRUE(Visible(alert));
    EXPECT_FLOAT_EQ(alert->node()->GetComponent<Platform::CanvasGroup>()->alpha(), 1);
}

// --- the modal blocker ---

TEST_F(PopupFixture, NothingUnderAPopupCanBePressedUntilItIsHidden) {
    // Without this first tap, a probe that never received clicks would make the blocked taps below
    // pass for the wrong reason.
    Tap({40, 40});
    ASSERT_EQ(beneathClicks_, 1) << "the probe beneath works";
    PopupManager::ShowPopup<PopupAlert>();
    Seconds(0.5);
    Tap({40, 40});
    EXPECT_EQ(beneathClicks_, 1);
    PopupManager::HidePopup();
    // The alert has left the stack by now, but the blocker has to hold until the animation ends,
    // so the count stays at 1.
    Tap({40, 40});  // while the hide animation runs
    EXPECT_EQ(beneathClicks_, 1);
    Seconds(0.5);
    Tap({40, 40});
    EXPECT_EQ(beneathClicks_, 2);
}

TEST_F(PopupFixture, AClosingPopupTakesNoSecondTap) {
    // The confirm goes underneath so that a second close would show: if the fading alert still
    // took taps, the next tap would pop the confirm and leave the stack empty.
    PopupManager::ShowPopup<PopupConfirm>();
    PopupAlert* alert = PopupManager::ShowPopup<PopupAlert>();
    Seconds(0.5);
    Node* ok = alert->node()->Find("OnOk");
    ASSERT_NE(ok, nullptr);
    TapNode(ok);
    EXPECT_EQ(Stack(), Strings{"PopupConfirm"});
    TapNode(ok);  // the alert is fading out: the confirm beneath must stay
    EXPECT_EQ(Stack(), Strings{"PopupConfirm"});
}

TEST_F(PopupFixture, ButtonsCallTheirHandlers) {
    // One row per button. The functions run inside the loop, when the popups exist; arm connects
    // the popup's event to the counter it is given.
    struct Row {
        const char* button;
        std::function<Popup*()> show;
        std::function<void(int&)> arm;
        Strings stackAfter;
    };
    const std::vector<Row> rows{
        {"OnOk", [] { return PopupManager::ShowPopup<PopupAlert>(); },
         [](int& n) { Alert()->event_ok = [&n] { ++n; }; }, {}},
        {"OnClose", [] { return PopupManager::ShowPopup<PopupAlert>(); },
         [](int& n) { Alert()->event_close = [&n] { ++n; }; }, {}},
        // Left and right leave closing to their event.
        {"OnLeft", [] { return PopupManager::ShowPopup<PopupConfirm>(); },
         [](int& n) { Confirm()->event_left = [&n] { ++n; }; }, {"PopupConfirm"}},
        {"OnRight", [] { return PopupManager::ShowPopup<PopupConfirm>(); },
         [](int& n) { Confirm()->event_right = [&n] { ++n; }; }, {"PopupConfirm"}},
        {"OnClose", [] { return PopupManager::ShowPopup<PopupConfirm>(); },
         [](int& n) { Confirm()->event_close = [&n] { ++n; }; }, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        Popup* popup = row.show();
        // The armed event holds a reference to this counter, which lives for one pass of the loop.
        // The tap fires the event once, and firing clears it.
        int fired = 0;
        row.arm(fired);
        Seconds(0.5);
        TapNode(popup->node()->Find(row.button));
        EXPECT_EQ(fired, 1);
        EXPECT_EQ(Stack(), row.stackAfter);
        while (PopupManager::GetPopupCount() > 0) PopupManager::HidePopup();
        // Lets the hide animation finish, so that the next row does not begin with a popup that is
        // still closing.
        Seconds(0.5);
    }
}

// --- one-shot events ---

struct EventCase {
    const char* name;
    // A function instead of a reference, because the table is built before any scene is loaded. It
    // is called in the test body, once the popup exists.
    std::function<Popup::EVENT_BTN&()> event;
    std::function<void()> handler;
};

class OneShotEvent : public PopupFixture, public ::testing::WithParamInterface<EventCase> {};

TEST_P(OneShotEvent, FiresOnceAndIsClearedEvenWhenTheCallbackSetsItAgain) {
    PopupManager::ShowPopup<PopupAlert>();
    // Both popups are open so that one body serves every row. In alert_close the handler runs
    // twice: the first call takes the confirm off the stack, the second the alert.
    PopupManager::ShowPopup<PopupConfirm>();
    int first = 0, second = 0;
    Popup::EVENT_BTN& event = GetParam().event();
    event = [&] {
        ++first;
        event = [&] { ++second; };  // set anew while being fired
    };
    GetParam().handler();
    EXPECT_EQ(first, 1);
    // The callback set inside the first one is lost, because clearing comes after the call. Code
    // that wants to hear the next press must set the event after the handler has returned.
    EXPECT_FALSE(event) << "cleared right after the call";
    GetParam().handler();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

// The lambdas spell out their return type because a plain lambda would return a copy of the event,
// and the test has to change the popup's own field.
INSTANTIATE_TEST_SUITE_P(
    Popups, OneShotEvent,
    ::testing::Values(EventCase{"alert_close", []() -> Popup::EVENT_BTN& { return Alert()->event_close; },
                                [] { Alert()->OnClose(); }},
                      EventCase{"alert_ok", []() -> Popup::EVENT_BTN& { return Alert()->event_ok; }, [] { Alert()->OnOk(); }},
                      EventCase{"confirm_close", []() -> Popup::EVENT_BTN& { return Confirm()->event_close; },
                                [] { Confirm()->OnClose(); }},
                      EventCase{"confirm_left", []() -> Popup::EVENT_BTN& { return Confirm()->event_left; },
                                [] { Confirm()->OnLeft(); }},
                      EventCase{"confirm_right", []() -> Popup::EVENT_BTN& { return Confirm()->event_right; },
                                [] { Confirm()->OnRight(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupFixture, ShownAgainAPopupKeepsItsLabelsAndEventsUntilTheOpenerSetsThem) {
    PopupAlert* alert = PopupManager::ShowPopup<PopupAlert>();
    alert->m_Title->SetText("first");
    int fired = 0;
    alert->event_ok = [&] { ++fired; };
    // Each kind has one instance, which is used again. A title or callback left by an earlier
    // opener is still there, so every opener must set all that it relies on.
    EXPECT_EQ(PopupManager::ShowPopup<PopupAlert>(), alert);
    EXPECT_EQ(alert->m_Title->text(), "first");
    alert->OnOk();
    EXPECT_EQ(fired, 1);
}

// --- sounds ---

TEST_F(PopupFixture, OpenCloseAndButtonSounds) {
    struct Row {
        const char* name;
        std::function<void()> act;
        Strings sounds;
    };
    // The rows build on each other and must keep this order. The first leaves the confirm open for
    // OnRight, "hide" then empties the stack, and "hide_empty_stack" needs it empty. The open and
    // close sounds come even when nothing is shown or hidden.
    const std::vector<Row> rows{
        {"show", [] { PopupManager::ShowPopup<PopupConfirm>(); }, {"sfx/guiro_1"}},
        // Right without an event only sounds the button.
        {"right_without_event", [] { Confirm()->OnRight(); }, {"sfx/DM-CGS-31"}},
        {"hide", [] { PopupManager::HidePopup(); }, {"sfx/drum_2"}},
        {"hide_empty_stack", [] { PopupManager::HidePopup(); }, {"sfx/drum_2"}},
        {"unknown_kind", [] { EXPECT_EQ(PopupManager::ShowPopup<PopupNowhere>(), nullptr); }, {"sfx/guiro_1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Frames(1);  // a new clock reading for the button sound
        audio_->ClearPlayed();
        row.act();
        EXPECT_EQ(Effects(), row.sounds);
    }
}

// --- lookups and failures ---

TEST_F(PopupFixture, AnUnknownKindLogsItsNameAndShowsNothing) {
    PlatformTest::LogRecorder log;
    EXPECT_EQ(PopupManager::ShowPopup<PopupNowhere>(), nullptr);
    // Asserted, not just expected, because the next line reads the last log entry, which must
    // exist.
    ASSERT_EQ(log.Count(Platform::LogType::Error), 1u);
    EXPECT_NE(log.lines.back().message.find("PopupNowhere"), std::string::npos);
    EXPECT_EQ(PopupManager::GetPopupCount(), 0);
    EXPECT_FALSE(PopupManager::singleton->m_Blocker->activeSelf());
    EXPECT_EQ(PopupManager::GetPopup<PopupNowhere>(), nullptr);
}

TEST_F(PopupFixture, KindsAreTheChildNamesWithoutUnderscores) {
    EXPECT_EQ(PopupManager::GetPopup<PopupAlert>(), manager_->Find("Popup_Alert")->GetComponent<PopupAlert>());
    // The list follows the order of the children in the scene, and "Popup_Alert" becomes
    // "PopupAlert", the form that the stack uses as well.
    EXPECT_EQ(PopupManager::singleton->m_PopupNameList, (Strings{"PopupAlert", "PopupConfirm"}));
    EXPECT_EQ(PopupManager::singleton->m_PopupList.size(), 2u);
    // A lookup neither shows nor stacks.
    EXPECT_FALSE(Visible(Alert()));
    EXPECT_EQ(PopupManager::GetCurrentPopup(), nullptr);
    PopupManager::ShowPopup<PopupConfirm>();
    // The current popup comes back as the common base type, so a caller that needs a certain kind
    // has to cast it and check the result.
    EXPECT_EQ(PopupManager::GetCurrentPopup(), Confirm());
    // A confirm is not an alert.
    EXPECT_EQ(dynamic_cast<PopupAlert*>(PopupManager::GetCurrentPopup()), nullptr);
}

TEST_F(PopupFixture, PopupsBindTheirLabels) {
    EXPECT_NE(Alert()->m_Title, nullptr);
    EXPECT_NE(Alert()->m_Contents, nullptr);
    EXPECT_NE(Alert()->m_Label_BtnOK, nullptr);
    EXPECT_NE(Confirm()->m_Label_BtnLeft, nullptr);
    EXPECT_NE(Confirm()->m_Label_BtnRight, nullptr);
    // Each popup's own, not the other's.
    EXPECT_NE(Alert()->m_Title, Confirm()->m_Title);
}

// A plain test without the fixture, so no scene is loaded. Each static call has to cope with a
// null singleton.
TEST(PopupManagerAbsent, StaticOperationsWithoutAManager) {
    ASSERT_EQ(PopupManager::singleton, nullptr);
    EXPECT_EQ(PopupManager::GetPopupCount(), 0);
    EXPECT_EQ(PopupManager::GetCurrentPopup(), nullptr);
    EXPECT_EQ(PopupManager::GetPopup<PopupAlert>(), nullptr);
    PopupManager::HidePopup();
    // Recording starts after HidePopup, so the single error counted below belongs to ShowPopup
    // alone.
    PlatformTest::LogRecorder log;
    EXPECT_EQ(PopupManager::ShowPopup<PopupAlert>(), nullptr);
    EXPECT_EQ(log.Count(Platform::LogType::Error), 1u);
}

} // namespace
} // namespace SoundTest
