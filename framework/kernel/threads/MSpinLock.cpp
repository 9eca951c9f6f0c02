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
    // Then sleep on the word, marked as having sleepers, until it is
    // taken from free.
    std::uint32_t seen = word.exchange(2, std::memory_order_acquire);
    while (seen != 0)
    {
        word.wait(2, std::memory_order_relaxed);
        seen = word.exchange(2, std::memory_order_acquire);
    }
}

void MSpinLock::WakeOne() noexcept
{
    word.notify_one();
}
} // namespace MPrivate
