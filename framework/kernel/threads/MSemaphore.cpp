#include "threads/MSemaphore.h"

#include <cerrno>

MSemaphore::MSemaphore(int theMaximum, int initial) noexcept : maximum(theMaximum < 1 ? 1 : theMaximum)
{
    if (initial < 0)
        initial = 0;
    if (initial > maximum)
        initial = maximum;
    ::sem_init(&semaphore, 0, static_cast<unsigned>(initial));
}

MSemaphore::~MSemaphore()
{
    ::sem_destroy(&semaphore);
}

bool MSemaphore::SystemWait(bool wait) noexcept
{
    for (;;)
    {
        const int result = wait ? ::sem_wait(&semaphore) : ::sem_trywait(&semaphore);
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
    posting.Lock();
    int value = 0;
    if (::sem_getvalue(&semaphore, &value) != 0 || value < maximum)
        ::sem_post(&semaphore);
    posting.Unlock();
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
        std::int32_t theCount = count.load(std::memory_order_relaxed);
        while (theCount > 0)
            if (count.compare_exchange_weak(theCount, theCount - 1, std::memory_order_acquire,
                                            std::memory_order_relaxed))
                return true;
        return false;
    }
    if (count.fetch_sub(1, std::memory_order_acquire) > 0)
        return true;
    return SystemWait(true);
}

void MFastSemaphore::Exit(int)
{
    if (count.fetch_add(1, std::memory_order_release) < 0)
        SystemSignal();
}

bool MSignal::Enter(bool wait, int, bool)
{
    if (!SystemWait(wait))
        return false;
    if (autoReset.load(std::memory_order_relaxed) == 0)
        SystemSignal();
    return true;
}

void MSignal::Exit(int)
{
    SystemSignal();
}
