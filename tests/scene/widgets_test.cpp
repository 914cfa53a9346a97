// GridLayout, Animator, Tween and ListView: the widgets that move nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/canvas_group.h"
#include "platform/grid_layout.h"
#include "platform/list_view.h"
#include "platform/text.h"
#include "platform/tween.h"
#include "scene/scene_test_support.h"

namespace SceneTest {
namespace {

// --- GridLayout ---

struct GridCase {
    const char* name;
    GridLayoutDef def;
    int children;
    std::vector<Vector2> topLefts;  // of each child, relative to the grid's top-left corner
};

// Cells of 50x40 with gaps of 10 and 5 put columns 60 apart and rows 45 apart, which is where the
// offsets in the table come from.
GridLayoutDef Grid(GridLayoutDef::Constraint constraint, int count,
                   GridLayoutDef::Corner corner = GridLayoutDef::Corner::UpperLeft,
                   GridLayoutDef::Axis axis = GridLayoutDef::Axis::Horizontal, Vector2 align = {0, 0}) {
    GridLayoutDef d;
    d.cellSize = {50, 40};
    d.spacing = {10, 5};
    d.constraint = constraint;
    d.constraintCount = count;
    d.startCorner = corner;
    d.startAxis = axis;
    d.childAlignment = align;
    return d;
}

using C = GridLayoutDef::Constraint;

class GridPlacement : public SceneFixture, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridPlacement, PlacesChildrenInSiblingOrder) {
    const GridCase& c = GetParam();
    Node* grid = Place(Root(), "grid", {100, 100, 200, 200});  // top-left corner at (100, 300)
    for (int i = 0; i < c.children; ++i) grid->AddChild(std::to_string(i));
    grid->AddComponent<GridLayout>(c.def);
    Frames(1);
    for (int i = 0; i < c.children; ++i) {
        const Rect r = grid->GetChild(static_cast<size_t>(i))->WorldRect();
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(r.x - 100, c.topLefts[static_cast<size_t>(i)].x);
        // World y grows upwards while the table counts down from the grid's top, so the cell's top
        // edge, y + height, is taken from 300.
        EXPECT_FLOAT_EQ(300 - (r.y + r.height), c.topLefts[static_cast<size_t>(i)].y);
        EXPECT_FLOAT_EQ(r.width, 50);
        EXPECT_FLOAT_EQ(r.height, 40);
    }
}

// The grid is 200 wide: three flexible columns need 170 and a fourth would need 230, so the fourth
// child wraps. Starting from the upper right only mirrors the order inside the 110-wide block of
// two columns; the block itself stays at the left, so the first child is at 60. Centred, the same
// block starts at (200 - 110) / 2 = 45.
INSTANTIATE_TEST_SUITE_P(Widgets, GridPlacement, ::testing::Values(
    GridCase{"three_columns", Grid(C::FixedColumnCount, 3), 5, {{0, 0}, {60, 0}, {120, 0}, {0, 45}, {60, 45}}},
    GridCase{"flexible_fits_three", Grid(C::Flexible, 1), 4, {{0, 0}, {60, 0}, {120, 0}, {0, 45}}},
    GridCase{"two_rows_vertical_fill", Grid(C::FixedRowCount, 2, GridLayoutDef::Corner::UpperLeft, GridLayoutDef::Axis::Vertical),
             3, {{0, 0}, {0, 45}, {60, 0}}},
    GridCase{"from_upper_right", Grid(C::FixedColumnCount, 2, GridLayoutDef::Corner::UpperRight), 3,
             {{60, 0}, {0, 0}, {60, 45}}},
    GridCase{"centred_block", Grid(C::FixedColumnCount, 2, GridLayoutDef::Corner::UpperLeft,
                                   GridLayoutDef::Axis::Horizontal, {0.5f, 0}), 2, {{45, 0}, {105, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// This is a TEST_F on a parameterised fixture, so it has no parameter and must not call
// GetParam().
TEST_F(GridPlacement, SwitchedOffItLeavesTheCellsWhereTheyAre) {
    Node* grid = Place(Root(), "grid", {0, 0, 200, 200});
    Node* a = grid->AddChild("a");
    Node* b = grid->AddChild("b");
    auto* layout = grid->AddComponent<GridLayout>(Grid(C::FixedColumnCount, 2));
    Frames(1);
    const Rect before = a->WorldRect();
    layout->SetEnabled(false);
    // With b first, a layout still at work would move a to the second cell, 60 to the right.
    b->SetAsFirstSibling();
    Frames(1);
    EXPECT_EQ(a->WorldRect(), before);
}

// --- Animator ---

AnimationClip Clip(const std::string& name, bool loop, std::vector<AnimationKey> keys) {
    AnimationClip c;
    c.name = name;
    c.loop = loop;
    c.keys = std::move(keys);
    return c;
}

// A property left as nullopt is not keyed, so a clip can drive the offset alone, as the bounce
// below does.
AnimationKey Key(float t, std::optional<float> alpha, std::optional<Vector2> scale = std::nullopt,
                 std::optional<Vector2> offset = std::nullopt) {
    AnimationKey k;
    k.time = t;
    k.alpha = alpha;
    k.scale = scale;
    k.offset = offset;
    return k;
}

class AnimatorStates : public SceneFixture {};

TEST_F(AnimatorStates, PopupShowFadesAndScalesInOnGameTime) {
    Node* popup = Place(Root(), "popup", {0, 0, 100, 100});
    auto* animator = popup->AddComponent<Animator>();
    animator->AddState(Clip("PopupShow", false, {Key(0, 0, Vector2{0.8f, 0.8f}), Key(0.2f, 1, Vector2{1, 1})}));
    ASSERT_TRUE(animator->Play("PopupShow"));
    // The test adds no CanvasGroup itself; the fade needs one on the node to carry its alpha.
    auto* group = popup->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    // Play applies the first key at once, before any frame has run, so the popup does not show at
    // full alpha for a moment.
    EXPECT_FLOAT_EQ(group->alpha(), 0);
    Frames(6);  // 0.1 s
    // 0.1 s is half of the 0.2 s clip, and values between keys are linear: alpha 0.5, and scale
    // 0.8 + 0.2 / 2 = 0.9.
    EXPECT_NEAR(group->alpha(), 0.5f, 1e-3);
    EXPECT_NEAR(popup->localScale().x, 0.9f, 1e-3);
    // 18 frames in all are 0.3 s, past the clip's end: a state that does not loop stops and holds
    // its last key.
    Frames(12);
    EXPECT_FLOAT_EQ(group->alpha(), 1);
    EXPECT_FALSE(animator->isPlaying());
}

TEST_F(AnimatorStates, LoopingStateKeepsGoingAndRebindRestoresTheRest) {
    Node* button = Place(Root(), "bonus", {0, 0, 100, 100});
    // A rest position other than zero shows that the clip's offset is added to it and does not
    // replace it.
    button->SetAnchoredPosition({10, 20});
    auto* animator = button->AddComponent<Animator>();
    animator->AddState(Clip("BottomBounce", true, {Key(0, std::nullopt, std::nullopt, Vector2{0, 0}),
                                                   Key(0.5f, std::nullopt, std::nullopt, Vector2{0, 30}),
                                                   Key(1, std::nullopt, std::nullopt, Vector2{0, 0})}));
    animator->Play("BottomBounce");
    Frames(90);  // 1.5 s: half way through the second bounce
    EXPECT_TRUE(animator->isPlaying());
    // 1.5 s wraps to 0.5 s in the one-second loop, where the offset peaks at 30; on top of the
    // resting 20 that makes 50.
    EXPECT_NEAR(button->anchoredPosition().y, 50, 1e-2);
    animator->Rebind();
    EXPECT_EQ(button->anchoredPosition(), (Vector2{10, 20}));
}

// The error has to name both the state asked for and the node, so that the log alone tells which
// animator was meant.
TEST_F(AnimatorStates, UnknownStateIsLoggedAndChangesNothing) {
    PlatformTest::LogRecorder log;
    Node* n = Root().AddChild("n");
    auto* animator = n->AddComponent<Animator>();
    EXPECT_FALSE(animator->Play("PopupShow"));
    ASSERT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_NE(log.lines[0].message.find("PopupShow"), std::string::npos);
    EXPECT_NE(log.lines[0].message.find("'n'"), std::string::npos);
}

TEST_F(AnimatorStates, AnInactiveAnimatorDoesNotStep) {
    Node* n = Place(Root(), "n", {0, 0, 10, 10});
    auto* animator = n->AddComponent<Animator>();
    animator->AddState(Clip("Fade", false, {Key(0, 0), Key(1, 1)}));
    animator->Play("Fade");
    n->SetActive(false);
    Frames(30);
    n->SetActive(true);
    // Read before another frame runs, since the animator is active again and would step. The 30
    // frames spent inactive, half a second, must not have been counted.
    EXPECT_FLOAT_EQ(animator->stateTime(), 0);
}

// --- Tween ---

struct EaseCase {
    const char* name;
    Ease ease;
    float t, expected;
};

class Easing : public ::testing::TestWithParam<EaseCase> {};

// Both ends are checked for every curve, whatever it does in between, so that a tween starts and
// lands exactly on its values.
TEST_P(Easing, HasItsShape) {
    const EaseCase& c = GetParam();
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-4);
    EXPECT_NEAR(Evaluate(c.ease, 0), 0, 1e-5);
    EXPECT_NEAR(Evaluate(c.ease, 1), 1, 1e-5);
}

// In-out quad at 0.25 is 2 * 0.25 * 0.25 = 0.125. Out-back goes past 1 before it settles, so
// callers can't assume a result within 0..1. The last case needs the clamp: -1 squared would give
// 1, not 0.
INSTANTIATE_TEST_SUITE_P(Widgets, Easing, ::testing::Values(
    EaseCase{"linear", Ease::Linear, 0.3f, 0.3f},
    EaseCase{"in_quad_starts_slow", Ease::InQuad, 0.5f, 0.25f},
    EaseCase{"out_quad_starts_fast", Ease::OutQuad, 0.5f, 0.75f},
    EaseCase{"in_out_quad", Ease::InOutQuad, 0.25f, 0.125f},
    EaseCase{"in_cubic", Ease::InCubic, 0.5f, 0.125f},
    EaseCase{"out_back_overshoots", Ease::OutBack, 0.7f, 1.0802f},
    EaseCase{"out_bounce", Ease::OutBounce, 0.5f, 0.765625f},
    EaseCase{"clamped_below", Ease::InQuad, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class Tweens : public SceneFixture {};

TEST_F(Tweens, MoveToArrivesOnTimeAndCallsBackOnce) {
    Node* coin = Place(Root(), "coin", {0, 0, 20, 20});
    coin->SetPivot({0.5f, 0.5f});
    int done = 0;
    Tween::MoveTo(coin, {300, 600}, {.duration = 0.5f, .ease = Ease::InQuad, .onComplete = [&] { ++done; }});
    // Read after MoveTo, which counts on the tween leaving the node in place until a frame runs.
    const Vector2 start = coin->position();
    Frames(15);  // 0.25 s: a quadratic ease-in is a quarter of the way
    EXPECT_NEAR(coin->position().x, start.x + (300 - start.x) * 0.25f, 0.5f);
    EXPECT_EQ(done, 0);
    Frames(15);
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(coin->position().x, 300, 1e-3);
    EXPECT_NEAR(coin->position().y, 600, 1e-3);
    // Further frames would show a callback that fires again or a finished tween that is never
    // dropped.
    Frames(10);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Tween::Count(), 0u);
}

TEST_F(Tweens, ATweenOfADestroyedNodeEndsWithoutItsCallback) {
    Node* coin = Place(Root(), "coin", {0, 0, 20, 20});
    bool done = false;
    Tween::MoveAnchoredTo(coin, {100, 100}, {.duration = 0.2f, .onComplete = [&] { done = true; }});
    // Two frames leave the 0.2 s tween under way when its node goes; the 30 after that outlast
    // what remained of it.
    Frames(2);
    Node::Destroy(coin);
    Frames(30);
    EXPECT_FALSE(done);
    EXPECT_EQ(Tween::Count(), 0u);
}

TEST_F(Tweens, KillWithCompleteJumpsToTheEnd) {
    Node* n = Place(Root(), "n", {0, 0, 20, 20});
    bool done = false;
    const Tween::Id id = Tween::MoveAnchoredTo(n, {100, 50}, {.duration = 5, .onComplete = [&] { done = true; }});
    Frames(1);
    // The second argument asks for completion: the end value is set and the callback run inside
    // Kill, with no frame needed, though only one frame of the 5 s has passed.
    Tween::Kill(id, true);
    EXPECT_TRUE(done);
    EXPECT_EQ(n->anchoredPosition(), (Vector2{100, 50}));
    EXPECT_FALSE(Tween::IsActive(id));
}

// --- ListView ---

class ListViews : public SceneFixture {
protected:
    // A 300-tall list of 50-tall rows, each a button with a label.
    ListView* MakeList(int items) {
        // The viewport spans y 100..400, so with no scrolling the top of row i is at 400 - 50 * i.
        // The positions in the tests below are worked out from this.
        Node* view = Place(Root(), "list", {0, 100, 400, 300});
        Paint(*view, Color::Black());
        auto* list = view->AddComponent<ListView>(ListViewDef{.cellHeight = 50});
        auto row = Node::Create("Row");
        Paint(*row, Color::White());
        row->AddComponent<Button>();
        row->AddChild("label")->AddComponent<Text>();
        list->SetTemplate(std::move(row));
        // The handler finds the text through the child's name, so "label" must match the name
        // given in the template above.
        list->onUpdateItem = [this](Node* cell, int index) {
            filled.push_back(index);
            cell->Find("label")->GetComponent<Text>()->SetText("item " + std::to_string(index));
        };
        list->onCellCreated = [this](Node* cell) {
            // The name is read when the click comes, not when the cell is made: cells are reused
            // for other items and renamed, so a name captured here would go stale.
            cell->GetComponent<Button>()->onClick.AddListener([this, cell] { clicked.push_back(cell->name()); });
        };
        // Comes last, because setting the count fills the rows at once; the template and both
        // handlers must be in place by then.
        list->SetItemCount(items);
        return list;
    }
    // Item indices in the order onUpdateItem was called. MakeList already leaves its first fill
    // here, so a test of later refills clears it first.
    std::vector<int> filled;
    std::vector<std::string> clicked;
};

TEST_F(ListViews, MakesOnlyTheRowsInViewAndNamesThemByItem) {
    ListView* list = MakeList(200);
    // 300 / 50 gives the 6. The spare row is needed as soon as the scroll position is no multiple
    // of 50, when two rows are cut at the edges.
    EXPECT_EQ(list->content()->childCount(), 7u);  // 6 in view, one more for the partial row
    EXPECT_EQ(filled, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_NE(list->CellFor(3), nullptr);
    EXPECT_EQ(list->CellFor(3)->name(), "3");
    EXPECT_FLOAT_EQ(list->maxScroll(), 200 * 50 - 300);
}

TEST_F(ListViews, ScrollingRefillsOnlyTheRowsComingIntoView) {
    ListView* list = MakeList(200);
    filled.clear();
    list->SetScrollPosition(120);  // items 2..8 in view
    // 120 / 50 makes item 2 the first in view. Items 2..6 keep the rows they have, and only the
    // two freed by items 0 and 1 are filled anew.
    EXPECT_EQ(filled, (std::vector<int>{7, 8}));
    ASSERT_NE(list->CellFor(2), nullptr);
    EXPECT_EQ(list->CellFor(0), nullptr);
    // Item 2's row top sits 20 units above the viewport's top edge.
    EXPECT_FLOAT_EQ(list->CellFor(2)->WorldRect().y + 50, 400 + 20);
    // Far beyond the end, the position is clamped to the maximum, 9700, where the last item is in
    // view.
    list->SetScrollPosition(1e9);
    EXPECT_FLOAT_EQ(list->scrollPosition(), list->maxScroll());
    EXPECT_NE(list->CellFor(199), nullptr);
}

TEST_F(ListViews, FewerItemsThanRowsHideTheRest) {
    ListView* list = MakeList(200);
    list->SetItemCount(2);
    // Two rows are 100 tall in a 300-tall view; the maximum stops at 0 and does not become -200.
    EXPECT_FLOAT_EQ(list->maxScroll(), 0);
    size_t visible = 0;
    // Spare rows stay as children and are only switched off, so childCount() would not show the
    // difference.
    for (const auto& c : list->content()->children()) visible += c->activeSelf();
    EXPECT_EQ(visible, 2u);
}

TEST_F(ListViews, TapOnARowClicksItButADragScrollsInstead) {
    ListView* list = MakeList(200);
    // Row 1 spans y 300..350.
    Input::QueuePointer(PointerPhase::Down, 0, {200, 325});
    Input::QueuePointer(PointerPhase::Up, 0, {200, 325});
    Input::DispatchQueued();
    EXPECT_EQ(clicked, (std::vector<std::string>{"1"}));
    Input::QueuePointer(PointerPhase::Down, 0, {200, 325});
    // The first move is 20 from the press and the second 60; by the release the press has become a
    // drag and must not click.
    Input::QueuePointer(PointerPhase::Move, 0, {200, 345});
    Input::QueuePointer(PointerPhase::Move, 0, {200, 385});
    Input::QueuePointer(PointerPhase::Up, 0, {200, 385});
    Input::DispatchQueued();
    // Still the one click from the tap above.
    EXPECT_EQ(clicked.size(), 1u);
    // The list follows the whole way from 325 to 385, the first step included. Dragging up moves
    // on to later items, so the position grows.
    EXPECT_NEAR(list->scrollPosition(), 60, 1e-3);
}

TEST_F(ListViews, WheelScrollsByNotches) {
    ListView* list = MakeList(200);
    Input::QueueScroll({200, 250}, -2);  // towards the user: down the list
    Input::DispatchQueued();
    // Compared with the list's own wheelStep, so the test holds whatever the step's default is. A
    // negative delta raises the position.
    EXPECT_FLOAT_EQ(list->scrollPosition(), 2 * list->def().wheelStep);
}

TEST_F(ListViews, RowsOutsideTheViewportAreNotHit) {
    MakeList(200);
    // Row 6 hangs below the viewport's bottom edge (y < 100); the press there misses it.
    Input::QueuePointer(PointerPhase::Down, 0, {200, 80});
    Input::QueuePointer(PointerPhase::Up, 0, {200, 80});
    Input::DispatchQueued();
    // Row 6 covers y 50..100, so the press at 80 lies inside its rectangle and only the viewport's
    // edge keeps it from being hit.
    EXPECT_TRUE(clicked.empty());
}

} // namespace
} // namespace SceneTest
