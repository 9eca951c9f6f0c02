/*
 * Supplies the locks' rare out-of-line steps: thread id query and failure throw.
 */
#include "threads/MLock.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "runtime/MException.h"

std::uint32_t MThreadCounter::QueryCurrentThreadID() noexcept
{
    // Never zero, so zero can mean uncached or unowned.
    return static_cast<std::uint32_t>(::syscall(SYS_gettid));
}

void MThrowCouldNotAcquireLock()
{
    throw MException(MStringT<60>("Could not acquire lock."));
}
