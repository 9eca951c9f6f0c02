/*
 * Replaces the C allocator and pthread_mutex_lock for the whole test program, adding to a
 * per-thread tally while that thread is armed and then forwarding to the real function. Flag and
 * tally are thread-local, so a thread sees just its own calls: clear, arm, run, disarm, read.
 */
#include "AudioThreadProbe.h"
#include "support/SanitizedBuild.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstddef>

#define PROBE_ALLOCATOR (!DRIFT_SANITIZED_BUILD)

namespace
{
thread_local bool armed = false;
thread_local AudioThreadProbe::Counts counts;
} // namespace

namespace AudioThreadProbe
{
bool Available()
{
    return PROBE_ALLOCATOR != 0;
}
void Arm(bool on)
{
    armed = on;
}
Counts Read()
{
    return counts;
}
void Clear()
{
    counts = Counts();
}
} // namespace AudioThreadProbe

#if PROBE_ALLOCATOR
extern "C"
{
    void* __libc_malloc(std::size_t);
    void* __libc_calloc(std::size_t, std::size_t);
    void* __libc_realloc(void*, std::size_t);
    void __libc_free(void*);

    void* malloc(std::size_t size)
    {
        if (armed)
            ++counts.allocations;
        return __libc_malloc(size);
    }
    void* calloc(std::size_t n, std::size_t size)
    {
        if (armed)
            ++counts.allocations;
        return __libc_calloc(n, size);
    }
    void* realloc(void* p, std::size_t size)
    {
        // Counts as one allocation even when the block moves or shrinks; no release is added.
        if (armed)
            ++counts.allocations;
        return __libc_realloc(p, size);
    }
    void free(void* p)
    {
        if (armed && p != nullptr)
            ++counts.releases;
        __libc_free(p);
    }
}
#endif

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    // Looked up once, on the first lock; calling pthread_mutex_lock by name here would recurse.
    static Lock const next = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (armed)
        ++counts.locks;
    return next(mutex);
}
