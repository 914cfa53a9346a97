// When the next frame has work, as the window's sleeping loop asks it: a
// quiet scene needs none, waits for seconds name their time, frame waits and
// animations need the next frame, a condition is looked at a few times a
// second, posted work wakes the loop; and time slept through is game time
// without being a frame's delta, carried by an animation that held still.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/animator.h"
#include "platform/frame_loop.h"
#include "platform/main_thread_queue.h"
#include "platform/routine.h"
#include "scene/scene_test_support.h"

namespace SceneTest {
namespace {

class FrameWakes : public SceneFixture {
protected:
    void TearDown() override {
        owner_.StopAllRoutines();
        owner_.CancelInvoke();
        SceneFixture::TearDown();
    }
    // Frames until a frame runs without work after it (a changed frame asks for one more).
    FrameWake Settled() {
        for (int i = 0; i < 5 && FrameLoop::NextWake().nextFrame; ++i) Frames(1);
        return FrameLoop::NextWake();
    }
    RoutineOwner owner_;
};

Routine WaitSeconds(float s) { co_await WaitForSeconds{s}; }
Routine WaitReal(float s) { co_await WaitForSecondsRealtime{s}; }
Routine WaitFrame() { co_await NextFrame{}; }
Routine WaitFlag(const bool* flag) {
    WaitUntil wait{[flag] { return *flag; }};
    co_await wait;
}

TEST_F(FrameWakes, AQuietSceneNeedsNoFrameAndWaitsNameTheirTime) {
    Paint(*Place(Root(), "panel", {0, 0, 720, 1280}), Color::Grey());
    FrameWake wake = Settled();
    EXPECT_FALSE(wake.nextFrame);
    EXPECT_FALSE(wake.gameTime);
    EXPECT_FALSE(wake.realTime);

    owner_.StartRoutine(WaitSeconds(2));
    owner_.DelayCall([] {}, 5);
    owner_.StartRoutine(WaitReal(3));
    wake = FrameLoop::NextWake();
    EXPECT_FALSE(wake.nextFrame);
    ASSERT_TRUE(wake.gameTime);
    EXPECT_DOUBLE_EQ(*wake.gameTime, Time::time() + 2);
    ASSERT_TRUE(wake.realTime);
    EXPECT_NEAR(*wake.realTime, Time::realtimeSinceStartup() + 3, 1e-6);

    bool flag = false;
    owner_.StartRoutine(WaitFlag(&flag));
    wake = FrameLoop::NextWake();
    EXPECT_FALSE(wake.nextFrame) << "a condition does not keep every frame busy";
    EXPECT_LE(*wake.realTime, Time::realtimeSinceStartup() + 0.25 + 1e-6);

    owner_.StartRoutine(WaitFrame());
    EXPECT_TRUE(FrameLoop::NextWake().nextFrame);
}

TEST_F(FrameWakes, InputTweensAndPostedWorkNeedTheNextFrame) {
    Node* box = Place(Root(), "box", {100, 100, 100, 100});
    Paint(*box, Color::Red());
    ASSERT_FALSE(Settled().nextFrame);

    TweenDef def;
    def.duration = 0.2f;
    Tween::MoveAnchoredTo(box, {300, 300}, def);
    Frames(1);
    EXPECT_TRUE(FrameLoop::NextWake().nextFrame) << "tween running";
    Frames(15);
    EXPECT_FALSE(Settled().nextFrame) << "tween done";

    Input::QueueKey(KeyCode::Space, true);
    Frames(1);
    EXPECT_TRUE(FrameLoop::NextWake().nextFrame) << "what a key changes may show a frame later";
    EXPECT_FALSE(Settled().nextFrame);

    std::atomic<int> woken{0};
    MainThreadQueue::SetWaker([&] { ++woken; });
    bool ran = false;
    MainThreadQueue::Post([&] { ran = true; });
    MainThreadQueue::SetWaker(nullptr);
    EXPECT_EQ(woken.load(), 1);
    EXPECT_TRUE(FrameLoop::NextWake().nextFrame) << "posted work waiting";
    Frames(1);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(FrameLoop::NextWake().nextFrame) << "what it changed shows next frame";
}

TEST_F(FrameWakes, AnAnimationHoldingStillLetsTheLoopSleepAndCarriesTheTimeSlept) {
    Node* icon = Place(Root(), "icon", {300, 300, 100, 100});
    Paint(*icon, Color::Yellow());
    auto* animator = icon->AddComponent<Animator>();
    AnimationClip bounce{"BottomBounce", true, {}};
    for (auto [t, y] : {std::pair{0.f, 0.f}, {0.25f, 12.f}, {0.5f, 0.f}, {1.4f, 0.f}}) {
        AnimationKey key;
        key.time = t;
        key.offset = Vector2{0, y};
        bounce.keys.push_back(key);
    }
    animator->AddState(bounce);
    animator->Play("BottomBounce");
    Frames(6);
    EXPECT_TRUE(FrameLoop::NextWake().nextFrame) << "moving";
    Frames(30);  // past 0.5 s: holding until 1.4 s
    FrameWake wake = Settled();
    EXPECT_FALSE(wake.nextFrame);
    ASSERT_TRUE(wake.gameTime);
    EXPECT_NEAR(*wake.gameTime - Time::time(), 1.4 - animator->stateTime(), 1e-4);

    // The real clock, as in the window: the loop sleeps through the hold.
    FrameClock::UseRealTime();
    const double before = Time::time();
    const float clipBefore = animator->stateTime();
    FrameClock::PassIdleTime(1.0);
    Frames(1);
    EXPECT_GE(Time::time() - before, 1.0);
    EXPECT_LT(Time::deltaTime(), 0.1f) << "the sleep is not this frame's delta";
    EXPECT_NEAR(Time::idleTime(), 1.0, 1e-9);
    EXPECT_NEAR(animator->stateTime() - clipBefore, 1.0, 0.1) << "the held clip moved on by the time slept";
    EXPECT_TRUE(FrameLoop::NextWake().nextFrame) << "bouncing again";

    // A clip started on the frame after a sleep (by that frame's work) starts from its beginning.
    owner_.DelayCall([animator] { animator->Play("BottomBounce"); }, 0);
    FrameClock::PassIdleTime(5.0);
    Frames(1);
    EXPECT_LT(animator->stateTime(), 0.1f);
}

} // namespace
} // namespace SceneTest
