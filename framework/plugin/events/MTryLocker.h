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
