/*
 * Runs frames by hand and checks on which frame, and in which order, hooks, routines, delayed
 * calls and posted closures run. With the fixture's fixed step, game time is the frame count over
 * 60, so a wait in seconds becomes an exact frame number. Routines start through a RoutineOwner,
 * suspend at a co_await and go on from inside FrameLoop::RunFrame. Clock and loop are shared by
 * all the tests, so the fixture resets the one and takes its hooks out of the other.
 */
#include "platform/frame_clock.h"
#include "platform/frame_loop.h"
#include "platform/main_thread_queue.h"
#include "platform/routine.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

using namespace Platform;

// Every test starts at frame 0 (no frame begun), fixed step 1/60 s.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameClock::Reset();
        FrameClock::UseFixedStep();
    }
    // The hooks live in FrameLoop and capture locals of the test body by reference. Those locals
    // are gone by now, so the hooks must be removed before another test runs a frame.
    void TearDown() override {
        for (FrameLoop::HookId id : hooks) FrameLoop::RemoveHook(id);
        FrameClock::Reset();
    }
    // Keeps the id so that TearDown can remove the hook; a hook added directly through FrameLoop
    // has to be put into hooks by hand.
    void Hook(FramePhase phase, std::function<void()> hook) { hooks.push_back(FrameLoop::AddHook(phase, std::move(hook))); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) FrameLoop::RunFrame();
    }
    std::vector<FrameLoop::HookId> hooks;
};

// Counts live instances, so a test sees a routine's frame being destroyed.
struct Alive {
    explicit Alive(int& count) : count(count) { ++count; }
    ~Alive() { --count; }
    // A reference, so the counter must outlive the coroutine frame that holds the guard.
    int& count;
};

TEST_F(FrameTest, OneFrameRunsItsStepsInOrder) {
    std::vector<std::string> trace;
    Hook(FramePhase::Input, [&] { trace.push_back("input"); });
    Hook(FramePhase::Update, [&] { trace.push_back("update"); });
    Hook(FramePhase::Animation, [&] { trace.push_back("animation"); });
    Hook(FramePhase::Draw, [&] { trace.push_back("draw"); });
    RoutineOwner owner;
    // The routine gets its state as a parameter, not as a capture. The lambda object is a
    // temporary that dies at the end of this statement, while parameters are kept in the coroutine
    // frame; a capture read after the first wait would be read from a destroyed object. The other
    // routines here follow the same rule.
    owner.StartRoutine([](std::vector<std::string>& t) -> Routine {
        co_await NextFrame{};
        t.push_back("routine");
    }(trace));
    owner.StartRoutine([](std::vector<std::string>& t) -> Routine {
        co_await EndOfFrame{};
        t.push_back("end of frame");
    }(trace));
    // A delay of 0 does not run the call here: it comes in the next frame, after the routine step.
    owner.DelayCall([&] { trace.push_back("delayed call"); }, 0);
    MainThreadQueue::Post([&] { trace.push_back("main-thread queue"); });

    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"input", "update", "routine", "delayed call", "animation", "draw",
                                               "end of frame", "main-thread queue"}));
}

struct ResumeCase {
    const char* name;
    std::function<Routine()> make; // awaits once (or a few times) and returns
    int64_t frame;                 // the frame it resumes on when started at frame 0
};

// The awaitable is taken by value so that it lives in the coroutine frame for as long as the wait
// lasts.
Routine AwaitOnce(auto awaitable) { co_await std::move(awaitable); }

// With n = 0 it never suspends and ends as soon as it is started.
Routine WaitFrames(int n) {
    for (int i = 0; i < n; ++i) co_await NextFrame{};
}

Routine AwaitRoutine() { co_await WaitFrames(2); }

// True from n frames after the call on.
std::function<bool()> FramesPassed(int64_t n) {
    // The starting frame is read when FramesPassed is called, so the table below calls it inside
    // its lambdas. Called while the table is built, it would count from that moment: for a routine
    // started after 7 frames, FramesPassed(10) must turn true on frame 17.
    return [from = Time::frameCount(), n] { return Time::frameCount() - from >= n; };
}

Routine SecondsTwice() {
    co_await WaitForSeconds{1};
    co_await WaitForSeconds{1};
}

// 0.1f is slightly more than 6/60, so a strict comparison would wait 7 frames each time. Thirty
// waits in a row would show such an error many times over: 180 frames are expected, not 210.
Routine ManyTenths() {
    for (int i = 0; i < 30; ++i) co_await WaitForSeconds{0.1f};
}

// Each row holds a function that makes the routine, because a routine runs once and a row is used
// by two tests. Waits in seconds end on the first frame that reaches them: 0.5 s is frame 30, and
// 0.02 s is 1.2 frames, so frame 2. A wait of 0 s, or a condition that already holds, still takes
// one frame.
const ResumeCase kResumeCases[] = {
    {"NextFrame", [] { return AwaitOnce(NextFrame{}); }, 1},
    {"WaitForSeconds_1", [] { return AwaitOnce(WaitForSeconds{1}); }, 60},
    {"WaitForSeconds_half", [] { return AwaitOnce(WaitForSeconds{0.5f}); }, 30},
    {"WaitForSeconds_tenth", [] { return AwaitOnce(WaitForSeconds{0.1f}); }, 6},
    {"WaitForSeconds_between_frames", [] { return AwaitOnce(WaitForSeconds{0.02f}); }, 2},
    {"WaitForSeconds_0", [] { return AwaitOnce(WaitForSeconds{0}); }, 1},
    {"WaitForSeconds_twice", SecondsTwice, 120},
    {"WaitForSeconds_tenth_30_times", ManyTenths, 180},
    {"WaitForSecondsRealtime_1", [] { return AwaitOnce(WaitForSecondsRealtime{1}); }, 60},
    {"EndOfFrame", [] { return AwaitOnce(EndOfFrame{}); }, 1},
    {"WaitUntil", [] { return AwaitOnce(WaitUntil{FramesPassed(10)}); }, 10},
    {"WaitUntil_already_true", [] { return AwaitOnce(WaitUntil{[] { return true; }}); }, 1},
    {"WaitWhile", [] { return AwaitOnce(WaitWhile{[passed = FramesPassed(5)] { return !passed(); }}); }, 5},
    {"WaitWhile_already_false", [] { return AwaitOnce(WaitWhile{[] { return false; }}); }, 1},
    {"another_routine", AwaitRoutine, 2},
    {"600_NextFrames", [] { return WaitFrames(600); }, 600},
};

// The parameter pairs a row with the number of frames run before the start, so a wait measured
// from frame 0 instead of from its own start fails when that number is 7.
class ResumeFrameTest : public FrameTest, public ::testing::WithParamInterface<std::tuple<ResumeCase, int>> {};

// The frame a routine ends on, started between frames (after `start` frames).
TEST_P(ResumeFrameTest, ResumesOnTheExactFrame) {
    const auto& [row, start] = GetParam();
    Frames(start);
    RoutineOwner owner;
    int64_t endedOn = -1;
    // The outer routine goes on in the same frame in which the awaited one ends, so the recorded
    // frame is that of the row. The function is passed by value and kept in the coroutine frame.
    owner.StartRoutine([](std::function<Routine()> make, int64_t& ended) -> Routine {
        co_await make();
        ended = Time::frameCount();
    }(row.make, endedOn));
    EXPECT_EQ(endedOn, -1) << "ended before any frame";
    // The longest row needs 600 frames. The bound of 700 makes a routine that never ends fail the
    // check below with -1 instead of hanging the test.
    for (int i = 0; i < 700 && endedOn < 0; ++i) Frames(1);
    EXPECT_EQ(endedOn, row.frame + start);
}

INSTANTIATE_TEST_SUITE_P(Awaitables, ResumeFrameTest,
                         ::testing::Combine(::testing::ValuesIn(kResumeCases), ::testing::Values(0, 7)),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the row names keep to them, as in
                             // WaitForSeconds_half_from_7.
                             return std::string(std::get<0>(info.param).name) + "_from_" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST_F(FrameTest, AWaitStartedInsideAFrameCountsFromThatFrame) {
    RoutineOwner owner;
    std::vector<int64_t> resumed;
    Hook(FramePhase::Update, [&] {
        // The hook runs each frame but must start the routine just once, in the Update step of
        // frame 10.
        if (Time::frameCount() != 10) return;
        owner.StartRoutine([](std::vector<int64_t>& r) -> Routine {
            co_await WaitForSeconds{1};
            r.push_back(Time::frameCount());
            co_await NextFrame{};
            r.push_back(Time::frameCount());
            co_await EndOfFrame{};
            r.push_back(Time::frameCount());
            co_await EndOfFrame{}; // from inside the end of a frame: the next frame's end
            r.push_back(Time::frameCount());
        }(resumed));
    });
    Frames(80);
    // One second from frame 10 ends on 70, and NextFrame on 71. The first EndOfFrame is awaited
    // during the routine step of 71, whose end is still to come, so it resumes on 71 too; the
    // second is awaited at that end and moves on to 72.
    EXPECT_EQ(resumed, (std::vector<int64_t>{70, 71, 71, 72}));
}

TEST_F(FrameTest, GameTimeWaitsFollowTheTimeScaleAndRealTimeWaitsDoNot) {
    // At half speed one second of game time takes two real seconds, so 120 frames against 60.
    Time::SetTimeScale(0.5f);
    RoutineOwner owner;
    int64_t game = -1, real = -1;
    owner.StartRoutine([](int64_t& f) -> Routine {
        co_await WaitForSeconds{1};
        f = Time::frameCount();
    }(game));
    owner.StartRoutine([](int64_t& f) -> Routine {
        co_await WaitForSecondsRealtime{1};
        f = Time::frameCount();
    }(real));
    Frames(130);
    EXPECT_EQ(game, 120);
    EXPECT_EQ(real, 60);
}

TEST_F(FrameTest, DelayedCallsRunOnTheirFrameAndCanBeCancelled) {
    RoutineOwner owner;
    std::vector<std::pair<std::string, int64_t>> calls;
    owner.RegisterInvokable("Blink", [&] { calls.push_back({"Blink", Time::frameCount()}); });
    owner.RegisterInvokable("Hide", [&] { calls.push_back({"Hide", Time::frameCount()}); });
    // At 60 frames a second these are due on frames 60, 30 and 120, and the delayed call on frame
    // 15. After 40 frames the first Hide has run, and only the one due on 120 is left to cancel.
    owner.Invoke("Blink", 1);
    owner.Invoke("Hide", 0.5f);
    owner.Invoke("Hide", 2);
    owner.DelayCall([&] { calls.push_back({"delay", Time::frameCount()}); }, 0.25f);
    EXPECT_TRUE(owner.IsInvoking("Hide"));
    Frames(40);
    owner.CancelInvoke("Hide"); // the call at 2 s
    EXPECT_FALSE(owner.IsInvoking("Hide"));
    EXPECT_TRUE(owner.IsInvoking("Blink"));
    Frames(200);
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, int64_t>>{{"delay", 15}, {"Hide", 30}, {"Blink", 60}}));

    owner.Invoke("Blink", 0.1f);
    owner.DelayCall([&] { calls.push_back({"late", 0}); }, 0.1f);
    // Without a name it drops the calls made through DelayCall as well. Both were due 6 frames on,
    // so the 20 frames that follow would show a survivor.
    owner.CancelInvoke();
    Frames(20);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(FrameTest, InvokingAnUnknownNameLogsAnErrorAndDoesNothing) {
    PlatformTest::LogRecorder log;
    RoutineOwner owner;
    owner.Invoke("Missing", 0);
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_FALSE(owner.IsInvoking("Missing"));
}

TEST_F(FrameTest, ARoutineRunsAtOnceToItsFirstWait) {
    RoutineOwner owner;
    int step = 0;
    const RoutineHandle handle = owner.StartRoutine([](int& s) -> Routine {
        s = 1;
        co_await NextFrame{};
        s = 2;
    }(step));
    // The body has run up to its first co_await inside StartRoutine, before any frame.
    EXPECT_EQ(step, 1);
    EXPECT_TRUE(owner.IsRunning(handle));
    Frames(1);
    EXPECT_EQ(step, 2);
    EXPECT_FALSE(owner.IsRunning(handle));

    // No wait at all: it has ended by the time StartRoutine returns.
    const RoutineHandle quick = owner.StartRoutine([](int& s) -> Routine {
        s = 3;
        // Without a co_await, this co_return is what makes the lambda a coroutine.
        co_return;
    }(step));
    EXPECT_EQ(step, 3);
    EXPECT_FALSE(owner.IsRunning(quick));
}

TEST_F(FrameTest, StoppingByHandleEndsOnlyThatRoutine) {
    RoutineOwner owner;
    int alive = 0, after = 0;
    auto blink = [](int& a, int& n) -> Routine {
        Alive guard(a);
        while (true) {
            co_await NextFrame{};
            ++n;
        }
    };
    // The count covers the whole scheduler, not this owner, so the test compares with the value it
    // found.
    const size_t before = Scheduler::LiveRoutineCount();
    const RoutineHandle first = owner.StartRoutine(blink(alive, after));
    const RoutineHandle second = owner.StartRoutine(blink(alive, after));
    EXPECT_NE(first, second);
    EXPECT_EQ(Scheduler::LiveRoutineCount(), before + 2);
    Frames(3);
    // Two routines over three frames give 6; after the first is stopped, three more frames add 3,
    // which makes 9.
    EXPECT_EQ(after, 6);
    owner.StopRoutine(first);
    // Stopping a suspended routine destroys its coroutine frame at once: the guard's destructor
    // has already run, without another frame.
    EXPECT_EQ(alive, 1);
    EXPECT_FALSE(owner.IsRunning(first));
    EXPECT_TRUE(owner.IsRunning(second));
    Frames(3);
    EXPECT_EQ(after, 9);

    // A handle of another owner, or a stale one, stops nothing.
    RoutineOwner other;
    other.StopRoutine(second);
    owner.StopRoutine(first);
    owner.StopRoutine(RoutineHandle{});
    EXPECT_TRUE(owner.IsRunning(second));
    owner.StopAllRoutines();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(Scheduler::LiveRoutineCount(), before);
}

TEST_F(FrameTest, RoutinesAndDelayedCallsDieWithTheirOwner) {
    int alive = 0, resumed = 0, called = 0;
    {
        RoutineOwner owner;
        owner.StartRoutine([](int& a, int& r) -> Routine {
            Alive guard(a);
            co_await WaitFrames(5); // the awaited routine's frame goes too
            ++r;
        }(alive, resumed));
        // Due on frame 3, while the owner dies after frame 1. The ten frames run afterwards pass
        // both this call and the five-frame wait.
        owner.DelayCall([&] { ++called; }, 0.05f);
        Frames(1);
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
    Frames(10);
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(called, 0);
}

TEST_F(FrameTest, ARoutineMayStopItselfOrDestroyItsOwner) {
    RoutineOwner stopper;
    auto doomed = std::make_unique<RoutineOwner>();
    int alive = 0;
    std::vector<std::string> trace;
    stopper.StartRoutine([](RoutineOwner& self, int& a, std::vector<std::string>& t) -> Routine {
        Alive guard(a);
        co_await NextFrame{};
        // The routine is running, so its coroutine frame cannot be destroyed under it. The stop
        // takes effect when it suspends again: the next line still runs, the code after the next
        // wait does not.
        self.StopAllRoutines();
        t.push_back("goes on to its next wait");
        co_await NextFrame{};
        t.push_back("never");
    }(stopper, alive, trace));
    doomed->StartRoutine([](std::unique_ptr<RoutineOwner>& o, int& a, std::vector<std::string>& t) -> Routine {
        Alive guard(a);
        // Due on frame 30, well within the 41 frames the test runs. The routine reaches its owner
        // through a reference to the test's unique_ptr, which is why that pointer is null
        // afterwards.
        co_await WaitForSeconds{0.5f};
        o.reset(); // destroys the owner of this very routine
        t.push_back("owner destroyed");
        co_await NextFrame{};
        t.push_back("never");
    }(doomed, alive, trace));
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"goes on to its next wait"}));
    // The stopper's guard is gone by the end of frame 1; the one left belongs to the routine still
    // waiting for its half second.
    EXPECT_EQ(alive, 1);
    Frames(40);
    EXPECT_EQ(doomed, nullptr);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(trace, (std::vector<std::string>{"goes on to its next wait", "owner destroyed"}));
}

TEST_F(FrameTest, AFailingRoutineIsLoggedOnceAndEndsItsCaller) {
    PlatformTest::LogRecorder log;
    RoutineOwner owner;
    bool after = false;
    owner.StartRoutine([](bool& a) -> Routine {
        // The exception leaves the inner routine and comes out of this co_await, so the outer one
        // ends here too and never sets its flag. It is logged once for the chain, not once for
        // each routine.
        co_await [](void) -> Routine {
            co_await NextFrame{};
            throw std::runtime_error("level file missing");
        }();
        a = true;
    }(after));
    Frames(3);
    EXPECT_FALSE(after);
    // An assertion, because the next line calls back() on the lines, which needs at least one.
    ASSERT_EQ(log.Count(LogType::Exception), 1u);
    EXPECT_NE(log.lines.back().message.find("level file missing"), std::string::npos);
}

TEST_F(FrameTest, AThrowingWaitConditionEndsOnlyItsRoutine) {
    PlatformTest::LogRecorder log;
    RoutineOwner owner;
    int alive = 0, ticks = 0;
    const RoutineHandle broken = owner.StartRoutine([](int& a) -> Routine {
        Alive guard(a);
        co_await WaitUntil{[]() -> bool { throw std::runtime_error("no such node"); }};
    }(alive));
    owner.StartRoutine(WaitFrames(0)); // ends at once
    // Started after the broken routine, so its three ticks show that the exception does not cut
    // short the routine step for those behind it.
    const RoutineHandle ticker = owner.StartRoutine([](int& t) -> Routine {
        while (true) {
            co_await NextFrame{};
            ++t;
        }
    }(ticks));
    Frames(3);
    EXPECT_FALSE(owner.IsRunning(broken));
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(owner.IsRunning(ticker));
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(log.Count(LogType::Exception), 1u);
}

TEST_F(FrameTest, RoutinesStartedDuringTheRoutineStepWaitForTheNextFrame) {
    RoutineOwner owner;
    std::vector<int64_t> resumed;
    owner.StartRoutine([](RoutineOwner& o, std::vector<int64_t>& r) -> Routine {
        co_await NextFrame{};
        // The inner routine starts during the routine step of frame 1. Even with a wait of 0 s it
        // is not picked up by that same step, so it resumes on frame 2; otherwise routines that
        // keep starting others could hold a frame for ever.
        o.StartRoutine([](std::vector<int64_t>& rr) -> Routine {
            co_await WaitForSeconds{0};
            rr.push_back(Time::frameCount());
        }(r));
    }(owner, resumed));
    Frames(3);
    EXPECT_EQ(resumed, (std::vector<int64_t>{2}));
}

TEST_F(FrameTest, HooksAddedInAFrameStartNextFrameAndRemovedOnesStopAtOnce) {
    PlatformTest::LogRecorder log;
    std::vector<std::string> trace;
    // Declared before the first hook, which captures it by reference; the real id is stored once
    // the hook exists, before any frame runs.
    FrameLoop::HookId second = 0;
    Hook(FramePhase::Update, [&] {
        trace.push_back("first");
        if (Time::frameCount() == 1) {
            Hook(FramePhase::Update, [&] { trace.push_back("added"); });
        }
        if (Time::frameCount() == 3) FrameLoop::RemoveHook(second);
    });
    Hook(FramePhase::Update, [&] { throw std::runtime_error("hook broke"); });
    second = FrameLoop::AddHook(FramePhase::Update, [&] { trace.push_back("second"); });
    // TearDown will remove this id again although the first hook has already done so, so
    // RemoveHook has to accept an id that is gone.
    hooks.push_back(second);
    Frames(3);
    // Frame 1 gives first and second, and adds a hook that does not run yet. Frame 2 gives first,
    // second and added. In frame 3 the first hook removes second before its turn, which leaves
    // first and added. The throwing hook stands between them and stops neither, logging once a
    // frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second", "first", "second", "added", "first", "added"}));
    EXPECT_EQ(log.Count(LogType::Exception), 3u);
}

TEST_F(FrameTest, WorkerCompletionsRunOnTheMainThreadNextFrame) {
    const std::thread::id main = std::this_thread::get_id();
    int ran = 0, offMain = 0;
    std::vector<std::thread> workers;
    // The workers only post. The counters can be plain ints because the closures that change them
    // run later, when the main thread runs a frame.
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (int i = 0; i < 100; ++i)
                MainThreadQueue::Post([&] {
                    ++ran;
                    // The comparison adds 1 for a closure that runs on another thread.
                    offMain += std::this_thread::get_id() != main;
                });
        });
    for (std::thread& t : workers) t.join();
    EXPECT_EQ(MainThreadQueue::Pending(), 400u);
    EXPECT_EQ(ran, 0);
    // A closure posted while the queue is being run waits for the next frame: after one frame the
    // inner one is still pending, and its 1000 arrives with the second.
    MainThreadQueue::Post([&] { MainThreadQueue::Post([&] { ran += 1000; }); });
    Frames(1);
    EXPECT_EQ(ran, 400);
    EXPECT_EQ(offMain, 0);
    EXPECT_EQ(MainThreadQueue::Pending(), 1u);
    Frames(1);
    EXPECT_EQ(ran, 1400);
}

TEST_F(FrameTest, FixedStepTimesAreExactMultiplesOfTheStep) {
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0.0);
    Frames(60);
    EXPECT_EQ(Time::frameCount(), 60);
    EXPECT_DOUBLE_EQ(Time::time(), 1.0);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 1.0);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 60);
    // Marked at frame 60, so the 30 frames that follow count as half a second since the load.
    FrameClock::MarkMainScreenLoaded();
    Frames(30);
    EXPECT_DOUBLE_EQ(Time::timeSinceLevelLoad(), 0.5);
    // With the scale at 0 game time stays at 90/60 = 1.5 s, while real time goes on to 120/60 = 2
    // s.
    Time::SetTimeScale(0);
    Frames(30);
    EXPECT_DOUBLE_EQ(Time::time(), 1.5);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 60);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 2.0);
    // 120 frames have run, so this brings the total to 216,000, exactly one hour. Adding up that
    // many rounded steps could drift beyond the few units in the last place that EXPECT_DOUBLE_EQ
    // allows.
    Frames(3600 * 60 - 120);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup(), 3600.0);
}

TEST_F(FrameTest, RealTimeModeFollowsTheClockAndClampsLongStalls) {
    FrameClock::UseRealTime();
    EXPECT_FALSE(FrameClock::IsFixedStep());
    // The clock is stepped directly, without RunFrame. The first call sets the starting point that
    // the next delta is measured from.
    FrameClock::BeginFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    FrameClock::BeginFrame();
    // The bound lies a millisecond under the sleep to leave room for rounding; the upper bound is
    // the clamp, since a busy machine may sleep much longer.
    EXPECT_GE(Time::unscaledDeltaTime(), 0.019f);
    EXPECT_LT(Time::unscaledDeltaTime(), 1.0f / 3 + 1e-6f);
    EXPECT_GE(Time::realtimeSinceStartup(), 0.019);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    FrameClock::BeginFrame();
    // A stall of 400 ms counts as a third of a second in the delta but in full in the real time,
    // so game time falls behind.
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 3);
    EXPECT_GE(Time::realtimeSinceStartup(), 0.4);
    EXPECT_LT(Time::time(), Time::realtimeSinceStartup());
}

} // namespace
