#pragma once

#include <atomic>

namespace MPrivate
{
// Whether owners of cache guards may skip their hardware fence: true once
// the process-wide barrier of MCacheGuard::Lock is known to work.
extern std::atomic<bool> MCacheGuardLightOwner;

// Chooses how guards are kept, once per process: owners may skip their
// fence from then on where the system has a process-wide barrier. Called
// when a cache is registered (before that, owners fence, which is safe).
void MCacheGuardPrepare() noexcept;

// Makes every running thread of the process pass a full memory barrier
// (where the system cannot, nothing: owners fence themselves then). Costs a
// system call; for the rare side of a cache guard.
void MCacheGuardHeavyBarrier() noexcept;

// The guard of one thread's cache of free memory, lopsided in favour of the
// thread that owns the cache: its TryEnter and Leave are plain stores and a
// load, no locked instruction, and it never waits (a failed try sends it the
// shared way). Other threads (emptying, tear-down) Lock it, which asks the
// owner to stay out, makes every thread pass a memory barrier, and waits
// until the owner has left its current operation: a few microseconds.
// Callers of Lock on one guard are serialised by a lock of their own.
class MCacheGuard
{
public:
    // The owner only.
    bool TryEnter() noexcept
    {
        // Busy must be seen before the request is read. Where Lock makes
        // every thread pass a barrier, the compiler's order is enough here;
        // otherwise the exchange is the barrier.
        if (MCacheGuardLightOwner.load(std::memory_order_relaxed))
        {
            busy.store(true, std::memory_order_relaxed);
            std::atomic_signal_fence(std::memory_order_seq_cst);
        }
        else
            busy.exchange(true, std::memory_order_seq_cst);
        if (!request.load(std::memory_order_seq_cst))
            return true;
        busy.store(false, std::memory_order_release);
        return false;
    }
    void Leave() noexcept { busy.store(false, std::memory_order_release); }

    // Any thread but the owner inside an operation.
    void Lock() noexcept;
    void Unlock() noexcept { request.store(false, std::memory_order_release); }

private:
    std::atomic<bool> busy{false};
    std::atomic<bool> request{false};
};
} // namespace MPrivate
