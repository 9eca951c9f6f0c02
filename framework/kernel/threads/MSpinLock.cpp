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
// the standard library's atomic wait does first (a contended lock loses
// more to those than it gains). A wake-up may be spurious.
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
    // A thread that has slept once may take a word handed to the sleepers;
    // once it has waited longer than a millisecond it counts itself as
    // starving, and from then on releases hand the word on instead of
    // freeing it for whoever comes first.
    bool slept = false;
    bool starvingHere = false;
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
        if (seen == Held)
        {
            if (!word.compare_exchange_weak(seen, HeldWithSleepers, std::memory_order_relaxed))
                continue;
            seen = HeldWithSleepers;
        }
        // A short look before sleeping: a few pauses, then a few yields,
        // for the sections that are only a few instructions long.
        bool changed = false;
        for (int tries = 0; tries < 16 && !changed; ++tries)
        {
            if (tries < 12)
                MPause();
            else
                MYieldProcessor();
            changed = word.load(std::memory_order_relaxed) != seen;
        }
        if (changed)
            continue;
        auto const now = std::chrono::steady_clock::now();
        if (!slept)
            since = now;
        else if (!starvingHere && now - since > std::chrono::milliseconds(1))
        {
            starving.fetch_add(1, std::memory_order_relaxed);
            starvingHere = true;
        }
        SleepWhileEqual(word, seen);
        slept = true;
    }
}

void MSpinLock::UnlockSlow() noexcept
{
    // There may be sleepers. While one of them starves the word goes to
    // them; otherwise it is free for whoever comes first (a thread that
    // takes it again at once keeps it, without a switch), and one sleeper
    // is woken to try.
    word.store(starving.load(std::memory_order_relaxed) > 0 ? HandedOn : Free, std::memory_order_release);
    WakeOne(word);
}
} // namespace MPrivate
