#pragma once

// Semaphores that block in the system, for waits longer than a spin.
//
// MSemaphore is a counting semaphore with a maximum; MFastSemaphore (in
// MFastSemaphore.h) keeps its count in user space and touches the system
// semaphore only when a thread has to block or be woken (the thread pool's
// work counter); MSignal (in MSignal.h) is a thread's wake-up signal. All are MSynchronizers: Enter waits
// for (or, without wait, tries to take) one unit, Exit gives one back. Any
// thread; the owner creates and destroys them.

#include <atomic>
#include <cstdint>

#include <semaphore.h>

#include "threads/MSpinLock.h"
#include "threads/MSynchronizer.h"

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
    // The system post alone, without the maximum's lock: one compare-exchange
    // on the semaphore and, with a thread asleep on it, one futex wake;
    // neither ever waits.
    void SystemSignalWithoutWaiting() noexcept;

private:
    sem_t semaphore;
    int maximum;
    MPrivate::MSpinLock posting; // makes "below the maximum, then post" one step
};
