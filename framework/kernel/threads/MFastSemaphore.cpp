#include "threads/MFastSemaphore.h"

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

void MFastSemaphore::ExitWithoutWaiting() noexcept
{
    if (count.fetch_add(1, std::memory_order_release) < 0)
        SystemSignalWithoutWaiting();
}
