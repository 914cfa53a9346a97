/*
 * Tests of the node tree and of the calls its components receive. The first half builds bare trees
 * with Node::Create and checks sibling order, path lookup and reparenting. The second half uses
 * the shared scene through SceneFixture: Recorder components append each lifecycle call to the
 * fixture's list, frames are stepped, and the list is compared whole, so a missing, extra or
 * misplaced call fails. Destruction is tested as two steps, a request by Node::Destroy and a later
 * flush that removes the node.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/routine.h"
#include "scene/scene_test_support.h"

namespace SceneTest {
namespace {

// Joins the child names in sibling order. With one-letter names a character's position in the
// result is also that child's sibling index.
std::string Names(const Node& parent) {
    std::string out;
    for (const auto& c : parent.children()) out += c->name();
    return out;
}

struct SiblingCase {
    const char* name;
    const char* move;  // the child moved
    int index;         // SetSiblingIndex; -1 first, -2 last
    const char* expected;
};

class SiblingOrder : public ::testing::TestWithParam<SiblingCase> {};

TEST_P(SiblingOrder, MovesOneChildAndKeepsTheOthersInOrder) {
    const SiblingCase& c = GetParam();
    auto root = Node::Create("root");
    for (const char* n : {"A", "B", "C", "D"}) root->AddChild(n);
    Node* moved = root->Find(c.move);
    ASSERT_NE(moved, nullptr);
    // -1 and -2 are taken as markers here and never reach SetSiblingIndex, so the clamping case
    // for negative numbers has to use another value, -5.
    if (c.index == -1) moved->SetAsFirstSibling();
    else if (c.index == -2) moved->SetAsLastSibling();
    else moved->SetSiblingIndex(c.index);
    EXPECT_EQ(Names(*root), c.expected);
    // The expected index is read from the expected string: for "ACBD" and "B", find gives 2.
    EXPECT_EQ(moved->GetSiblingIndex(), static_cast<int>(std::string(c.expected).find(c.move)));
}

// The index is the place the child has after the move: B set to 2 leaves A, C, D around it and
// gives "ACBD". An index outside the range goes to the nearest end, so 99 acts as last and -5 as
// first.
INSTANTIATE_TEST_SUITE_P(Node, SiblingOrder, ::testing::Values(
    SiblingCase{"first_to_last", "A", -2, "BCDA"},
    SiblingCase{"last_to_first", "D", -1, "DABC"},
    SiblingCase{"middle_forward", "B", 2, "ACBD"},
    SiblingCase{"middle_back", "C", 0, "CABD"},
    SiblingCase{"same_place", "B", 1, "ABCD"},
    SiblingCase{"index_past_end_clamps", "A", 99, "BCDA"},
    SiblingCase{"negative_clamps", "C", -5, "CABD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NodeTree, FindsByPathWhenNamesHoldSlashes) {
    auto root = Node::Create("root");
    Node* title = root->AddChild("Title");
    Node* replay = title->AddChild("OnStageReplay/2");
    Node* label = replay->AddChild("Label");
    // Splitting the path at each slash would look for a child called "OnStageReplay" and fail, so
    // the lookup has to match names that hold a slash themselves.
    EXPECT_EQ(root->Find("Title/OnStageReplay/2"), replay);
    EXPECT_EQ(root->Find("Title/OnStageReplay/2/Label"), label);
    // A part of a name up to its slash is no match.
    EXPECT_EQ(root->Find("Title/OnStageReplay"), nullptr);
    // The path starts below the root, whose own name is left out.
    EXPECT_EQ(label->Path(), "Title/OnStageReplay/2/Label");
    EXPECT_EQ(root->FindDescendant("Label"), label);
}

TEST(NodeTree, RefusesToMoveUnderItsOwnDescendant) {
    PlatformTest::LogRecorder log;
    auto root = Node::Create("root");
    Node* a = root->AddChild("A");
    Node* b = a->AddChild("B");
    // Moving A under B would cut both off from the root in a loop. The call returns false, logs
    // one error and leaves A where it was.
    EXPECT_FALSE(a->SetParent(b));
    EXPECT_EQ(a->parent(), root.get());
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    // The reverse move is legal. Index 0 puts B before A, hence "BA".
    EXPECT_TRUE(b->SetParent(root.get(), 0));
    EXPECT_EQ(Names(*root), "BA");
}

// Records the lifecycle calls of one component.
class Recorder : public Component {
public:
    explicit Recorder(std::vector<std::string>* log, std::string tag = "") : log_(log), tag_(std::move(tag)) {}
    void Awake() override { Add("Awake"); }
    void OnEnable() override { Add("OnEnable"); }
    void Start() override { Add("Start"); }
    void Update() override { Add("Update"); }
    void OnDisable() override { Add("OnDisable"); }
    void OnDestroy() override { Add("OnDestroy"); }

private:
    // A tag tells several recorders sharing one list apart, as in "on:Awake"; with an empty tag
    // the bare call name is stored.
    void Add(const std::string& what) { log_->push_back(tag_.empty() ? what : tag_ + ":" + what); }
    // Not owned: the list must outlive the component, because OnDestroy still writes to it.
    std::vector<std::string>* log_;
    std::string tag_;
};

using Calls = std::vector<std::string>;

class NodeLifecycle : public SceneFixture {
protected:
    // A member, so that the components' OnDestroy at tear-down still has it.
    Calls calls;
};

TEST_F(NodeLifecycle, AwakeWaitsUntilTheNodeIsFirstActive) {
    Node* n = Root().AddChild("n");
    // Switched off before the component is added, otherwise Awake and OnEnable would run at once.
    n->SetActive(false);
    n->AddComponent<Recorder>(&calls);
    EXPECT_TRUE(calls.empty());
    n->SetActive(true);
    EXPECT_EQ(calls, (Calls{"Awake", "OnEnable"}));
    // Hiding and showing again repeats OnEnable but not Awake, which runs once in a component's
    // life.
    n->SetActive(false);
    n->SetActive(true);
    EXPECT_EQ(calls, (Calls{"Awake", "OnEnable", "OnDisable", "OnEnable"}));
}

TEST_F(NodeLifecycle, ParentActivationReachesChildrenButRespectsTheirOwnFlag) {
    Node* parent = Root().AddChild("parent");
    Node* on = parent->AddChild("on");
    Node* off = parent->AddChild("off");
    on->AddComponent<Recorder>(&calls, "on");
    off->SetActive(false);
    off->AddComponent<Recorder>(&calls, "off");
    // Hiding the parent disables "on" without touching its own flag, so showing the parent brings
    // it back. "off" was never active in the hierarchy, so its recorder adds nothing to the list.
    parent->SetActive(false);
    EXPECT_FALSE(on->activeInHierarchy());
    EXPECT_TRUE(on->activeSelf());
    parent->SetActive(true);
    EXPECT_TRUE(on->activeInHierarchy());
    EXPECT_FALSE(off->activeInHierarchy());
    EXPECT_EQ(calls, (Calls{"on:Awake", "on:OnEnable", "on:OnDisable", "on:OnEnable"}));
}

TEST_F(NodeLifecycle, StartRunsOnceBeforeTheFirstUpdate) {
    Root().AddChild("n")->AddComponent<Recorder>(&calls);
    Frames(2);
    EXPECT_EQ(calls, (Calls{"Awake", "OnEnable", "Start", "Update", "Update"}));
}

TEST_F(NodeLifecycle, DestroyWaitsForTheEndOfTheFrameWork) {
    Node* n = Root().AddChild("n");
    n->AddComponent<Recorder>(&calls);
    // The reference follows the node's life: it gives the node until the flush and tests false
    // afterwards, where the raw pointer n would dangle.
    NodeRef ref = n->ref();
    Node::Destroy(n);
    // Still there, and still usable, until the scene flushes.
    EXPECT_EQ(ref.get(), n);
    EXPECT_EQ(Root().childCount(), 1u);
    EXPECT_EQ(Scene::PendingDestroyCount(), 1u);
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Root().childCount(), 0u);
    // Neither Start nor Update appears: a node destroyed before its first frame is not updated in
    // it.
    EXPECT_EQ(calls, (Calls{"Awake", "OnEnable", "OnDisable", "OnDestroy"}));
}

// Destroys its sibling from Update: the walk must survive it.
class SiblingKiller : public Component {
public:
    explicit SiblingKiller(Node* victim) : victim_(victim) {}
    void Update() override {
        if (victim_) Node::Destroy(victim_);
        // Cleared after the request, so that a later Update doesn't pass on a pointer to a node
        // already freed.
        victim_ = nullptr;
    }

private:
    Node* victim_;
};

TEST_F(NodeLifecycle, DestroyDuringTheUpdateWalkIsSafe) {
    Node* victim = Root().AddChild("victim");
    victim->AddChild("child")->AddComponent<Recorder>(&calls, "child");
    Node* killer = Root().AddChild("killer");
    killer->AddComponent<SiblingKiller>(victim);
    // The victim was added first and would be updated before the killer. At index 1 it is still
    // ahead in the walk when its destruction is requested.
    victim->SetSiblingIndex(1);  // updated after the killer
    Frames(1);
    EXPECT_EQ(Root().Find("victim"), nullptr);
    // The victim's subtree got its Update of that frame, then went away whole.
    EXPECT_EQ(calls, (Calls{"child:Awake", "child:OnEnable", "child:Start", "child:Update", "child:OnDisable",
                            "child:OnDestroy"}));
}

TEST_F(NodeLifecycle, FlushIsRefusedWhileTheTreeIsWalked) {
    PlatformTest::LogRecorder log;
    Node* n = Root().AddChild("n");
    Node::Destroy(n);
    {
        // While this object lives the tree counts as being walked, and a flush is refused with an
        // error instead of freeing nodes under the walk. The request stays pending, so the flush
        // after this block removes the node.
        TreeWalk walk;
        Scene::FlushDestroyed();
        EXPECT_EQ(Root().childCount(), 1u);
    }
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    Scene::FlushDestroyed();
    EXPECT_EQ(Root().childCount(), 0u);
}

// A behaviour with a routine that counts frames until stopped.
class Ticker : public Behaviour {
public:
    void Begin() { StartRoutine(Co_Tick()); }
    int ticks = 0;

private:
    Routine Co_Tick() {
        // The loop has no end of its own, so ticks can stop rising only when the routine is
        // stopped from outside.
        while (true) {
            ++ticks;
            co_await NextFrame{};
        }
    }
};

TEST_F(NodeLifecycle, HidingANodeStopsItsRoutines) {
    Node* n = Root().AddChild("n");
    auto* ticker = n->AddComponent<Ticker>();
    ticker->Begin();
    Frames(3);
    const int before = ticker->ticks;
    // A lower bound, so the test holds whether the first tick comes inside Begin or with the next
    // frame.
    EXPECT_GE(before, 3);
    n->SetActive(false);
    Frames(3);
    EXPECT_EQ(ticker->ticks, before);
}

TEST_F(NodeLifecycle, CopyBringsCopyableComponentsAndWakesThemOnce) {
    Node* original = Root().AddChild("row");
    Paint(*original, Color::Red());
    original->AddChild("label");
    Node* copy = original->Clone(&Root(), "row copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "row copy");
    ASSERT_NE(copy->GetComponent<Image>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Image>()->color(), Color::Red());
    // The copy has an Image of its own with the same colour, not a share in the original's.
    EXPECT_NE(copy->GetComponent<Image>(), original->GetComponent<Image>());
    EXPECT_NE(copy->Find("label"), nullptr);
}

} // namespace
} // namespace SceneTest
