#pragma once

// Fixed-block memory pools for the most numerous small objects (byte
// buffers, XML elements and attributes).
//
// A pool carves items of one size out of large blocks taken from the heap
// and keeps released items on a free list that is served first, last in
// first out. Blocks are never returned while the pool lives. Every Alloc and
// Release holds the pool's own lock, so pooled objects may be created and
// destroyed on any thread.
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

// The type-free pool: four pointers and the lock, with the item and block
// sizes it was made for.
class MMemoryPoolBase
{
public:
    MMemoryPoolBase(const MMemoryPoolBase&) = delete;
    MMemoryPoolBase& operator=(const MMemoryPoolBase&) = delete;

    std::size_t GetItemSize() const noexcept { return fItemSize; }
    std::size_t GetBlockSize() const noexcept { return fBlockSize; }

    // Storage for one item (uninitialised); never null. When a new block
    // cannot be taken, std::bad_alloc leaves the pool unchanged. A new block
    // is taken from the system without the pool's lock held, so other
    // threads' Alloc and Release never wait for the system allocator.
    void* Alloc();
    // Takes back one item that Alloc returned.
    void Release(void* item) noexcept;

    // For tests: blocks taken so far.
    int GetBlockCount() const noexcept;

protected:
    MMemoryPoolBase(std::size_t itemSize, std::size_t itemAlignment, std::size_t blockSize) noexcept;
    // Returns the blocks: only for pools whose items are all released.
    ~MMemoryPoolBase();

private:
    void* fBlocks = nullptr; // newest block; its first word links to the one before
    char* fNext = nullptr;   // next never-used item of the newest block
    char* fLimit = nullptr;  // items start only below this
    void* fFree = nullptr;   // newest released item; its first word links to the next
    void* fSpare = nullptr;  // a block taken while another thread took one too; used next
    MLock fLock;
    std::size_t fItemSize;
    std::size_t fFirstItemOffset;
    std::size_t fBlockSize;
};

// The pool of one class T, with blocks of BlockSize bytes. Flag is 1 in
// every use and has no other meaning.
template <class T, char Flag, std::size_t BlockSize>
class MMemoryPoolT : public MMemoryPoolBase
{
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned items are not supported");
    // An item holds the free-list link when released, and items follow each
    // other without breaking the alignment of T or of the link.
    static constexpr std::size_t Link = sizeof(void*);
    static constexpr std::size_t ItemSize = ((sizeof(T) > Link ? sizeof(T) : Link) + Link - 1) / Link * Link;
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
