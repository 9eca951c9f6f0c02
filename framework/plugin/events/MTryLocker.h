#pragma once

#include "threads/MLock.h"
#include "threads/MSynchronizer.h"

// Holds a lock for a scope when it could be taken at once, and never waits
// nor throws when it could not (MLockerT throws for a failed try). The
// audio thread's way of entering the locks the main thread may hold:
//     MTryLocker processing(plugin.GetProcessingLock());
//     if (!processing.IsHolding()) { ...busy path...; return; }
// Any thread; the scope must end on the thread that entered.
class MTryLocker
{
public:
    explicit MTryLocker(MSynchronizer& synchronizer, int mode = 1) noexcept : mode(mode)
    {
        if (synchronizer.Enter(false, mode, false))
            held = &synchronizer;
    }
    ~MTryLocker() { Release(); }
    MTryLocker(MTryLocker const&) = delete;
    MTryLocker& operator=(MTryLocker const&) = delete;

    bool IsHolding() const noexcept { return held != nullptr; }
    void Release() noexcept
    {
        if (held != nullptr)
        {
            MSynchronizer* const s = held;
            held = nullptr;
            s->Exit(mode);
        }
    }

private:
    MSynchronizer* held = nullptr;
    int mode;
};

// The same for a lock of a known class (an MLock): the entry and the exit
// it calls are final, so they are put in line as they are, where a lock
// reached as an MSynchronizer asks the object for its class first. A grid's
// block tries two locks per module.
template <class Lock>
class MTryLockerOf
{
public:
    explicit MTryLockerOf(Lock& lock, int mode = 1) noexcept : mode(mode)
    {
        if (lock.Enter(false, mode, false))
            held = &lock;
    }
    ~MTryLockerOf() { Release(); }
    MTryLockerOf(MTryLockerOf const&) = delete;
    MTryLockerOf& operator=(MTryLockerOf const&) = delete;

    bool IsHolding() const noexcept { return held != nullptr; }
    void Release() noexcept
    {
        if (held != nullptr)
        {
            Lock* const lock = held;
            held = nullptr;
            lock->Exit(mode);
        }
    }

private:
    Lock* held = nullptr;
    int mode;
};
