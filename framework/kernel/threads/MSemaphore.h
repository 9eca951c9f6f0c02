#pragma once

// Semaphores that block in the system, for waits longer than a spin.
//
// MSemaphore is a counting semaphore with a maximum; MFastSemaphore keeps
// its count in user space and touches the system semaphore only when a
// thread has to block or be woken (the thread pool's work counter);
// MSignal is a thread's wake-up signal. All are MSynchronizers: Enter waits
// for (or, without wait, tries to take) one unit, Exit gives one back. Any
// thread; the owner creates and destroys them.

#include <atomic>
#include <cstdint>

#include <semaphore.h>

#include "threads/MLock.h"

class MSemaphore : public MSynchronizer
{
public:
    // A semaphore holding initial units, never more than maximum.
    explicit MSemaphore(int maximum = 65535, int initial = 0) noexcept;
    MSemaphore(const MSemaphore&) = delete;
    MSemaphore& operator=(const MSemaphore&) = delete;
    ~MSemaphore();

    // Waits for a unit (wait false: takes one only if available). False
    // only when the system wait fails or, without wait, no unit is there.
    bool Enter(bool wait = true, int mode = 1, bool spinOnly = false) override;
    // Gives a unit back; units beyond the maximum are dropped.
    void Exit(int mode = 1) override;

protected:
    bool SystemWait(bool wait) noexcept;
    void SystemSignal() noexcept;

private:
    sem_t semaphore;
    int maximum;
    MPrivate::MSpinLock posting; // makes "below the maximum, then post" one step
};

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
