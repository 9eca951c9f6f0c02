#pragma once

#include <atomic>
#include <cstdint>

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

// A non-recursive lock word. Despite its name it does not spin when
// contended: a thread that finds it taken sleeps on the word (the system's
// futex) until a release wakes it, so that waiting threads neither burn the
// processor nor keep a preempted owner from running. A release
// frees the word for whoever comes first, which keeps a busy lock on one
// processor; once a sleeper has waited long it starves: it stops sleeping
// and spins on the word, and releases hand the word to it instead, so that
// a thread that takes the lock again and again (an audio thread that runs
// blocks back to back) cannot keep it out for ever. A starving waiter is
// running when the word is handed to it, so it takes it at once, not a
// wake-up later. A thread that must never wait (the audio thread) uses
// TryLockBriefly: it never sleeps nor yields, and a word handed to a
// starving waiter that does not come for it within the try is taken over.
// An uncontended lock and unlock cost one locked instruction each.
class MSpinLock
{
public:
    void Lock() noexcept
    {
        std::uint32_t expected = Free;
        if (!word.compare_exchange_strong(expected, Held, std::memory_order_acquire, std::memory_order_relaxed))
            LockSlow();
    }
    bool TryLock() noexcept
    {
        std::uint32_t expected = Free;
        return word.load(std::memory_order_relaxed) == Free &&
               word.compare_exchange_strong(expected, Held, std::memory_order_acquire, std::memory_order_relaxed);
    }
    // Tries for rounds of 16 pauses each and then gives up, without ever
    // sleeping or yielding the processor. A word handed to a starving
    // waiter is left to it for those rounds (a running waiter takes it at
    // once) and then taken over: the waiter gets it at the next release.
    // False when another thread held the word throughout.
    bool TryLockBriefly(int rounds) noexcept;
    void Unlock() noexcept
    {
        std::uint32_t expected = Held;
        if (!word.compare_exchange_strong(expected, Free, std::memory_order_release, std::memory_order_relaxed))
            UnlockSlow();
    }
    bool IsLocked() const noexcept { return word.load(std::memory_order_relaxed) != Free; }
    // For tests: a waiter has waited long and is owed the next release.
    bool HasStarvingWaiter() const noexcept { return starving.load(std::memory_order_relaxed) > 0; }

private:
    enum : std::uint32_t
    {
        Free = 0,
        Held = 1,
        HeldWithSleepers = 2, // held, and there may be threads asleep on the word
        HandedOn = 3          // released to the sleepers: only one of them may take it
    };
    void LockSlow() noexcept;
    void UnlockSlow() noexcept;
    std::atomic<std::uint32_t> word{Free};
    std::atomic<std::uint32_t> starving{0}; // waiters that have waited long (and now spin)
};
} // namespace MPrivate
