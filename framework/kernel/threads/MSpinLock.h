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
// when free, 1 when held and 3 when released to the threads that sleep on
// it: then only one of them may take it, so that a thread that tries the
// lock again and again (an audio thread that runs blocks back to back)
// cannot keep a sleeping one out for ever. An uncontended lock costs one
// locked instruction, an unlock one store with a fence.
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
    void Unlock() noexcept;
    bool IsLocked() const noexcept { return word.load(std::memory_order_relaxed) != 0; }

private:
    void LockSlow() noexcept;
    std::atomic<std::uint32_t> word{0};
    std::atomic<std::uint32_t> sleepers{0}; // threads in the sleeping part of LockSlow
};
} // namespace MPrivate
