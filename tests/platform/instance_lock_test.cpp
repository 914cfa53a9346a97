/*
 * Checks that one process owns a data folder at a time and that a later start makes the owner show
 * itself. The tests claim a temporary folder with Acquire and then run frames by hand, because the
 * owner answers requests during a frame and tells the loop when to wake for the next look.
 */
#include "platform/instance_lock.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/frame_clock.h"
#include "platform/frame_loop.h"

#include "test_support.h"

namespace {

using namespace Platform;

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameClock::Reset();
        FrameClock::UseFixedStep();
        ASSERT_FALSE(dir_.path().empty());
    }
    void TearDown() override {
        // The callback refers to a local of the test that has ended by now, so it is dropped
        // before anything else.
        InstanceLock::SetOnShowRequest(nullptr);
        InstanceLock::Release();
        FrameClock::Reset();
    }
    PlatformTest::TempDir dir_;
};

// The window's loop sleeps until the next wake; the socket alone cannot end
// that sleep, so the owner must have asked to look again soon.
TEST_F(InstanceLockTest, AnIdleOwnerWakesWithinATenthOfASecondAndStopsOnRelease) {
    ASSERT_EQ(InstanceLock::Acquire(dir_.path()), InstanceLock::Claim::Owner);
    for (int frame = 0; frame < 3; ++frame) {
        FrameLoop::RunFrame();
        const FrameWake wake = FrameLoop::NextWake();
        ASSERT_TRUE(wake.realTime.has_value()) << "frame " << frame;
        EXPECT_LE(*wake.realTime - Time::realtimeSinceStartup(), 0.1 + 1e-9);
    }

    InstanceLock::Release();
    FrameLoop::RunFrame();
    EXPECT_FALSE(FrameLoop::NextWake().realTime.has_value()) << "nothing left to look at";
}

TEST_F(InstanceLockTest, ALaterStartIsToldAndTheOwnerShowsOnItsNextFrame) {
    ASSERT_EQ(InstanceLock::Acquire(dir_.path()), InstanceLock::Claim::Owner);
    int shown = 0;
    InstanceLock::SetOnShowRequest([&] { ++shown; });

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit ends the child without running the rest of the tests or their clean-up. Its exit
    // status carries the result, as a failed check in the child would not reach the parent.
    if (child == 0) _exit(InstanceLock::Acquire(dir_.path()) == InstanceLock::Claim::OtherRunning ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the later start found the running game";

    // The child has already ended, so its request is waiting, but the callback must not run before
    // a frame does.
    EXPECT_EQ(shown, 0) << "answered on a frame, not at once";
    FrameLoop::RunFrame();
    EXPECT_EQ(shown, 1);
    FrameLoop::RunFrame();
    EXPECT_EQ(shown, 1) << "one start, one show";
}

} // namespace
