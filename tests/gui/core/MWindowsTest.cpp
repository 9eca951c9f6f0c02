#include "core/MWindows.h"

#include <gtest/gtest.h>

#include "kernel/events/MEventTestSupport.h"

#include <memory>
#include <thread>

#include "core/MControl.h"
#include "runtime/MException.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace
{
class Counter : public MControl
{
public:
    int calls = 0;
    void OnNotify(MOnNotifyParams& p)
    {
        ++calls;
        if (p.Value == 1)
            throw 5;
        if (p.Value == 2)
            throw MException("quiet");
    }
};

using TimerEvent = EventLockTest;
} // namespace

// Deferred events run on the tick and nowhere else; failing handlers do not
// end the tick.
TEST_F(TimerEvent, TickRunsTheDeferredEvents)
{
    MEventProcessor::Global.ExecuteEvents();
    Counter c;
    MEvent<MOnNotifyParams> event;
    event.Add(&c, &Counter::OnNotify);
    std::thread raiser(
        [&]
        {
            for (long long v : {0, 1, 2, 0})
                event.Execute(&MEventProcessor::Global, MOnNotifyParams(nullptr, &c, v));
        });
    raiser.join();
    EXPECT_EQ(c.calls, 0);
    MWindows::OnTimer();
    EXPECT_EQ(c.calls, 4);
    MWindows::OnTimer();
    EXPECT_EQ(c.calls, 4);
#if defined(__x86_64__)
    EXPECT_EQ(_mm_getcsr() & 0x8040u, 0x8040u);
#endif
}

// A control that goes before the tick leaves a queued record without
// handlers: the tick runs nothing.
TEST_F(TimerEvent, DestroyedControlIsNotCalledByTheTick)
{
    MEvent<MOnNotifyParams> event;
    auto c = std::make_unique<Counter>();
    event.Add(c.get(), &Counter::OnNotify);
    event.Execute(&MEventProcessor::Global, MOnNotifyParams(nullptr, c.get(), 0));
    c.reset();
    EXPECT_EQ(event.GetHandlerCount(), 0);
    MWindows::OnTimer();
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 0);
}
