/*
 * Serves time from the steady clock or, while the manual flag is set, from a stored value.
 */
#include "MPlatformClock.h"

#include <atomic>
#include <chrono>

namespace
{
std::atomic<bool> manual{false};
std::atomic<std::int64_t> manualValue{0};
} // namespace

std::int64_t MPlatformMilliseconds() noexcept
{
    if (manual.load(std::memory_order_acquire))
        return manualValue.load(std::memory_order_acquire);
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void MPlatformSetManualClock(bool on, std::int64_t milliseconds) noexcept
{
    // The value goes in before the flag: a reader that sees the flag on then also sees this value,
    // not an older one.
    manualValue.store(milliseconds, std::memory_order_release);
    manual.store(on, std::memory_order_release);
}

void MPlatformAdvanceClock(std::int64_t milliseconds) noexcept
{
    manualValue.fetch_add(milliseconds, std::memory_order_acq_rel);
}

bool MPlatformIsManualClock() noexcept
{
    return manual.load(std::memory_order_acquire);
}
