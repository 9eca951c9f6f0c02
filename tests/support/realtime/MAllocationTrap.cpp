#include "support/realtime/MAllocationTrap.h"
#include "support/SanitizedBuild.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#define DRIFT_ALLOCATION_TRAP (!DRIFT_SANITIZED_BUILD)

namespace
{
thread_local int armed = 0;
thread_local long counted = 0;

inline void Count() noexcept
{
    if (armed > 0)
        ++counted;
}
} // namespace

MAllocationTrap::MAllocationTrap() noexcept : start(counted)
{
    ++armed;
}

MAllocationTrap::~MAllocationTrap()
{
    --armed;
}

long MAllocationTrap::GetCount() const noexcept
{
    return counted - start;
}

bool MAllocationTrap::Available() noexcept
{
    return DRIFT_ALLOCATION_TRAP != 0;
}

#if DRIFT_ALLOCATION_TRAP
extern "C"
{
    void* __libc_malloc(std::size_t size);
    void* __libc_calloc(std::size_t count, std::size_t size);
    void* __libc_realloc(void* p, std::size_t size);
    void __libc_free(void* p);

    void* malloc(std::size_t size)
    {
        Count();
        return __libc_malloc(size);
    }

    void* calloc(std::size_t count, std::size_t size)
    {
        Count();
        return __libc_calloc(count, size);
    }

    void* realloc(void* p, std::size_t size)
    {
        Count();
        return __libc_realloc(p, size);
    }

    void free(void* p)
    {
        __libc_free(p);
    }
}

// operator new reaches malloc in libstdc++, but count it here as well in
// case it was built to use another allocator.
void* operator new(std::size_t size)
{
    if (void* p = malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    free(p);
}
void operator delete[](void* p) noexcept
{
    free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    free(p);
}
#endif
