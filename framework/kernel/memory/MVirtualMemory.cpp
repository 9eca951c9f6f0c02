#include "memory/MVirtualMemory.h"

#include <atomic>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

long long MVirtualBlockSize = 0;

namespace
{
long long PageSize()
{
    // Several threads may ask first at once; they all store the same value.
    std::atomic_ref<long long> cached(MVirtualBlockSize);
    long long page = cached.load(std::memory_order_relaxed);
    if (page <= 0)
    {
        page = sysconf(_SC_PAGESIZE);
        if (page <= 0)
            page = 4096;
        cached.store(page, std::memory_order_relaxed);
    }
    return page;
}

// size rounded up to whole pages; 0 when that would overflow.
unsigned long long RoundToPages(long long size)
{
    unsigned long long const page = static_cast<unsigned long long>(PageSize());
    unsigned long long const bytes = static_cast<unsigned long long>(size);
    if (bytes > ~0ull - (page - 1))
        return 0;
    return (bytes + page - 1) / page * page;
}
} // namespace

void* MVirtualReserve(long long size)
{
    if (size <= 0)
        return nullptr;
    unsigned long long const bytes = RoundToPages(size);
    if (bytes == 0)
        return nullptr;
    // Private anonymous pages read as zero; MAP_NORESERVE keeps a large
    // reservation from being charged to swap before it is touched.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void MVirtualAlloc(void*, long long, long long) {}

void MVirtualFree(void* base, long long size)
{
    if (base == nullptr || size <= 0)
        return;
    unsigned long long const bytes = RoundToPages(size);
    if (bytes != 0)
        munmap(base, bytes);
}

void MReturnFreeMemoryToSystem() noexcept
{
    malloc_trim(0);
}
