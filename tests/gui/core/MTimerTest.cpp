// The GUI's timer on the fake run loop: its period, restarts, destruction,
// its listeners, and the plug-in core's timers on the same loop.
#include "core/MTimer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MPluginServices.h"
#include "runtime/MException.h"
#include "support/gui/MFakeRunLoop.h"
#include "support/gui/MTestGui.h"

namespace MTimerTest
{
// Writes down the fake clock at every tick.
class Counted : public MTimer
{
public:
    explicit Counted(MFakeRunLoop& loop) : loop(loop) {}
    void OnTimer() override { ticks.push_back(int(loop.Now())); }
    MFakeRunLoop& loop;
    std::vector<int> ticks;
};

class Listener : public MEventTarget
{
public:
    Listener(std::vector<std::string>& log, char const* name, int fail) : log(log), name(name), fail(fail) {}
    void OnNotify(MOnNotifyParams&)
    {
        log.push_back(name);
        if (fail == 1)
            throw 1;
        if (fail == 2)
            throw MException(MStringT<60>("quiet"));
    }
    std::vector<std::string>& log;
    char const* name;
    int fail;
};

struct Core
{
    static void Tick(void* owner) { ++*static_cast<int*>(owner); }
};
} // namespace MTimerTest

TEST(Timer, TicksEveryPeriodRestartsOnStartAndNeverAfterDestruction)
{
    MFakeRunLoop loop;
    loop.MakeCurrent();
    auto timer = std::make_unique<MTimerTest::Counted>(loop);
    EXPECT_FALSE(timer->IsRunning());
    timer->Start(40);
    EXPECT_TRUE(timer->IsRunning());
    loop.Advance(130);
    timer->Start(100);
    loop.Advance(250);
    EXPECT_EQ(timer->ticks, (std::vector<int>{40, 80, 120, 230, 330}));
    timer.reset();
    EXPECT_EQ(loop.GetTimerCount(), 0);
    loop.Advance(1000);
}

// The base OnTimer runs the listeners at once in the order they were added;
// a failing one does not stop the others (an unexpected exception is
// reported).
TEST(Timer, TheBaseTickRunsTheListenersInOrder)
{
    MFatalExceptionLog fatal;
    MFakeRunLoop loop;
    loop.MakeCurrent();
    std::vector<std::string> log;
    MTimerTest::Listener a(log, "a", 1), b(log, "b", 2), c(log, "c", 0);
    MTimer timer;
    timer.OnNotify.Add(&a, &MTimerTest::Listener::OnNotify);
    timer.OnNotify.Add(&b, &MTimerTest::Listener::OnNotify);
    timer.OnNotify.Add(&c, &MTimerTest::Listener::OnNotify);
    timer.Start(5);
    loop.Advance(5);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(fatal.Texts(), (std::vector<std::string>{"SYSTEM EXCEPTION! MEvent::ExecuteImmediately"}));
}

// The plug-in core's timers (MPluginTimers::StartTimer) run on the current
// loop; a handle the GUI did not make is not its to stop.
TEST(Timer, ThePluginCoresTimersRunOnTheCurrentLoop)
{
    ASSERT_NE(MPluginTimers::Installed.Get(), nullptr);
    MFakeRunLoop loop;
    loop.MakeCurrent();
    int ticks = 0;
    void* const handle = MPluginTimers::Installed.Get()->StartTimer(100, &MTimerTest::Core::Tick, &ticks);
    ASSERT_NE(handle, nullptr);
    loop.Advance(250);
    EXPECT_EQ(ticks, 2);
    int foreign = 0;
    MPluginTimers::Installed.Get()->StopTimer(&foreign);
    loop.Advance(100);
    EXPECT_EQ(ticks, 3);
    MPluginTimers::Installed.Get()->StopTimer(handle);
    loop.Advance(1000);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(loop.GetTimerCount(), 0);
}

// A period of 0 fires once, at the loop's next turn (within its 1 ms), and the timer is
// stopped afterwards.
TEST(Timer, APeriodOfZeroFiresOnce)
{
    MFakeRunLoop loop;
    loop.MakeCurrent();
    MTimerTest::Counted timer(loop);
    loop.Advance(7);
    timer.Start(0);
    loop.Advance(100);
    ASSERT_EQ(timer.ticks.size(), 1u);
    EXPECT_LE(timer.ticks[0], 8);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(loop.GetTimerCount(), 0);
}
