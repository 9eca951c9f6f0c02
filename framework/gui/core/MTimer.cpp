#include "core/MTimer.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "MPluginServices.h"

// A period of 0 fires once: the run loops repeat every interval (theirs
// made at least 1 ms), so the timer stops itself before its tick.
MTimer::MTimer()
    : timer(
          [this]
          {
              if (timer.GetPeriod() <= 0)
                  timer.Stop();
              OnTimer();
          })
{
}

MTimer::~MTimer()
{
    timer.Stop();
}

void MTimer::Start(int milliseconds)
{
    timer.Start(milliseconds);
}

void MTimer::Stop()
{
    timer.Stop();
}

void MTimer::OnTimer()
{
    MOnNotifyParams params;
    OnNotify.ExecuteImmediately(params);
}

// The plug-in core's timers (the interface timer of every plug-in) run on
// the current run loop as the GUI's own do. Set from this file's static
// initialisation: the window registry is an MTimer, so every program with
// a GUI module links it.
namespace MTimerServices
{
struct CoreTimer
{
    CoreTimer(void (*theTick)(void*), void* theOwner) : tick(theTick), owner(theOwner), timer([this] { tick(owner); })
    {
    }
    void (*tick)(void*);
    void* owner;
    MRunLoopTimer timer;
};

// The handles given out: a handle that another timer service made (a test
// host's) is not ours to delete.
std::mutex Guard;
// Never destroyed, like the run loop's list of timers: plug-in interfaces
// stop their timers during the exit-time destruction of modules. Like that
// list it lives in static storage and lets its buffer go when the last
// timer stops: an unloaded module leaves nothing allocated behind.
std::vector<CoreTimer*>& Live()
{
    alignas(std::vector<CoreTimer*>) static unsigned char storage[sizeof(std::vector<CoreTimer*>)];
    static auto* const live = new (storage) std::vector<CoreTimer*>;
    return *live;
}

void* StartTimer(int milliseconds, void (*tick)(void* owner), void* owner)
{
    if (tick == nullptr)
        return nullptr;
    auto* timer = new CoreTimer(tick, owner);
    {
        std::lock_guard<std::mutex> lock(Guard);
        Live().push_back(timer);
    }
    timer->timer.Start(milliseconds);
    return timer;
}

void StopTimer(void* handle)
{
    {
        std::lock_guard<std::mutex> lock(Guard);
        std::vector<CoreTimer*>& live = Live();
        auto const it = std::find(live.begin(), live.end(), static_cast<CoreTimer*>(handle));
        if (it == live.end())
            return;
        live.erase(it);
        if (live.empty())
            std::vector<CoreTimer*>().swap(live);
    }
    delete static_cast<CoreTimer*>(handle);
}

bool RunTimerIfDue(void* handle)
{
    CoreTimer* timer = nullptr;
    {
        std::lock_guard<std::mutex> lock(Guard);
        std::vector<CoreTimer*>& live = Live();
        auto const it = std::find(live.begin(), live.end(), static_cast<CoreTimer*>(handle));
        if (it == live.end())
            return false;
        timer = *it;
    }
    // Outside the guard: the tick may start or stop timers. Only the main
    // thread stops the interface's timer, and it is the caller.
    return timer->timer.RunIfDue();
}

struct Timers final : MPluginTimers
{
    void* StartTimer(int milliseconds, void (*tick)(void* owner), void* owner) override
    {
        return MTimerServices::StartTimer(milliseconds, tick, owner);
    }
    void StopTimer(void* handle) override { MTimerServices::StopTimer(handle); }
    bool RunTimerIfDue(void* handle) override { return MTimerServices::RunTimerIfDue(handle); }
};

[[maybe_unused]] MPluginTimers* const Installed = MPluginTimers::Installed.Install(&MProcessService<Timers>());
} // namespace MTimerServices
