#include "threads/MSpinLock.h"

#include <sched.h>

namespace MPrivate
{
void MYieldProcessor() noexcept
{
    ::sched_yield();
}

void MSpinLock::LockSlow() noexcept
{
    // Spin with pauses for a short while: most sections are a few
    // instructions long.
    for (int tries = 0; tries < 100; ++tries)
    {
        MPause();
        if (TryLock())
            return;
    }
    // Then sleep on the word, counted as a sleeper, until it is free or
    // handed to the sleepers.
    sleepers.fetch_add(1, std::memory_order_seq_cst);
    for (;;)
    {
        std::uint32_t seen = word.load(std::memory_order_seq_cst);
        if (seen == 0 || seen == 3)
        {
            if (word.compare_exchange_weak(seen, 1, std::memory_order_acquire, std::memory_order_relaxed))
            {
                sleepers.fetch_sub(1, std::memory_order_relaxed);
                return;
            }
            continue;
        }
        word.wait(seen, std::memory_order_relaxed);
    }
}

void MSpinLock::Unlock() noexcept
{
    // With sleepers the word goes to them; without, it is free, and a
    // sleeper that counted itself meanwhile is woken (it may have seen the
    // word still held).
    if (sleepers.load(std::memory_order_seq_cst) > 0)
    {
        word.store(3, std::memory_order_seq_cst);
        word.notify_one();
        return;
    }
    word.store(0, std::memory_order_seq_cst);
    if (sleepers.load(std::memory_order_seq_cst) > 0)
        word.notify_one();
}
} // namespace MPrivate
