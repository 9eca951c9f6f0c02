#include "threads/MSpinLock.h"

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

namespace MPrivate
{
void MYieldProcessor() noexcept
{
    ::sched_yield();
}

namespace
{
// The system's own sleep on a word, without the spinning and yielding that
// the standard library's atomic wait does first. A wake-up may be spurious.
void SleepWhileEqual(std::atomic<std::uint32_t>& word, std::uint32_t seen) noexcept
{
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}

void WakeOne(std::atomic<std::uint32_t>& word) noexcept
{
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}
} // namespace

void MSpinLock::LockSlow() noexcept
{
    // A thread that has slept once may take a word handed to the waiters;
    // once it has waited longer than a millisecond it counts itself as
    // starving: from then on releases hand the word on instead of freeing
    // it for whoever comes first, and it spins instead of sleeping, so that
    // it is running when the word comes to it (a thread that only tries
    // finds the word handed on, and the sooner it is taken the sooner that
    // thread gets it again).
    bool slept = false;
    bool starvingHere = false;
    std::uint32_t spins = 0;
    std::chrono::steady_clock::time_point since{};
    for (;;)
    {
        std::uint32_t seen = word.load(std::memory_order_relaxed);
        if (seen == Free || (seen == HandedOn && slept))
        {
            if (word.compare_exchange_weak(seen, HeldWithSleepers, std::memory_order_acquire,
                                           std::memory_order_relaxed))
            {
                if (starvingHere)
                    starving.fetch_sub(1, std::memory_order_relaxed);
                return;
            }
            continue;
        }
        // The owner's release must come the slow way, which hands on.
        if (seen == Held)
        {
            if (!word.compare_exchange_weak(seen, HeldWithSleepers, std::memory_order_relaxed))
                continue;
            seen = HeldWithSleepers;
        }
        if (starvingHere)
        {
            // Now and then the processor goes to the others: the owner may
            // be waiting for it.
            for (int i = 0; i < 16; ++i)
                MPause();
            if ((++spins & 1023u) == 0)
                MYieldProcessor();
            continue;
        }
        // No spinning before the sleep: under contention the owner then
        // keeps the word and its cache line, and measured, that beats every
        // spin tried (4 threads on one lock run twice as fast as without).
        auto const now = std::chrono::steady_clock::now();
        if (!slept)
            since = now;
        else if (now - since > std::chrono::milliseconds(1))
        {
            starving.fetch_add(1, std::memory_order_relaxed);
            starvingHere = true;
            continue;
        }
        SleepWhileEqual(word, seen);
        slept = true;
    }
}

bool MSpinLock::TryLockBriefly(int rounds) noexcept
{
    for (int round = 0; round < rounds; ++round)
    {
        if (TryLock())
            return true;
        for (int i = 0; i < 16; ++i)
            MPause();
    }
    if (TryLock())
        return true;
    // Handed to a starving waiter that did not come for it: taken over,
    // and marked so that this release hands it on again.
    std::uint32_t expected = HandedOn;
    return word.compare_exchange_strong(expected, HeldWithSleepers, std::memory_order_acquire,
                                        std::memory_order_relaxed);
}

void MSpinLock::UnlockSlow() noexcept
{
    // There may be waiters. While one of them starves the word goes to
    // them; otherwise it is free for whoever comes first (a thread that
    // takes it again at once keeps it, without a switch), and one sleeper
    // is woken to try.
    word.store(starving.load(std::memory_order_relaxed) > 0 ? HandedOn : Free, std::memory_order_release);
    WakeOne(word);
}
} // namespace MPrivate
