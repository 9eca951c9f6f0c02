#pragma once

#include <atomic>
#include <cstdint>

#include "threads/MSemaphore.h"

class MSignal : public MSemaphore
{
public:
    // autoReset: one wait consumes one signal; otherwise a signal stays set
    // for every waiter. Signals do not accumulate beyond one.
    explicit MSignal(bool theAutoReset = true) noexcept : MSemaphore(1, 0), autoReset(theAutoReset ? 1 : 0) {}

    // Waits until the signal is set (wait false: tests it).
    bool Enter(bool wait = true, int mode = 1, bool spinOnly = false) override;
    // Sets the signal.
    void Exit(int mode = 1) override;

    void SetAutoReset(bool theAutoReset) noexcept { autoReset.store(theAutoReset ? 1 : 0, std::memory_order_relaxed); }

private:
    std::atomic<std::int32_t> autoReset;
};
