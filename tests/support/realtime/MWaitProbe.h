#pragma once

// Counts, on the calling thread while a probe scope is open, the calls
// that made it wait or leave the processor, and its file I/O: a mutex,
// reader/writer lock or semaphore call that found the lock taken (each is
// tried first, and only a failed try counts), every condition-variable
// wait, every futex wait the system call reports as slept (the framework's
// own locks sleep through it, as does std::atomic::wait), every sleep and
// yield, every open, read or write of a file, and every C++ exception
// thrown (the unwinding takes the loader's locks). A futex wake does not
// count: it never waits. Linking the drift_wait_probe library replaces
// these entry points of the test program and of every module it loads
// (the program exports them); under AddressSanitizer or ThreadSanitizer,
// which own them themselves, Available() is false and nothing is counted.
//
// A wait that only spins (MRWLock's first few hundred pauses, a
// compare-exchange loop) makes no call and is not seen.
class MWaitProbe
{
public:
    enum Kind
    {
        MutexWait,
        RWLockWait,
        ConditionWait,
        SemaphoreWait,
        FutexWait,
        Sleep,
        Yield,
        FileIO,
        Throw,
        KindCount
    };

    MWaitProbe() noexcept;
    ~MWaitProbe();
    MWaitProbe(MWaitProbe const&) = delete;
    MWaitProbe& operator=(MWaitProbe const&) = delete;

    // Calls of a kind on this thread since the scope opened.
    long GetCount(Kind kind) const noexcept;
    long GetTotal() const noexcept;
    static char const* GetKindName(Kind kind) noexcept;
    static bool Available() noexcept;

    // Called on the waiting thread for every call counted, with the kind's
    // name, while counting on that thread is held.
    using Observer = void (*)(char const* what) noexcept;
    static void SetObserver(Observer observer) noexcept;

    // Counts nothing on this thread for its scope (a probe's own work).
    class Hold
    {
    public:
        Hold() noexcept;
        ~Hold();
        Hold(Hold const&) = delete;
        Hold& operator=(Hold const&) = delete;
    };

private:
    long start[KindCount];
};
