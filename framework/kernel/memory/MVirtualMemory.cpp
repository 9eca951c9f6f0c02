#include "memory/MVirtualMemory.h"

#include <atomic>
#include <new>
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

// The huge page of x86-64 and of 64-bit ARM with 4 KB pages. Elsewhere the
// alignment is merely larger than needed and the hint is ignored.
constexpr unsigned long long HugePage = 2ull << 20;

// The bytes a large block occupies: whole huge pages when rounding up to
// them adds at most an eighth to the block (the memory a huge page makes
// resident stays close to what the block's owner touches), else whole pages;
// 0 when that would overflow.
unsigned long long LargeBlockBytes(long long size, bool& huge)
{
    unsigned long long const pages = RoundToPages(size);
    huge = false;
    if (pages == 0 || pages > ~0ull - HugePage)
        return pages;
    unsigned long long const huges = (pages + HugePage - 1) / HugePage * HugePage;
    if (huges - pages <= pages / 8)
    {
        huge = true;
        return huges;
    }
    return pages;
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

void* MLargeBlockAllocate(long long size) noexcept
{
    if (size <= 0)
        return nullptr;
    bool huge = false;
    unsigned long long const bytes = LargeBlockBytes(size, huge);
    if (bytes == 0)
        return nullptr;
    if (!huge)
    {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return p == MAP_FAILED ? nullptr : p;
    }
    // A mapping one huge page longer holds an aligned run of the block's
    // length; the parts before and after it go back at once.
    unsigned long long const mapped = bytes + HugePage;
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    auto const start = reinterpret_cast<unsigned long long>(p);
    unsigned long long const aligned = (start + HugePage - 1) / HugePage * HugePage;
    if (aligned > start)
        munmap(p, aligned - start);
    if (start + mapped > aligned + bytes)
        munmap(reinterpret_cast<void*>(aligned + bytes), start + mapped - (aligned + bytes));
#ifdef MADV_HUGEPAGE
    // Only a hint: refused where huge pages are not offered.
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void MLargeBlockFree(void* base, long long size) noexcept
{
    if (base == nullptr || size <= 0)
        return;
    bool huge = false;
    unsigned long long const bytes = LargeBlockBytes(size, huge);
    if (bytes != 0)
        munmap(base, bytes);
}

bool MPrefaultForWriting(void* start, long long size) noexcept
{
    if (start == nullptr || size <= 0)
        return false;
#ifdef MADV_POPULATE_WRITE
    auto const page = static_cast<unsigned long long>(PageSize());
    auto const first = reinterpret_cast<unsigned long long>(start) / page * page;
    unsigned long long const end = reinterpret_cast<unsigned long long>(start) + static_cast<unsigned long long>(size);
    if (end < first)
        return false;
    unsigned long long const last = (end + page - 1) / page * page;
    // Older systems refuse the advice (EINVAL): nothing happened, and the
    // pages fault in on first touch. An emulated system (qemu's user mode)
    // may take the advice and do nothing: the answer is then true all the
    // same, and the pages still come at first touch.
    return madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) == 0;
#else
    return false;
#endif
}

void* MPrefaultedHeapBlock(std::size_t size)
{
    void* const p = ::operator new(size);
    MPrefaultForWriting(p, static_cast<long long>(size));
    return p;
}

void MReturnFreeMemoryToSystem() noexcept
{
    malloc_trim(0);
}
