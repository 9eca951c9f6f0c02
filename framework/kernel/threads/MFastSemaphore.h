#pragma once

#include <atomic>
#include <cstdint>

#include "threads/MSemaphore.h"

class MFastSemaphore : public MSemaphore
{
public:
    MFastSemaphore() noexcept : MSemaphore(65535, 0) {}

    // A unit available costs one atomic operation; otherwise blocks on the
    // system semaphore. A try takes a unit only when one is available.
    bool Enter(bool wait = true, int mode = 1, bool spinOnly = false) override;
    // With nobody blocked one atomic operation; otherwise wakes a thread.
    void Exit(int mode = 1) override;

    // Units available (positive) or minus the threads blocked.
    int GetCount() const noexcept { return count.load(std::memory_order_relaxed); }

private:
    std::atomic<std::int32_t> count{0};
};
