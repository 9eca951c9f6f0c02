/*
 * Defines pthread_mutex_lock itself, tallying per thread before forwarding, so an attempt that
 * fails counts too.
 */
#include "LockCounter.h"

#include <dlfcn.h>
#include <pthread.h>

#include "support/SanitizedBuild.h"

namespace LockCounter
{
thread_local bool counting = false;
thread_local long locks = 0;
} // namespace LockCounter

#if !DRIFT_SANITIZED_BUILD
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    // Looked up once; RTLD_NEXT skips this definition, which would otherwise call itself forever.
    static Lock const next = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (LockCounter::counting)
        ++LockCounter::locks;
    return next(mutex);
}
#endif
