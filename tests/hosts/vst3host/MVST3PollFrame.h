#pragma once

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "pluginterfaces/gui/iplugview.h"

// A host's frame with a run loop on poll(2), for editor tests on a real
// display: descriptors and timers registered by handler, each round
// dispatching over a copy of the lists, so a handler may add or remove
// handlers inside its own call. Resize requests are recorded and, with
// answerResizes, answered with onSize inside the request as hosts do; with
// answerLater set, each request is also handed to it at the end of the
// round after the one that made it, as a host whose toolkit lays out its
// window on its next turn answers. One thread; not reference counted (it
// lives on the test's stack).
class MVST3PollFrame : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
{
public:
    explicit MVST3PollFrame(bool answerResizes = false) : answerResizes(answerResizes) {}

    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* rect) override
    {
        resizes.emplace_back(rect->getWidth(), rect->getHeight());
        if (answerLater)
        {
            if (unanswered > 0)
                ++overlapping;
            ++unanswered;
            laterAnswers.push_back({view, rect->getWidth(), rect->getHeight()});
        }
        if (answerResizes && view != nullptr)
            view->onSize(rect);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override
    {
        fds.emplace_back(handler, fd);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override
    {
        std::erase_if(fds, [&](auto const& f) { return f.first == handler; });
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval ms) override
    {
        timers.push_back({handler, ms, Now() + std::int64_t(ms)});
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override
    {
        std::erase_if(timers, [&](Timer const& t) { return t.handler == handler; });
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(Steinberg::TUID const iid, void** obj) override
    {
        using Steinberg::FUnknownPrivate::iidEqual;
        if (iidEqual(iid, Steinberg::Linux::IRunLoop::iid))
        {
            *obj = static_cast<Steinberg::Linux::IRunLoop*>(this);
            return Steinberg::kResultOk;
        }
        if (iidEqual(iid, Steinberg::IPlugFrame::iid) || iidEqual(iid, Steinberg::FUnknown::iid))
        {
            *obj = static_cast<Steinberg::IPlugFrame*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 2; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    static std::int64_t Now()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // One round: readable descriptors, then due timers; waits up to 5 ms.
    void RunOnce()
    {
        std::vector<LaterAnswer> const due = std::move(laterAnswers);
        laterAnswers.clear();
        RunRound();
        for (LaterAnswer const& a : due)
        {
            --unanswered;
            if (answerLater)
                answerLater(a.view, a.width, a.height);
        }
    }
    void RunRound()
    {
        std::vector<pollfd> polled;
        for (auto const& f : fds)
            polled.push_back({f.second, POLLIN, 0});
        ::poll(polled.data(), polled.size(), 5);
        auto const copy = fds;
        for (std::size_t i = 0; i < polled.size(); ++i)
            if ((polled[i].revents & POLLIN) != 0 && std::find(fds.begin(), fds.end(), copy[i]) != fds.end())
                copy[i].first->onFDIsSet(copy[i].second);
        std::vector<Steinberg::Linux::ITimerHandler*> due;
        for (Timer& t : timers)
            if (Now() >= t.due)
            {
                t.due = Now() + std::int64_t(t.period);
                due.push_back(t.handler);
            }
        for (Steinberg::Linux::ITimerHandler* h : due)
            if (std::any_of(timers.begin(), timers.end(), [&](Timer const& t) { return t.handler == h; }))
            {
                ++ticks;
                h->onTimer();
            }
    }
    // Rounds until done answers true; false after three seconds.
    bool RunUntil(std::function<bool()> const& done)
    {
        std::int64_t const end = Now() + 3000;
        while (!done())
        {
            if (Now() > end)
                return false;
            RunOnce();
        }
        return true;
    }

    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        Steinberg::Linux::TimerInterval period;
        std::int64_t due;
    };
    struct LaterAnswer
    {
        Steinberg::IPlugView* view;
        int width, height;
    };
    bool answerResizes;
    std::function<void(Steinberg::IPlugView* view, int width, int height)> answerLater;
    std::vector<LaterAnswer> laterAnswers;
    // Requests handed to answerLater not answered yet, and the requests
    // made while another was unanswered.
    int unanswered = 0;
    int overlapping = 0;
    std::vector<std::pair<Steinberg::Linux::IEventHandler*, int>> fds;
    std::vector<Timer> timers;
    std::vector<std::pair<int, int>> resizes;
    int ticks = 0;
};
