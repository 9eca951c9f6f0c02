// Timers that follow the current run loop: installed on it when started,
// moved when another loop becomes current, waiting without one (and then
// fired by RunIfDue on the clock), stopped or destroyed from their own
// callback.
#include "linux/MRunLoop.h"

#include <gtest/gtest.h>

#include <memory>

#include "MPlatformClock.h"
#include "support/gui/MFakeRunLoop.h"

TEST(RunLoopTimer, FollowsTheCurrentLoopAndWaitsWithoutOne)
{
    ASSERT_EQ(MRunLoop::GetCurrent(), nullptr);
    int fired = 0;
    MRunLoopTimer timer([&] { ++fired; });
    timer.Start(10);
    EXPECT_TRUE(timer.IsPending());
    MFakeRunLoop first, second;
    first.MakeCurrent();
    EXPECT_FALSE(timer.IsPending());
    EXPECT_EQ(first.GetTimerCount(), 1);
    first.Advance(25);
    EXPECT_EQ(fired, 2);
    second.MakeCurrent();
    EXPECT_EQ(first.GetTimerCount(), 0);
    EXPECT_EQ(second.GetTimerCount(), 1);
    second.Advance(10);
    EXPECT_EQ(fired, 3);
    MRunLoop::SetCurrent(nullptr);
    EXPECT_EQ(second.GetTimerCount(), 0);
    EXPECT_TRUE(timer.IsPending());
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    first.MakeCurrent();
    EXPECT_EQ(first.GetTimerCount(), 0) << "a stopped timer is not installed";
    MRunLoop::SetCurrent(nullptr);
}

// Start on a running timer replaces it: one timer, the next firing a whole
// new period after the call.
TEST(RunLoopTimer, StartRestartsWithTheNewPeriod)
{
    MFakeRunLoop loop;
    loop.MakeCurrent();
    int fired = 0;
    MRunLoopTimer timer([&] { ++fired; });
    timer.Start(40);
    loop.Advance(80);
    EXPECT_EQ(fired, 2);
    loop.Advance(30);
    timer.Start(100);
    EXPECT_EQ(loop.GetTimerCount(), 1);
    loop.Advance(99);
    EXPECT_EQ(fired, 2);
    loop.Advance(1);
    EXPECT_EQ(fired, 3);
    MRunLoop::SetCurrent(nullptr);
}

// A callback may stop its own timer, another one, or destroy its own;
// nothing fires after.
TEST(RunLoopTimer, ACallbackMayStopOrDestroyItsOwnTimer)
{
    MFakeRunLoop loop;
    loop.MakeCurrent();
    int selfStopped = 0;
    MRunLoopTimer* self = nullptr;
    MRunLoopTimer stopsItself(
        [&]
        {
            ++selfStopped;
            self->Stop();
        });
    self = &stopsItself;
    stopsItself.Start(4);
    int stopped = 0;
    MRunLoopTimer stopping([&] { ++stopped; });
    stopping.Start(5);
    MRunLoopTimer stopper([&] { stopping.Stop(); });
    stopper.Start(12);
    std::unique_ptr<MRunLoopTimer> gone;
    int goneFired = 0;
    gone = std::make_unique<MRunLoopTimer>(
        [&]
        {
            ++goneFired;
            gone.reset();
        });
    gone->Start(3);
    loop.Advance(30);
    EXPECT_EQ(selfStopped, 1);
    EXPECT_EQ(stopped, 2);
    EXPECT_EQ(goneFired, 1);
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(loop.GetTimerCount(), 1) << "only the stopper is left";
    MRunLoop::SetCurrent(nullptr);
}

// Without a loop, RunIfDue fires a started timer once a period has passed
// since it started or last fired.
TEST(RunLoopTimer, WithoutALoopRunIfDueFiresOnThePeriod)
{
    MPlatformSetManualClock(true, 500);
    int fired = 0;
    MRunLoopTimer timer([&] { ++fired; });
    EXPECT_FALSE(timer.RunIfDue()) << "not started";
    timer.Start(20);
    MPlatformAdvanceClock(19);
    EXPECT_FALSE(timer.RunIfDue());
    MPlatformAdvanceClock(1);
    EXPECT_TRUE(timer.RunIfDue());
    MPlatformAdvanceClock(45);
    EXPECT_TRUE(timer.RunIfDue());
    EXPECT_FALSE(timer.RunIfDue()) << "once, however late";
    EXPECT_EQ(fired, 2);
    MPlatformSetManualClock(false);
}

// Without a loop, RunAllDue fires every started timer whose period has
// passed, once, and skips one that an earlier callback destroyed.
TEST(RunLoopTimer, RunAllDueFiresEveryDueTimerWithoutALoop)
{
    ASSERT_EQ(MRunLoop::GetCurrent(), nullptr);
    int first = 0, second = 0, later = 0;
    auto victim = std::make_unique<MRunLoopTimer>([&] { ++second; });
    MRunLoopTimer killer(
        [&]
        {
            ++first;
            victim.reset();
        });
    MRunLoopTimer notDue([&] { ++later; });
    killer.Start(0);
    victim->Start(0);
    notDue.Start(1000000);
    EXPECT_EQ(MRunLoopTimer::RunAllDue(), 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(later, 0);
    MFakeRunLoop loop;
    loop.MakeCurrent();
    EXPECT_EQ(MRunLoopTimer::RunAllDue(), 0) << "timers on a loop run there";
    MRunLoop::SetCurrent(nullptr);
}
