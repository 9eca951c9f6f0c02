#pragma once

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

// Gives the free pages of the heap (every arena's, in the middle as at the
// end) back to the system. Called when a large owner has gone (a plug-in
// instance closed by its host), so that what it freed does not stay
// resident in the process until the heap happens to reuse it.
void MReturnFreeMemoryToSystem() noexcept;
