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
    // Spin for a short while (most sections are a few instructions long),
    // with the pauses between two looks doubling: the owner that takes the
    // lock again at once keeps it on its processor, instead of every
    // release passing it (and its cache line) to another one.
    int pauses = 1;
    for (int tries = 0; tries < 16; ++tries)
    {
        for (int i = 0; i < pauses; ++i)
            MPause();
        if (TryLock())
            return;
        if (pauses < 32)
            pauses *= 2;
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
