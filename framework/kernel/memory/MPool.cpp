#include "memory/MPool.h"

namespace
{
// The pool's lock for a scope, called without the virtual interface.
struct PoolLockScope
{
    MLock& Lock;
    explicit PoolLockScope(MLock& lock) noexcept : Lock(lock) { Lock.Enter(true, 1, false); }
    ~PoolLockScope() { Lock.Exit(1); }
};
} // namespace

#if defined(__SANITIZE_ADDRESS__)
#define MPOOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MPOOL_ASAN 1
#endif
#endif

#if defined(MPOOL_ASAN)
#include <sanitizer/asan_interface.h>
// Items on the free list and the unused rest of a block are poisoned, so
// that a use after release is caught although the memory stays in the pool.
#define MPOOL_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define MPOOL_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define MPOOL_POISON(address, size) ((void)(address), (void)(size))
#define MPOOL_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

MMemoryPoolBase::MMemoryPoolBase(std::size_t itemSize, std::size_t itemAlignment, std::size_t blockSize) noexcept
    : fItemSize(itemSize), fFirstItemOffset((sizeof(void*) + itemAlignment - 1) / itemAlignment * itemAlignment),
      fBlockSize(blockSize)
{
}

MMemoryPoolBase::~MMemoryPoolBase()
{
    void* block = fBlocks;
    while (block != nullptr)
    {
        void* previous = *static_cast<void**>(block);
        MPOOL_UNPOISON(block, fBlockSize);
        ::operator delete[](block);
        block = previous;
    }
    ::operator delete[](fSpare);
}

void* MMemoryPoolBase::Alloc()
{
    for (;;)
    {
        {
            PoolLockScope scope(fLock);
            if (fFree != nullptr)
            {
                void* item = fFree;
                MPOOL_UNPOISON(item, fItemSize);
                fFree = *static_cast<void**>(item);
                return item;
            }
            if (fNext >= fLimit && fSpare != nullptr)
            {
                char* block = static_cast<char*>(fSpare);
                fSpare = nullptr;
                *reinterpret_cast<void**>(block) = fBlocks;
                fBlocks = block;
                fNext = block + fFirstItemOffset;
                fLimit = block + fBlockSize - fItemSize + 1;
                MPOOL_POISON(fNext, fBlockSize - fFirstItemOffset);
            }
            if (fNext < fLimit)
            {
                void* item = fNext;
                fNext += fItemSize;
                MPOOL_UNPOISON(item, fItemSize);
                return item;
            }
        }
        // Every item is in use: the next block comes from the system without
        // the lock (throwing std::bad_alloc before anything changed), and is
        // put in place under it. When another thread got there first, the
        // block waits as the spare, or goes back when there is one.
        void* block = ::operator new[](fBlockSize);
        {
            PoolLockScope scope(fLock);
            if (fSpare == nullptr)
            {
                fSpare = block;
                block = nullptr;
            }
        }
        ::operator delete[](block);
    }
}

void MMemoryPoolBase::Release(void* item) noexcept
{
    if (item == nullptr)
        return;
    PoolLockScope scope(fLock);
    *static_cast<void**>(item) = fFree;
    fFree = item;
    // The link stays readable; the rest of the item is out of bounds.
    MPOOL_POISON(static_cast<char*>(item) + sizeof(void*), fItemSize - sizeof(void*));
}

int MMemoryPoolBase::GetBlockCount() const noexcept
{
    PoolLockScope scope(const_cast<MLock&>(fLock));
    int count = 0;
    for (void* block = fBlocks; block != nullptr; block = *static_cast<void**>(block))
        ++count;
    return count;
}
