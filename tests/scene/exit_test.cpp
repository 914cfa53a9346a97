// Leaving the process while statics still own a backend and nodes whose
// components run routines, delayed calls, animators and tweens: the exit
// handlers destroy those statics after the engine's own registries, in
// whatever order the statics were made, and the process still ends cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/animator.h"
#include "platform/component.h"
#include "platform/headless/headless_backend.h"
#include "platform/node.h"
#include "platform/routine.h"
#include "platform/tween.h"

namespace SceneTest {
namespace {

using namespace Platform;

struct Ticker : Behaviour {
    Routine Co_Tick() {
        while (true) co_await NextFrame{};
    }
    void Start() override {
        StartRoutine(Co_Tick());
        StartRoutine(Co_Tick());
    }
    std::unique_ptr<Component> Clone() const override { return std::make_unique<Ticker>(); }
};

// Made before the first routine, frame hook or animator of the process, so
// that the exit handlers run their destructors after the registries' own.
struct HeldByStatics {
    std::unique_ptr<HeadlessBackend>& backend() {
        static std::unique_ptr<HeadlessBackend> held;
        return held;
    }
    std::unique_ptr<Node>& nodes() {
        static std::unique_ptr<Node> held;
        return held;
    }
};

void BuildThenExit() {
    HeldByStatics statics;
    statics.backend();
    statics.nodes();
    statics.backend() = HeadlessBackend::Create(90, 160);
    statics.nodes() = Node::Create("held");
    for (const char* name : {"a", "b"}) {
        Node* child = statics.nodes()->AddChild(name);
        child->AddComponent<Ticker>()->Start();
        child->AddComponent<Animator>();
        Tween::MoveTo(child, {10, 10}, TweenDef{});
    }
    statics.backend()->StepFrames(2);
    std::exit(0);
}

TEST(Exit, StaticsOwningNodesWithRoutinesEndTheProcessCleanly) {
    // A fresh process for the child, so that the statics above are made
    // before the engine's (a forked child would inherit this test program's).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BuildThenExit(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace SceneTest
