#pragma once

#include <cstddef>

// Page-granular reservation of zero-filled address space, used for large
// channel memory of the audio buffer. Reserved pages become usable on first
// touch. Any thread may call these functions.

// The system page size in bytes, fetched by the first call of the functions
// below; 0 until then.
extern long long MVirtualBlockSize;

// Reserves size bytes rounded up to whole pages and returns the start;
// null for size <= 0 or when the system refuses.
void* MVirtualReserve(long long size);

// Makes pages of a reserved region usable. Reserved pages are usable on
// first touch here, so this does nothing.
void MVirtualAlloc(void* base, long long end, long long start);

// Returns a region of size bytes reserved by MVirtualReserve to the system.
// A null base does nothing.
void MVirtualFree(void* base, long long size);

// Large long-lived blocks (a plug-in module's object): whole pages of their
// own from the system, zero-filled, given back to it as soon as they are
// freed. A block a little under a whole number of huge pages gets those huge
// pages, aligned to them, with the hint that the system may back them by
// huge pages: where it does, the first touch of each fills a huge page at
// once instead of faulting page by page; where it does not, nothing changes.
// The start is aligned to the system page. Null for size <= 0 or when the
// system refuses.
void* MLargeBlockAllocate(long long size) noexcept;

// Frees a block of size bytes from MLargeBlockAllocate (the same size). A
// null base does nothing.
void MLargeBlockFree(void* base, long long size) noexcept;

// Makes the pages that [start, start + size) touches present and writable in
// one call into the system (MADV_POPULATE_WRITE) instead of one fault per
// page at first touch: for a block of one's own, of the heap or not, that
// is about to be written through. What the memory holds does not change.
// True when the system did it; false for size <= 0 or where the system
// does not offer it or refuses, and then the pages come at first touch as
// before. Not on the audio thread (the system may take a while).
bool MPrefaultForWriting(void* start, long long size) noexcept;

// Heap storage for an object that its construction writes through, of
// kilobytes: ::operator new's block (thrown std::bad_alloc as it throws),
// its pages faulted in at once by MPrefaultForWriting. Freed with
// ::operator delete.
void* MPrefaultedHeapBlock(std::size_t size);

// A base for classes whose construction writes their kilobytes through:
// their blocks, single or in arrays, come from MPrefaultedHeapBlock and go
// back with ::operator delete. Empty, so it adds nothing to their size.
struct MPrefaultedAllocation
{
    static void* operator new(std::size_t size) { return MPrefaultedHeapBlock(size); }
    static void* operator new[](std::size_t size) { return MPrefaultedHeapBlock(size); }
    static void operator delete(void* p) noexcept { ::operator delete(p); }
    static void operator delete[](void* p) noexcept { ::operator delete(p); }
};

// Gives the free pages of the heap (every arena's, in the middle as at the
// end) back to the system. Called when a large owner has gone (a plug-in
// instance closed by its host), so that what it freed does not stay
// resident in the process until the heap happens to reuse it.
void MReturnFreeMemoryToSystem() noexcept;
