/*
 * Takes the semaphore's single unit and, without auto-reset, posts it back for others.
 */
#include "threads/MSignal.h"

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
