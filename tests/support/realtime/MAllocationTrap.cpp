#include "support/realtime/MAllocationTrap.h"
#include "support/SanitizedBuild.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#define DRIFT_ALLOCATION_TRAP (!DRIFT_SANITIZED_BUILD)

namespace
{
thread_local int armed = 0;
thread_local int held = 0;
thread_local long counted = 0;
std::atomic<MAllocationTrap::Observer> observer{nullptr};

inline void Count(char const* what) noexcept
{
    if (armed > 0 && held == 0)
    {
        ++counted;
        if (MAllocationTrap::Observer const o = observer.load(std::memory_order_acquire))
        {
            ++held;
            o(what);
            --held;
        }
    }
}
} // namespace

void MAllocationTrap::SetObserver(Observer theObserver) noexcept
{
    observer.store(theObserver, std::memory_order_release);
}

MAllocationTrap::Hold::Hold() noexcept
{
    ++held;
}

MAllocationTrap::Hold::~Hold()
{
    --held;
}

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
    void* __libc_memalign(std::size_t alignment, std::size_t size);
    void __libc_free(void* p);

    void* malloc(std::size_t size)
    {
        Count("malloc");
        return __libc_malloc(size);
    }

    void* calloc(std::size_t count, std::size_t size)
    {
        Count("calloc");
        return __libc_calloc(count, size);
    }

    void* realloc(void* p, std::size_t size)
    {
        Count("realloc");
        return __libc_realloc(p, size);
    }

    // The aligned forms (operator new with an alignment ends in
    // aligned_alloc).
    void* memalign(std::size_t alignment, std::size_t size)
    {
        Count("aligned");
        return __libc_memalign(alignment, size);
    }

    void* aligned_alloc(std::size_t alignment, std::size_t size)
    {
        Count("aligned");
        return __libc_memalign(alignment, size);
    }

    int posix_memalign(void** out, std::size_t alignment, std::size_t size)
    {
        if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        Count("aligned");
        void* const p = __libc_memalign(alignment, size);
        if (p == nullptr && size != 0)
            return ENOMEM;
        *out = p;
        return 0;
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

// The aligned forms, in case the library's own do not go through
// aligned_alloc.
void* operator new(std::size_t size, std::align_val_t alignment)
{
    std::size_t const a = static_cast<std::size_t>(alignment);
    std::size_t const rounded = (size + a - 1) / a * a;
    if (void* p = aligned_alloc(a, rounded != 0 ? rounded : a))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    free(p);
}
#endif
