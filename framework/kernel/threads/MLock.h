#pragma once

// Locks of the framework.
//
// Every lock implements MSynchronizer and is taken for a scope with
// MLockerT. MLock is the recursive lock behind nearly everything
// (plug-in state, event lists, memory pools, scratch memory); MRWLock (in
// MRWLock.h) is the reader/writer form; MEventSynchronizer holds the
// process-wide event lock for a scope. The counting semaphores live in
// MSemaphore.h, MFastSemaphore.h and MSignal.h.
//
// They are meant for sections of a few microseconds: a thread that finds
// MLock taken sleeps until a release wakes it (and, once it has waited
// long, spins until a release hands the lock to it); a thread that must
// never wait tries with MLock::EnterBriefly; MRWLock waits by spinning
// and yielding the processor. Locks are owned by the
// objects they protect and are never allocated on their own.

#include <atomic>
#include <cstdint>

#include "threads/MSpinLock.h"
#include "threads/MSynchronizer.h"

// Identity of threads as the locks see it.
struct MThreadCounter
{
    // One reader of an MRWLock: its thread and how often it holds the lock.
    struct MThreadListItem
    {
        std::uint32_t thread;
        std::int32_t Count;
    };

    // A non-zero number that identifies the calling thread while it lives
    // (the system's thread id). Cheap: read once per thread, then cached.
    static std::uint32_t GetCurrentThreadID() noexcept
    {
        // Initial-exec: read without a call, also in a loaded module.
        [[gnu::tls_model("initial-exec")]] thread_local std::uint32_t id = 0;
        if (id == 0)
            id = QueryCurrentThreadID();
        return id;
    }

private:
    static std::uint32_t QueryCurrentThreadID() noexcept;
};

// The recursive lock. The owner may enter any number of times and leaves
// as often; re-entering costs no lock operation. A thread that finds it
// held by another does not spin: it sleeps on the lock's word (MSpinLock,
// whose name is older than its sleeping) until a release wakes it, and
// spins only once it has waited long, for the release handed to it. Any
// thread. A copy of an MLock is a new, free lock (objects that hold a lock
// stay copyable).
class MLock : public MSynchronizer
{
public:
    MLock() noexcept = default;
    MLock(const MLock&) noexcept : MSynchronizer() {}
    MLock& operator=(const MLock&) noexcept { return *this; }
    ~MLock() = default;

    // mode and spinOnly are ignored. False only for a failed try.
    bool Enter(bool wait = true, int mode = 1, bool spinOnly = false) final
    {
        (void)mode;
        (void)spinOnly;
        return EnterInLine(wait);
    }
    void Exit(int mode = 1) final
    {
        (void)mode;
        ExitInLine();
    }

    // Enter and Exit, always put in line: a few moves and one locked
    // instruction each, for callers that know the lock is an MLock (a block
    // tries two per module). The virtual forms above only call them: an
    // always-inline virtual fails GCC's build wherever it devirtualizes a
    // call speculatively and then finds it cannot inline the guess.
    [[gnu::always_inline]] bool EnterInLine(bool wait = true) noexcept
    {
        const std::uint32_t me = MThreadCounter::GetCurrentThreadID();
        // Only the owner writes its own id here, and it clears it before
        // unlocking: reading it without the lock is safe.
        if (owner.load(std::memory_order_relaxed) != me)
        {
            if (wait)
                spin.Lock();
            else if (!spin.TryLock())
                return false;
            owner.store(me, std::memory_order_relaxed);
        }
        // Only the owner changes the count, under the spin lock: a plain
        // atomic store suffices and costs no locked instruction.
        count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return true;
    }

    // A try that never waits for another thread nor gives the processor
    // away, for a thread that must not (the audio thread): it tries for
    // rounds of 16 pauses (long enough for a short section of another
    // thread to end), and a lock handed to a thread that has waited long
    // but does not come for it is taken over (see MSpinLock). False when
    // another thread held the lock throughout; leave it with ExitInLine.
    bool EnterBriefly(int rounds) noexcept
    {
        const std::uint32_t me = MThreadCounter::GetCurrentThreadID();
        if (owner.load(std::memory_order_relaxed) != me)
        {
            if (!spin.TryLockBriefly(rounds))
                return false;
            owner.store(me, std::memory_order_relaxed);
        }
        count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        return true;
    }
    // For tests: a thread waiting for the lock has waited long and is owed
    // the next release.
    bool HasStarvingWaiter() const noexcept { return spin.HasStarvingWaiter(); }

    [[gnu::always_inline]] void ExitInLine() noexcept
    {
        const std::int32_t theCount = count.load(std::memory_order_relaxed) - 1;
        count.store(theCount, std::memory_order_relaxed);
        if (theCount == 0)
        {
            owner.store(0, std::memory_order_relaxed);
            spin.Unlock();
        }
    }

    void Clear() noexcept {}

    // For assertions and tests.
    bool IsOwnedByCurrentThread() const noexcept
    {
        return owner.load(std::memory_order_relaxed) == MThreadCounter::GetCurrentThreadID();
    }
    int GetCount() const noexcept { return count.load(std::memory_order_relaxed); }

private:
    MPrivate::MSpinLock spin;
    std::atomic<std::int32_t> count{0};
    std::atomic<std::uint32_t> owner{0};
};

// Throws MException "Could not acquire lock.".
[[noreturn]] void MThrowCouldNotAcquireLock();

// Holds a synchronizer for a scope. N names the access the locker is for
// (0 shared, 1 exclusive); the mode passed to the lock is the constructor's
// argument, which defaults to N. A lock that cannot be taken (a failed try)
// throws MException "Could not acquire lock."; a null pointer holds nothing.
template <int N>
class MLockerT
{
    static_assert(N == 0 || N == 1, "a locker is shared (0) or exclusive (1)");

public:
    explicit MLockerT(MSynchronizer& theSynchronizer, bool wait = true, int theMode = N) : mode(theMode)
    {
        Acquire(&theSynchronizer, wait);
    }
    explicit MLockerT(MSynchronizer* theSynchronizer, bool wait = true, int theMode = N) : mode(theMode)
    {
        if (theSynchronizer != nullptr)
            Acquire(theSynchronizer, wait);
    }
    ~MLockerT() { Release(); }

    MLockerT(const MLockerT&) = delete;
    MLockerT& operator=(const MLockerT&) = delete;

    // Releases early; a second release does nothing.
    void Release() noexcept
    {
        if (synchronizer != nullptr)
        {
            MSynchronizer* held = synchronizer;
            synchronizer = nullptr;
            held->Exit(mode);
        }
    }

    bool IsHolding() const noexcept { return synchronizer != nullptr; }

private:
    void Acquire(MSynchronizer* theSynchronizer, bool wait)
    {
        if (!theSynchronizer->Enter(wait, mode, false))
            MThrowCouldNotAcquireLock();
        synchronizer = theSynchronizer;
    }

    MSynchronizer* synchronizer = nullptr;
    int mode;
};

// Holds the process-wide event lock for a scope, once the process globals
// have attached it; before that (and after they detach it) it locks nothing.
// It remembers what it entered, so a detach between construction and
// destruction cannot unbalance the lock. Any thread.
class MEventSynchronizer
{
public:
    MEventSynchronizer() noexcept : lock(sEventLock.load(std::memory_order_acquire))
    {
        if (lock != nullptr)
            lock->Enter(true, 1, false);
    }
    ~MEventSynchronizer()
    {
        if (lock != nullptr)
            lock->Exit(1);
    }
    MEventSynchronizer(const MEventSynchronizer&) = delete;
    MEventSynchronizer& operator=(const MEventSynchronizer&) = delete;

    // Called by the process globals: with their event lock at the end of
    // their initialisation, with null at the start of their destruction.
    static void AttachEventLock(MLock* lock) noexcept { sEventLock.store(lock, std::memory_order_release); }
    static MLock* GetEventLock() noexcept { return sEventLock.load(std::memory_order_acquire); }

private:
    MLock* lock;
    static inline std::atomic<MLock*> sEventLock{nullptr};
};
