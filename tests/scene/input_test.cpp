/*
 * Feeds pointer and key events to Input and checks what the buttons and key queries make of them.
 * No frames are run: events are queued and then dispatched by hand. A table of gestures is played
 * against one button, with or without a panel in the way, and a probe counts presses, clicks and
 * exits; separate tests cover overlap, labels, tint and keys. Held state outlives a dispatch, so a
 * gesture may be spread over several Play() calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/canvas_group.h"
#include "platform/list_view.h"
#include "platform/text.h"
#include "scene/scene_test_support.h"

namespace SceneTest {
namespace {

// One pointer gesture in world units, dispatched as the Input phase would.
struct Step {
    PointerPhase phase;
    Vector2 at;
};

// The whole gesture is queued first and dispatched in one go, so its steps are handled in order
// with no frame between them.
void Play(const std::vector<Step>& steps) {
    for (const Step& s : steps) Input::QueuePointer(s.phase, 0, s.at);
    Input::DispatchQueued();
}

constexpr Vector2 kOnButton{150, 150};   // the button covers (100,100)-(200,200)
constexpr Vector2 kOffButton{400, 400};

enum class Setup { Plain, Inactive, NotInteractable, UnderBlocker, BlockerPassesThrough, ButtonOverBlocker };

// The three numbers are how often the button is expected to report a press, a click and an exit
// over the whole gesture.
struct RuleCase {
    const char* name;
    Setup setup;
    std::vector<Step> gesture;
    int press, click, exit;
};

class ButtonRules : public SceneFixture, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(ButtonRules, PressClickAndExitFollowThePointer) {
    const RuleCase& c = GetParam();
    Node* screen = Place(Root(), "screen", {0, 0, 720, 1280});
    // The host stands between screen and button so that a case can switch off or reorder an
    // ancestor: the button must follow although it is not touched itself. The blocker becomes the
    // host's sibling.
    Node* host = Place(*screen, "host", {0, 0, 720, 1280});
    Node* node = Place(*host, "button", {100, 100, 100, 100});
    Paint(*node, Color::White());
    auto* button = node->AddComponent<Button>();
    ButtonProbe probe(*button);

    if (c.setup == Setup::Inactive) host->SetActive(false);
    if (c.setup == Setup::NotInteractable) button->SetInteractable(false);
    if (c.setup == Setup::UnderBlocker || c.setup == Setup::BlockerPassesThrough || c.setup == Setup::ButtonOverBlocker) {
        // A full-screen panel drawn after the button: a modal blocker.
        Node* blocker = Place(*screen, "blocker", {0, 0, 720, 1280});
        Paint(*blocker, Color{0, 0, 0, 0.5f});
        // The panel is still drawn over the button; it just no longer stops the pointer.
        if (c.setup == Setup::BlockerPassesThrough) blocker->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
        // Moves the host behind the blocker in sibling order, so it is drawn later and gets the
        // pointer first.
        if (c.setup == Setup::ButtonOverBlocker) host->SetAsLastSibling();
    }
    Play(c.gesture);
    EXPECT_EQ(probe.press, c.press);
    EXPECT_EQ(probe.click, c.click);
    EXPECT_EQ(probe.exit, c.exit);
}

using P = PointerPhase;

// An exit is reported when a held pointer leaves, and it does not end the press: sliding off and
// back gives one exit and still a click. Releasing off the button without a move counts as leaving
// too, but after a slide off it adds no second exit. A cancel gives an exit even on the button.
INSTANTIATE_TEST_SUITE_P(Input, ButtonRules, ::testing::Values(
    RuleCase{"press_release_on_is_click", Setup::Plain,
             {{P::Down, kOnButton}, {P::Up, kOnButton}}, 1, 1, 0},
    RuleCase{"release_off_is_exit_not_click", Setup::Plain,
             {{P::Down, kOnButton}, {P::Up, kOffButton}}, 1, 0, 1},
    RuleCase{"slide_off_then_release_off_exits_once", Setup::Plain,
             {{P::Down, kOnButton}, {P::Move, kOffButton}, {P::Up, kOffButton}}, 1, 0, 1},
    RuleCase{"slide_off_and_back_then_release_on_clicks", Setup::Plain,
             {{P::Down, kOnButton}, {P::Move, kOffButton}, {P::Move, kOnButton}, {P::Up, kOnButton}}, 1, 1, 1},
    RuleCase{"press_off_release_on_is_nothing", Setup::Plain,
             {{P::Down, kOffButton}, {P::Move, kOnButton}, {P::Up, kOnButton}}, 0, 0, 0},
    RuleCase{"cancel_is_exit", Setup::Plain,
             {{P::Down, kOnButton}, {P::Cancel, kOnButton}}, 1, 0, 1},
    RuleCase{"inactive_node_gets_nothing", Setup::Inactive,
             {{P::Down, kOnButton}, {P::Up, kOnButton}}, 0, 0, 0},
    RuleCase{"not_interactable_gets_nothing", Setup::NotInteractable,
             {{P::Down, kOnButton}, {P::Up, kOnButton}}, 0, 0, 0},
    RuleCase{"under_modal_blocker_gets_nothing", Setup::UnderBlocker,
             {{P::Down, kOnButton}, {P::Up, kOnButton}}, 0, 0, 0},
    RuleCase{"group_that_lets_pointer_through", Setup::BlockerPassesThrough,
             {{P::Down, kOnButton}, {P::Up, kOnButton}}, 1, 1, 0},
    RuleCase{"button_drawn_over_the_blocker", Setup::ButtonOverBlocker,
             {{P::Down, kOnButton}, {P::Up, kOnButton}}, 1, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class InputDispatch : public SceneFixture {};

TEST_F(InputDispatch, TheTopMostOfOverlappingButtonsTakesThePress) {
    Node* under = Place(Root(), "under", {100, 100, 100, 100});
    Paint(*under, Color::White());
    ButtonProbe underProbe(*under->AddComponent<Button>());
    // Covers 120 to 220 in both directions and the lower button 100 to 200, so (150, 150) lies on
    // both and (105, 105) on the lower one alone.
    Node* over = Place(Root(), "over", {120, 120, 100, 100});
    Paint(*over, Color::White());
    ButtonProbe overProbe(*over->AddComponent<Button>());
    Play({{P::Down, {150, 150}}, {P::Up, {150, 150}}});
    EXPECT_EQ(overProbe.click, 1);
    // Checks the press and not just the click, so the lower button must not even have noticed the
    // pointer.
    EXPECT_EQ(underProbe.press, 0);
    // Where only the lower one is, it gets the click.
    Play({{P::Down, {105, 105}}, {P::Up, {105, 105}}});
    EXPECT_EQ(underProbe.click, 1);
}

TEST_F(InputDispatch, ALabelOnAButtonPassesThePressToTheButton) {
    Node* node = Place(Root(), "button", {100, 100, 200, 100});
    Paint(*node, Color::White());
    ButtonProbe probe(*node->AddComponent<Button>());
    Node* label = Place(*node, "label", {100, 100, 200, 100});
    TextDef def;
    def.text = "OK";
    // Makes the label itself a target for the pointer. It covers the whole button, so the press
    // reaches the button only by passing from the label to its parent.
    def.raycastTarget = true;
    label->AddComponent<Text>(def);
    Play({{P::Down, {150, 150}}, {P::Up, {150, 150}}});
    EXPECT_EQ(probe.click, 1);
}

TEST_F(InputDispatch, PressedLookTintsTheButtonImageWhileHeldOver) {
    Node* node = Place(Root(), "button", {100, 100, 100, 100});
    Image* image = Paint(*node, Color::White());
    auto* button = node->AddComponent<Button>();
    // With no release in this call the press stays held, and the next calls continue the same
    // gesture.
    Play({{P::Down, kOnButton}});
    EXPECT_TRUE(button->pressed());
    EXPECT_EQ(image->tint(), button->def().pressedTint);
    Play({{P::Move, kOffButton}});
    EXPECT_EQ(image->tint(), button->def().normalTint);
    Play({{P::Up, kOffButton}});
    EXPECT_FALSE(button->pressed());
}

TEST_F(InputDispatch, KeysAreDownForOneFrameAndBackMeansEscapeToo) {
    Input::QueueKey(KeyCode::Escape, true);
    Input::DispatchQueued();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::BackKeyDown());
    // Starting a frame ends the "went down" state but not the held state, which lasts until the
    // key's release is dispatched.
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Input::QueueKey(KeyCode::Escape, false);
    Input::DispatchQueued();
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST_F(InputDispatch, KeyNamesOfTheDriver) {
    EXPECT_EQ(Input::ParseKeyName("back"), KeyCode::Back);
    // A small and a capital letter are both accepted, so letter names do not depend on case.
    EXPECT_EQ(Input::ParseKeyName("a"), KeyCode::A);
    EXPECT_EQ(Input::ParseKeyName("Z"), KeyCode::Z);
    EXPECT_EQ(Input::ParseKeyName("backspace"), KeyCode::Backspace);
    // An unknown name gives None instead of failing; it is the name that the driver's key command
    // answers with an error.
    EXPECT_EQ(Input::ParseKeyName("f13"), KeyCode::None);
}

} // namespace
} // namespace SceneTest
