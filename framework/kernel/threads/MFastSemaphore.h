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
    // Exit for the host's audio thread: it never waits. The system post
    // skips the lock that keeps the system count below the maximum, which
    // a thread posting at the same moment could make it wait for; the fast
    // semaphore posts only for a thread that is blocked, so its system
    // count cannot run past the number of such threads anyway.
    void ExitWithoutWaiting() noexcept;

    // Units available (positive) or minus the threads blocked.
    int GetCount() const noexcept { return count.load(std::memory_order_relaxed); }

private:
    std::atomic<std::int32_t> count{0};
};
