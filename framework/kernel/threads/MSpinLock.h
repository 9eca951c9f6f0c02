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
