#pragma once

// Locks of the framework.
//
// Every lock implements MSynchronizer and is taken for a scope with
// MLockerT. MLock is the recursive spin lock behind nearly everything
// (plug-in state, event lists, memory pools, scratch memory); MRWLock is the
// reader/writer form; MEventSynchronizer holds the process-wide event lock
// for a scope. The counting semaphores live in MSemaphore.h.
//
// All of them spin (and yield the processor when spinning takes long): they
// are meant for sections of a few microseconds. Locks are owned by the
// objects they protect and are never allocated on their own.

#include <atomic>
#include <cstdint>

#include "containers/MList.h"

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
        thread_local std::uint32_t id = 0;
        if (id == 0)
            id = QueryCurrentThreadID();
        return id;
    }

private:
    static std::uint32_t QueryCurrentThreadID() noexcept;
};

// The interface of every lock. Enter acquires (a single try when wait is
// false; mode 0 asks for shared access, any other value for exclusive
// access; spinOnly keeps a waiting thread spinning instead of yielding) and
// returns whether it did; Exit releases one acquisition made with the same
// mode on the same thread. Locks are not deleted through this interface.
class MSynchronizer
{
public:
    virtual bool Enter(bool wait = true, int mode = 1, bool spinOnly = false) = 0;
    virtual void Exit(int mode = 1) = 0;

protected:
    MSynchronizer() noexcept = default;
    MSynchronizer(const MSynchronizer&) noexcept = default;
    MSynchronizer& operator=(const MSynchronizer&) noexcept = default;
    ~MSynchronizer() = default;
};

namespace MPrivate
{
// One pause of a spinning processor.
inline void MPause() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Gives the processor to another thread once.
void MYieldProcessor() noexcept;

// A non-recursive lock word: spins for a short while, then sleeps on the
// word until the owner hands it on, so that waiting threads neither burn
// the processor nor keep a preempted owner from running. The word is 0
// when free, 1 when held, 2 when held with sleepers to wake. An
// uncontended lock and unlock cost one locked instruction each.
class MSpinLock
{
public:
    void Lock() noexcept
    {
        std::uint32_t expected = 0;
        if (!word.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            LockSlow();
    }
    bool TryLock() noexcept
    {
        std::uint32_t expected = 0;
        return word.load(std::memory_order_relaxed) == 0 &&
               word.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
    }
    void Unlock() noexcept
    {
        if (word.exchange(0, std::memory_order_release) == 2)
            WakeOne();
    }
    bool IsLocked() const noexcept { return word.load(std::memory_order_relaxed) != 0; }

private:
    void LockSlow() noexcept;
    void WakeOne() noexcept;
    std::atomic<std::uint32_t> word{0};
};
} // namespace MPrivate

// The recursive spin lock. The owner may enter any number of times and
// leaves as often; re-entering costs no lock operation. Any thread. A copy
// of an MLock is a new, free lock (objects that hold a lock stay copyable).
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

    void Exit(int mode = 1) final
    {
        (void)mode;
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

// The reader/writer lock. Any number of threads may hold shared access
// (mode 0) together; exclusive access excludes everybody else. Both are
// recursive, a writer may take shared access on top, and a thread that is
// the only reader may take exclusive access on top. Waiting writers are
// preferred: new readers give way to them, except on 8 of every 16 checks,
// so readers are not locked out either. Any thread.
class MRWLock : public MSynchronizer
{
public:
    // readersFirst: new readers never give way to waiting writers.
    explicit MRWLock(bool theReadersFirst = false) noexcept : readersFirst(theReadersFirst ? 1 : 0) {}
    MRWLock(const MRWLock&) = delete;
    MRWLock& operator=(const MRWLock&) = delete;
    ~MRWLock() = default;

    bool Enter(bool wait = true, int mode = 1, bool spinOnly = false) final;
    void Exit(int mode = 1) final;

private:
    bool CanWrite(std::uint32_t me) const noexcept;
    bool CanRead(std::uint32_t me, unsigned attempt) const noexcept;
    int FindReader(std::uint32_t me) const noexcept;
    void AddReader(std::uint32_t me);

    MPrivate::MSpinLock guard;
    MListT<MThreadCounter::MThreadListItem, MItemType::Value, 1, 32> readers;
    std::atomic<std::int32_t> writerDepth{0};
    std::atomic<std::int32_t> waitingWriters{0};
    std::int32_t readersFirst;
    std::atomic<std::uint32_t> writer{0};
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
