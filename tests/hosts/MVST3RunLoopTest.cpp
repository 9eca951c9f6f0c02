// The run loop over a VST 3 host's Linux::IRunLoop: one handler object per
// descriptor and per timer, each removable from inside its own callback,
// and the process-wide current loop handed from one attached view to the
// next.
#include "vst3/MVST3RunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "linux/MRunLoop.h"
#include "vst3/MVST3PluginFactory.h"

namespace MVST3RunLoopTest
{
using namespace Steinberg;

// A host loop as a host keeps it: lists of registered handlers, each
// dispatch over a copy of the list, handlers unregistered meanwhile
// skipped; like some hosts it keeps no reference of its own while it calls.
class HostLoop : public Linux::IRunLoop
{
public:
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        handler->addRef();
        fds.push_back({handler, fd});
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        auto const found = std::find_if(fds.begin(), fds.end(), [&](auto const& f) { return f.first == handler; });
        if (found == fds.end())
            return kInvalidArgument;
        fds.erase(found);
        handler->release();
        return kResultOk;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        if (handler == nullptr)
            return kInvalidArgument;
        handler->addRef();
        timers.push_back({handler, ms});
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        auto const found =
            std::find_if(timers.begin(), timers.end(), [&](auto const& t) { return t.first == handler; });
        if (found == timers.end())
            return kInvalidArgument;
        timers.erase(found);
        handler->release();
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(TUID const iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++references; }
    uint32 PLUGIN_API release() override { return --references; }

    void FireTimers()
    {
        auto const copy = timers;
        for (auto const& t : copy)
            if (std::find(timers.begin(), timers.end(), t) != timers.end())
                t.first->onTimer();
    }
    void FireFd(int fd)
    {
        auto const copy = fds;
        for (auto const& f : copy)
            if (f.second == fd && std::find(fds.begin(), fds.end(), f) != fds.end())
                f.first->onFDIsSet(fd);
    }
    int Handlers() const { return int(fds.size() + timers.size()); }
    std::vector<Linux::TimerInterval> Periods() const
    {
        std::vector<Linux::TimerInterval> p;
        for (auto const& t : timers)
            p.push_back(t.second);
        return p;
    }

    std::vector<std::pair<Linux::IEventHandler*, int>> fds;
    std::vector<std::pair<Linux::ITimerHandler*, Linux::TimerInterval>> timers;
    uint32 references = 1;
};

// Each timer and each descriptor is a handler of its own; removing one,
// also inside its own callback or another's, leaves the rest registered;
// the loop's destruction unregisters what is left and gives back every
// reference it took on the host's loop.
TEST(VST3RunLoop, OneHandlerPerTimerAndDescriptorRemovableInsideCallbacks)
{
    HostLoop host;
    {
        MVST3RunLoop loop(host);
        EXPECT_EQ(host.references, 2u);
        int a = 0, b = 0, fdCalls = 0;
        int idA = 0;
        idA = loop.AddTimer(25,
                            [&]
                            {
                                ++a;
                                loop.RemoveTimer(idA);
                            });
        int const idB = loop.AddTimer(0, [&] { ++b; });
        loop.AddFd(7,
                   [&]
                   {
                       ++fdCalls;
                       loop.RemoveFd(7);
                       loop.AddFd(9, [&] { fdCalls += 10; });
                   });
        EXPECT_EQ(host.Periods(), (std::vector<Linux::TimerInterval>{25, 1}));
        EXPECT_EQ(host.Handlers(), 3);
        EXPECT_NE(idA, idB);

        host.FireTimers();
        host.FireTimers();
        EXPECT_EQ(a, 1) << "removed inside its own callback";
        EXPECT_EQ(b, 2);
        host.FireFd(7);
        host.FireFd(7);
        host.FireFd(9);
        EXPECT_EQ(fdCalls, 11);
        EXPECT_EQ(host.Handlers(), 2);
        EXPECT_EQ(loop.GetHandlerCount(), 2);
        loop.RemoveTimer(12345); // unknown: ignored
        loop.RemoveFd(3);
        EXPECT_EQ(host.Handlers(), 2);
    }
    EXPECT_EQ(host.Handlers(), 0);
    EXPECT_EQ(host.references, 1u);
}

// Two views attached with two host loops, removed in either order: the
// first view's loop is current (a started MRunLoopTimer runs there); when
// the view whose loop is current goes, the other view's loop takes over,
// and with none left the timer waits for a loop with no handler left
// behind.
TEST(VST3RunLoop, CurrentLoopIsHandedOverBetweenAttachedViews)
{
    struct Case
    {
        bool firstGoesFirst;
    };
    for (Case const c : {Case{true}, Case{false}})
    {
        SCOPED_TRACE(c.firstGoesFirst);
        ASSERT_EQ(MRunLoop::GetCurrent(), nullptr);
        HostLoop one, two;
        int ticks = 0;
        MRunLoopTimer timer([&] { ++ticks; });
        timer.Start(25);
        int const viewA = 0, viewB = 0;
        MVST3EditorRunLoop::Attach(&viewA, &one);
        MVST3EditorRunLoop::Attach(&viewB, &two);
        EXPECT_EQ(MVST3EditorRunLoop::GetAttachedCount(), 2);
        ASSERT_NE(MVST3EditorRunLoop::GetCurrent(), nullptr);
        EXPECT_EQ(MRunLoop::GetCurrent(), MVST3EditorRunLoop::GetCurrent());
        EXPECT_EQ(one.Periods(), (std::vector<Linux::TimerInterval>{25}));
        EXPECT_EQ(two.Handlers(), 0);
        one.FireTimers();
        EXPECT_EQ(ticks, 1);

        MVST3EditorRunLoop::Detach(c.firstGoesFirst ? &viewA : &viewB);
        if (c.firstGoesFirst)
        {
            EXPECT_EQ(one.Handlers(), 0);
            EXPECT_EQ(two.Periods(), (std::vector<Linux::TimerInterval>{25}));
            two.FireTimers();
        }
        else
        {
            EXPECT_EQ(two.Handlers(), 0) << "the current loop stays";
            one.FireTimers();
        }
        EXPECT_EQ(ticks, 2);
        MVST3EditorRunLoop::Detach(c.firstGoesFirst ? &viewB : &viewA);
        EXPECT_EQ(MVST3EditorRunLoop::GetAttachedCount(), 0);
        EXPECT_EQ(MRunLoop::GetCurrent(), nullptr);
        EXPECT_EQ(one.Handlers() + two.Handlers(), 0);
        EXPECT_TRUE(timer.IsPending());
        EXPECT_EQ(one.references, 1u);
        EXPECT_EQ(two.references, 1u);
    }
}

// The factory keeps the host's context and finds the run loop in it.
TEST(VST3RunLoop, FactoryHostContextOffersItsRunLoop)
{
    HostLoop host;
    PFactoryInfo info("Vendor", "", "", PFactoryInfo::kUnicode);
    auto* factory = new MVST3PluginFactory(info);
    MVST3PluginFactory* const before = MVST3PluginFactory::Instance;
    MVST3PluginFactory::Instance = factory;
    EXPECT_EQ(MVST3PluginFactory::GetHostRunLoop(), nullptr);
    EXPECT_EQ(factory->setHostContext(&host), kResultOk);
    EXPECT_EQ(MVST3PluginFactory::GetHostRunLoop(), &host);
    EXPECT_EQ(host.references, 2u);
    factory->release();
    MVST3PluginFactory::Instance = before;
    EXPECT_EQ(host.references, 1u);
}

} // namespace MVST3RunLoopTest
