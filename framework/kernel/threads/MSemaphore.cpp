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

void MSemaphore::SystemSignalWithoutWaiting() noexcept
{
    ::sem_post(&semaphore);
}

bool MSemaphore::Enter(bool wait, int, bool)
{
    return SystemWait(wait);
}

void MSemaphore::Exit(int)
{
    SystemSignal();
}
