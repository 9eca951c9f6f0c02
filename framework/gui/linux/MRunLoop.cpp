#include "MRunLoop.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "MPlatformClock.h"

namespace MRunLoopState
{
// The current loop and the started timers, both under Guard.
std::mutex Guard;
MRunLoop* Current = nullptr;

// Never destroyed: timers stop during the exit-time destruction of the
// modules that own them, after this unit's statics may have gone. The list
// lives in static storage, not on the heap, and lets its buffer go when the
// last timer stops, so that a plug-in module unloaded with its timers
// stopped leaves nothing allocated behind.
std::vector<MRunLoopTimer*>& Started()
{
    alignas(std::vector<MRunLoopTimer*>) static unsigned char storage[sizeof(std::vector<MRunLoopTimer*>)];
    static auto* const timers = new (storage) std::vector<MRunLoopTimer*>;
    return *timers;
}
} // namespace MRunLoopState

MRunLoop::~MRunLoop() = default;

MRunLoop* MRunLoop::GetCurrent()
{
    std::lock_guard<std::mutex> lock(MRunLoopState::Guard);
    return MRunLoopState::Current;
}

void MRunLoop::SetCurrent(MRunLoop* loop)
{
    std::lock_guard<std::mutex> lock(MRunLoopState::Guard);
    if (MRunLoopState::Current == loop)
        return;
    MRunLoopState::Current = loop;
    for (MRunLoopTimer* timer : MRunLoopState::Started())
    {
        timer->Uninstall();
        timer->Install(loop);
    }
}

MRunLoopTimer::MRunLoopTimer(MRunLoop::Callback theCallback) : callback(std::move(theCallback)) {}

MRunLoopTimer::~MRunLoopTimer()
{
    Stop();
}

void MRunLoopTimer::Start(int milliseconds)
{
    Stop();
    std::lock_guard<std::mutex> lock(MRunLoopState::Guard);
    running = true;
    period = milliseconds;
    MRunLoopState::Started().push_back(this);
    Install(MRunLoopState::Current);
}

void MRunLoopTimer::Stop()
{
    std::lock_guard<std::mutex> lock(MRunLoopState::Guard);
    if (!running)
        return;
    Uninstall();
    std::vector<MRunLoopTimer*>& started = MRunLoopState::Started();
    started.erase(std::remove(started.begin(), started.end(), this), started.end());
    if (started.empty())
        std::vector<MRunLoopTimer*>().swap(started);
    running = false;
}

void MRunLoopTimer::Install(MRunLoop* target)
{
    loop = target;
    if (target != nullptr)
        loopTimer = target->AddTimer(period, [this] { Fire(); });
    else
        due = MPlatformMilliseconds() + period;
}

void MRunLoopTimer::Uninstall()
{
    if (loop != nullptr)
        loop->RemoveTimer(loopTimer);
    loop = nullptr;
    loopTimer = 0;
}

bool MRunLoopTimer::RunIfDue()
{
    {
        std::lock_guard<std::mutex> lock(MRunLoopState::Guard);
        if (!running || loop != nullptr)
            return false;
        std::int64_t const now = MPlatformMilliseconds();
        if (now < due)
            return false;
        due = now + period;
    }
    Fire();
    return true;
}

int MRunLoopTimer::RunAllDue()
{
    std::vector<MRunLoopTimer*> snapshot;
    {
        std::lock_guard<std::mutex> lock(MRunLoopState::Guard);
        snapshot = MRunLoopState::Started();
    }
    int fired = 0;
    for (MRunLoopTimer* timer : snapshot)
    {
        MRunLoop::Callback call;
        {
            // A timer an earlier callback stopped or destroyed is no longer
            // listed.
            std::lock_guard<std::mutex> lock(MRunLoopState::Guard);
            std::vector<MRunLoopTimer*> const& started = MRunLoopState::Started();
            if (std::find(started.begin(), started.end(), timer) == started.end() || !timer->running ||
                timer->loop != nullptr)
                continue;
            std::int64_t const now = MPlatformMilliseconds();
            if (now < timer->due)
                continue;
            timer->due = now + timer->period;
            call = timer->callback;
        }
        if (call)
            call();
        ++fired;
    }
    return fired;
}

void MRunLoopTimer::Fire()
{
    // A copy: the callback may destroy this timer.
    MRunLoop::Callback const call = callback;
    if (call)
        call();
}
