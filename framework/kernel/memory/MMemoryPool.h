#pragma once

// Fixed-block memory pools for the most numerous small objects (byte
// buffers, XML elements and attributes).
//
// A pool carves items of one size out of large blocks taken from the heap
// and keeps released items on a free list that is served first, last in
// first out. Blocks are never returned while the pool lives. Pooled objects
// may be created and destroyed on any thread: every thread (up to 64 at
// once; further ones use the shared free lists directly) keeps up to 32
// released items of each of the first eight pools it uses in a cache of its
// own, in front of the pool's shared free list, so that threads do not meet
// on the pool's lock. A thread's Alloc takes its own last released item
// first, without a locked instruction. A full cache gives its 16 oldest
// items back as one batch, and an empty one takes a whole batch or 16
// single released items (never-used items are carved one at a time): the
// pool's lock is held only to push or pop, never while cold items are
// walked. The batches too are last in first out, each item in it as well:
// items released by one thread (and not taken meanwhile) come back in the
// exact reverse order of their release, so that objects built after a
// structure was dropped take its memory in order, the other way round.
// When a thread ends, its cached items go back to the shared free storage,
// and a pool that is destroyed first forgets what the threads' caches held
// of it.
//
// A pooled class routes its allocation through the pool with
//
//     static void* operator new(std::size_t size) { return Pool().New(size); }
//     static void operator delete(void* p, std::size_t size) { Pool().Delete(p, size); }
//
// New and Delete serve only the pool's own item size from the pool and pass
// any other size (a derived class) to the general heap; the sized delete
// (and a virtual destructor where derived objects are deleted through the
// base) tells them which is which.

#include <cstddef>
#include <cstdint>
#include <new>

#include "threads/MLock.h"

namespace MPrivate
{
struct MPoolCaches;
struct MPoolCacheSlot;
} // namespace MPrivate

// The type-free pool: four pointers and the lock, with the item and block
// sizes it was made for.
class MMemoryPoolBase
{
public:
    MMemoryPoolBase(const MMemoryPoolBase&) = delete;
    MMemoryPoolBase& operator=(const MMemoryPoolBase&) = delete;

    std::size_t GetItemSize() const noexcept { return itemSize; }
    std::size_t GetBlockSize() const noexcept { return blockSize; }

    // Storage for one item (uninitialised); never null. When a new block
    // cannot be taken, std::bad_alloc leaves the pool unchanged. A new block
    // is taken from the system without the pool's lock held, so other
    // threads' Alloc and Release never wait for the system allocator. The
    // first use of a pool on a thread may allocate the thread's slot for
    // its caches.
    void* Alloc();
    // Takes back one item that Alloc returned, on any thread. Never
    // allocates.
    void Release(void* item) noexcept;

    // For builders and destroyers of many items at once: the same as that
    // many calls of Alloc or Release, with the calling thread's cache
    // entered once. AllocSome stores between 1 and count (at least 1)
    // items in out, the one Alloc would give next first, and returns how
    // many; it fails as Alloc does, and leaves asking for the items' lines
    // to the caller, who knows when it writes them. ReleaseSome takes back
    // count items, in order, as Release would.
    int AllocSome(void** out, int count);
    void ReleaseSome(void* const* items, int count) noexcept;

    // For tests: blocks taken so far.
    int GetBlockCount() const noexcept;

protected:
    MMemoryPoolBase(std::size_t itemSize, std::size_t itemAlignment, std::size_t blockSize) noexcept;
    // Returns the blocks: only for pools whose items are all released and
    // that no other thread uses any more.
    ~MMemoryPoolBase();

private:
    friend struct MPrivate::MPoolCaches;

    // With the lock held: an item from the free list or the batches, or a
    // never-used one (putting the spare block in place when the current
    // block is used up); null when a new block is needed. The item is still
    // poisoned.
    void* TakeLocked() noexcept;

    void* blocks = nullptr;   // newest block; its first word links to the one before
    char* next = nullptr;     // next never-used item of the newest block
    char* limit = nullptr;    // items start only below this
    void* freeList = nullptr; // newest released item; its first word links to the next
    // Newest batch of items that a thread's cache gave back at once: a head
    // item whose first word links to the next batch, whose second word
    // counts the other items and whose further words list them.
    void* batches = nullptr;
    void* spare = nullptr; // a block taken while another thread took one too; used next
    MLock lock;
    MPrivate::MPoolCacheSlot* caches = nullptr; // threads' caches of this pool, under the caches' registry lock
    std::size_t itemSize;
    std::size_t firstItemOffset;
    std::size_t blockSize;
};

// The pool of one class T, with blocks of BlockSize bytes. Flag is 1 in
// every use and has no other meaning.
template <class T, char Flag, std::size_t BlockSize>
class MMemoryPoolT : public MMemoryPoolBase
{
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned items are not supported");
    // An item holds two words when released (a link and, as the head of a
    // batch, a count), and items follow each other without breaking the
    // alignment of T or of the links.
    static constexpr std::size_t Link = sizeof(void*);
    static constexpr std::size_t ItemSize = ((sizeof(T) > 2 * Link ? sizeof(T) : 2 * Link) + Link - 1) / Link * Link;
    static_assert(BlockSize >= 2 * sizeof(void*) + ItemSize, "a block must hold at least one item");

public:
    MMemoryPoolT() noexcept
        : MMemoryPoolBase(ItemSize, alignof(T) < alignof(void*) ? alignof(void*) : alignof(T), BlockSize)
    {
    }

    T* Alloc() { return static_cast<T*>(MMemoryPoolBase::Alloc()); }

    // For operator new: a pool item for T's own size, the heap otherwise.
    void* New(std::size_t size)
    {
        if (size == sizeof(T))
            return MMemoryPoolBase::Alloc();
        return ::operator new(size);
    }

    // For the sized operator delete: the counterpart of New.
    void Delete(void* item, std::size_t size) noexcept
    {
        if (item == nullptr)
            return;
        if (size == sizeof(T))
            MMemoryPoolBase::Release(item);
        else
            ::operator delete(item);
    }

    // The process-wide pool of T: made on first use and never destroyed,
    // so pooled objects may be released during static destruction.
    static MMemoryPoolT& Global()
    {
        alignas(MMemoryPoolT) static unsigned char storage[sizeof(MMemoryPoolT)];
        static MMemoryPoolT* pool = ::new (static_cast<void*>(storage)) MMemoryPoolT();
        return *pool;
    }
};
