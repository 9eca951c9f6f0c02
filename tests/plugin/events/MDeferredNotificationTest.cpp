#include "events/MDeferredNotification.h"

#include "events/MRealTimeScope.h"
#include "kernel/events/MEventTestSupport.h"
#include "parameters/MParameterDouble.h"
#include "values/MValuePercents.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MDeferredNotificationTestFile
{

namespace
{

// An event with a handler that notes its name, and its notification.
class Source : public MEventTarget
{
public:
    Source(char const* name, std::string& log) : name(name), log(log) { event.Add(this, &Source::OnEvent); }

    void OnEvent(MOnNotifyParams&) { log += name; }

    char const* name;
    std::string& log;
    MEvent<MOnNotifyParams> event;
    MDeferredNotification notification{event, MOnNotifyParams()};
};

void Service()
{
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
}

// Waits at most ten seconds for the flag; a hang fails instead of blocking.
bool WaitFor(std::atomic<bool> const& flag)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag.load(std::memory_order_acquire))
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

using Percent = MParameterDoubleT<MValuePercents>;

// Counts the runs of a parameter's change handlers and what they saw.
class ChangeCounter : public MEventTarget
{
public:
    explicit ChangeCounter(Percent& parameter) : parameter(parameter)
    {
        parameter.OnChange.Add(this, &ChangeCounter::OnChange);
    }
    void OnChange(MOnNotifyParams&)
    {
        ++runs;
        seen = parameter.GetParameterEdited();
    }

    Percent& parameter;
    int runs = 0;
    double seen = -1.0;
};

// Notes "P" and the edited value for each run of a parameter's change
// handlers.
class ChangeLog : public MEventTarget
{
public:
    ChangeLog(Percent& parameter, std::string& log) : parameter(parameter), log(log)
    {
        parameter.OnChange.Add(this, &ChangeLog::OnChange);
    }
    void OnChange(MOnNotifyParams&)
    {
        log += "P";
        seen = parameter.GetParameterEdited();
    }

    Percent& parameter;
    std::string& log;
    double seen = -1.0;
};

class DeferredNotification : public EventLockTest
{
protected:
    void TearDown() override { Service(); }
};

} // namespace

TEST_F(DeferredNotification, RealTimeRequestsWaitForTheServiceOnceEachInOrder)
{
    std::string log;
    Source a("A", log), b("B", log);
    {
        MRealTimeScope audio;
        b.notification.QueueOnce();
        a.notification.QueueOnce();
        b.notification.QueueOnce();
    }
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 0) << "the real-time path takes no event lock";
    EXPECT_TRUE(MDeferredNotification::HasPending());
    EXPECT_TRUE(b.notification.IsHandedOff());
    MDeferredNotification::ServicePending();
    EXPECT_FALSE(MDeferredNotification::HasPending());
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 2);
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(log, "BA");
}

// A pair queued in one call runs what its two requests one after the other
// run: from each pending state of the two, on the audio thread and on an
// ordinary one, each event once, the earlier requests' order kept.
TEST_F(DeferredNotification, PairRequestRunsWhatItsTwoRequestsRun)
{
    struct Case
    {
        bool firstPending;
        bool secondPending;
        bool realTime;
    };
    Case const cases[] = {{false, false, true},  {true, false, true},  {false, true, true},  {true, true, true},
                          {false, false, false}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (Case const& c : cases)
    {
        std::string logs[2];
        for (int way = 0; way < 2; ++way)
        {
            Source a("A", logs[way]), b("B", logs[way]), earlier("E", logs[way]);
            {
                MRealTimeScope audio;
                earlier.notification.QueueOnce();
                if (c.secondPending)
                    b.notification.QueueOnce();
                if (c.firstPending)
                    a.notification.QueueOnce();
            }
            auto queue = [&]
            {
                if (way == 0)
                {
                    a.notification.QueueOnce();
                    b.notification.QueueOnce();
                }
                else
                    MDeferredNotification::QueueOnceBoth(a.notification, b.notification);
            };
            if (c.realTime)
            {
                MRealTimeScope audio;
                queue();
            }
            else
                queue();
            EXPECT_FALSE(c.realTime && !a.notification.IsHandedOff()) << way;
            EXPECT_FALSE(c.realTime && !b.notification.IsHandedOff()) << way;
            Service();
        }
        EXPECT_EQ(logs[1], logs[0]) << c.firstPending << c.secondPending << c.realTime;
        EXPECT_EQ(logs[1].size(), 3u) << c.firstPending << c.secondPending << c.realTime;
    }
}

TEST_F(DeferredNotification, OrdinaryRequestServicesTheHandOffFirstAndStillCoalesces)
{
    std::string log;
    Source a("A", log), b("B", log);
    {
        MRealTimeScope audio;
        a.notification.QueueOnce();
    }
    b.notification.QueueOnce();
    a.notification.QueueOnce();
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 2);
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(log, "AB");
}

// The pending mark that lets a real-time request return at once is its own
// request's: a service clears it, so the next real-time request is handed
// off again, and an ordinary request of the same source still goes to the
// event (the hand-off serviced first) instead of stopping at the mark.
TEST_F(DeferredNotification, PendingMarkStopsOnlyRealTimeRequestsUntilTheService)
{
    std::string log;
    Source a("A", log);
    for (int round = 0; round < 3; ++round)
    {
        {
            MRealTimeScope audio;
            a.notification.QueueOnce();
            a.notification.QueueOnce();
        }
        EXPECT_TRUE(a.notification.IsHandedOff()) << round;
        Service();
        EXPECT_FALSE(a.notification.IsHandedOff()) << round;
    }
    EXPECT_EQ(log, "AAA");
    {
        MRealTimeScope audio;
        a.notification.QueueOnce();
    }
    a.notification.QueueOnce();
    EXPECT_FALSE(a.notification.IsHandedOff());
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 1) << "queued once, from the hand-off or the request";
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(log, "AAAA");
}

TEST_F(DeferredNotification, DestroyedSourceLeavesTheHandOff)
{
    std::string log;
    auto a = std::make_unique<Source>("A", log);
    auto b = std::make_unique<Source>("B", log);
    auto c = std::make_unique<Source>("C", log);
    {
        MRealTimeScope audio;
        a->notification.QueueOnce();
        b->notification.QueueOnce();
        c->notification.QueueOnce();
    }
    b.reset();
    Service();
    EXPECT_EQ(log, "AC");
}

// A parameter is its own request: its changes wait in the same hand-off as
// the notifications, in the order they came, and one destroyed while its
// change waits leaves the hand-off without running.
TEST_F(DeferredNotification, ParameterChangesShareTheHandOffInOrder)
{
    std::string log;
    Source a("A", log), c("C", log);
    auto parameter = std::make_unique<Percent>();
    auto changes = std::make_unique<ChangeLog>(*parameter, log);
    for (bool destroy : {false, true})
    {
        log.clear();
        {
            MRealTimeScope audio;
            a.notification.QueueOnce();
            EXPECT_TRUE(parameter->SetParameterEdited(destroy ? 0.75 : 0.25));
            c.notification.QueueOnce();
            EXPECT_TRUE(parameter->SetParameterEdited(0.5)) << "a second change while one waits";
        }
        EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), 0);
        if (destroy)
        {
            changes.reset();
            parameter.reset();
        }
        MDeferredNotification::ServicePending();
        EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), destroy ? 2 : 3) << destroy;
        MEventProcessor::Global.ExecuteEvents();
        EXPECT_EQ(log, destroy ? "AC" : "APC");
        if (!destroy)
        {
            EXPECT_EQ(changes->seen, 0.5);
        }
    }
}

TEST_F(DeferredNotification, AutomationThreadWhileTheMainThreadServicesEvents)
{
    Percent parameter;
    parameter.SetD(nullptr, "Mix", "", "");
    ChangeCounter counter(parameter);
    constexpr int edits = 20000;
    std::atomic<bool> finished{false};
    std::latch start(2);
    std::thread audio(
        [&]
        {
            MRealTimeScope realTime;
            start.arrive_and_wait();
            for (int i = 1; i <= edits; ++i)
            {
                double const ratio = static_cast<double>(i) / edits;
                if (parameter.SetParameterEdited(ratio))
                    parameter.SetParameterProcessing(parameter.GetParameterEdited());
                (void)parameter.GetProcessingValue();
            }
            finished.store(true, std::memory_order_release);
        });
    start.arrive_and_wait();
    while (!finished.load(std::memory_order_acquire))
    {
        Service();
        (void)parameter.GetParameterEdited();
        (void)parameter.GetParameterProcessing();
    }
    audio.join();
    Service();
    EXPECT_GE(counter.runs, 1);
    EXPECT_LE(counter.runs, edits);
    EXPECT_EQ(counter.seen, 1.0) << "the last run saw the last edit";
    EXPECT_EQ(parameter.GetProcessingValue(), 1.0);
}

TEST_F(DeferredNotification, AutomationThreadFinishesWhileAnotherThreadHoldsTheEventLock)
{
    Percent parameter;
    parameter.SetD(nullptr, "Mix", "", "");
    ChangeCounter counter(parameter);
    std::atomic<bool> finished{false};
    std::optional<MEventSynchronizer> held;
    held.emplace();
    std::thread audio(
        [&]
        {
            MRealTimeScope realTime;
            for (int i = 1; i <= 100; ++i)
            {
                parameter.SetParameterEdited(i / 100.0);
                parameter.SetParameterProcessing(i / 100.0);
                parameter.NotifyChanged(1, 0, 1);
            }
            finished.store(true, std::memory_order_release);
        });
    bool const finishedUnderLock = WaitFor(finished);
    held.reset();
    audio.join();
    EXPECT_TRUE(finishedUnderLock);
    Service();
    EXPECT_EQ(counter.runs, 1);
    EXPECT_EQ(counter.seen, 1.0);
}

} // namespace MDeferredNotificationTestFile
