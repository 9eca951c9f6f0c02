#include "threads/MSemaphore.h"

#include <cerrno>

MSemaphore::MSemaphore(int maximum, int initial) noexcept : fMaximum(maximum < 1 ? 1 : maximum)
{
    if (initial < 0)
        initial = 0;
    if (initial > fMaximum)
        initial = fMaximum;
    ::sem_init(&fSemaphore, 0, static_cast<unsigned>(initial));
}

MSemaphore::~MSemaphore()
{
    ::sem_destroy(&fSemaphore);
}

bool MSemaphore::SystemWait(bool wait) noexcept
{
    for (;;)
    {
        const int result = wait ? ::sem_wait(&fSemaphore) : ::sem_trywait(&fSemaphore);
        if (result == 0)
            return true;
        // A signal handler interrupted the wait: it has not been satisfied.
        if (errno != EINTR)
            return false;
    }
}

void MSemaphore::SystemSignal() noexcept
{
    // Waiters only ever lower the value, so two posters are all that can race
    // past the maximum; they take turns here.
    fPosting.Lock();
    int value = 0;
    if (::sem_getvalue(&fSemaphore, &value) != 0 || value < fMaximum)
        ::sem_post(&fSemaphore);
    fPosting.Unlock();
}

bool MSemaphore::Enter(bool wait, int, bool)
{
    return SystemWait(wait);
}

void MSemaphore::Exit(int)
{
    SystemSignal();
}

bool MFastSemaphore::Enter(bool wait, int, bool)
{
    if (!wait)
    {
        // Take a unit only if there is one, so a failed try gives nothing
        // back and wakes nobody.
        std::int32_t count = fCount.load(std::memory_order_relaxed);
        while (count > 0)
            if (fCount.compare_exchange_weak(count, count - 1, std::memory_order_acquire, std::memory_order_relaxed))
                return true;
        return false;
    }
    if (fCount.fetch_sub(1, std::memory_order_acquire) > 0)
        return true;
    return SystemWait(true);
}

void MFastSemaphore::Exit(int)
{
    if (fCount.fetch_add(1, std::memory_order_release) < 0)
        SystemSignal();
}

bool MSignal::Enter(bool wait, int, bool)
{
    if (!SystemWait(wait))
        return false;
    if (fAutoReset.load(std::memory_order_relaxed) == 0)
        SystemSignal();
    return true;
}

void MSignal::Exit(int)
{
    SystemSignal();
}
