#pragma once

#include "threads/MLock.h"
#include "threads/MSynchronizer.h"

// Holds a lock for a scope when it could be taken at once, and never waits
// nor throws when it could not (MLockerT throws for a failed try). The
// audio thread's way of entering the locks the main thread may hold:
//     MTryLocker processing(plugin.GetProcessingLock());
//     if (!processing.IsHolding()) { ...busy path...; return; }
// Any thread; the scope must end on the thread that entered.
//
// MTryLockerOf<MLock> takes a lock of a known class: the entry and the exit
// it calls are final, so they are put in line as they are, where a lock
// reached as an MSynchronizer asks the object for its class first (a grid's
// block tries two locks per module).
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

using MTryLocker = MTryLockerOf<MSynchronizer>;
