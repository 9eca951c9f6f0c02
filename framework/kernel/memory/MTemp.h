#pragma once

#include "threads/MLock.h"

// Pooled scratch memory for signal code. A caller keeps an MTemp on the
// stack for one scope: the constructor takes a block of at least the
// requested size from process-wide free lists, Take hands out consecutive
// slices of it, and the destructor gives the block back for reuse. Blocks
// come in five size classes (256 bytes to 64 KB, each four times the one
// before) plus one list of large blocks of any size; they are freed only by
// Close at module tear-down.
//
// Any thread may take and return blocks, the audio thread included, and a
// block may be returned on another thread than the one that took it. Every
// thread (up to 64 at once; further ones use the shared lists directly)
// keeps up to eight free blocks of each size class in a cache of its own,
// in front of the shared list of the class, so that audio threads of
// several instances do not meet on one lock: taking and returning is served
// by the cache, last in first out, without a locked instruction, and a full
// or empty cache moves four blocks to or from the shared list in one short
// locked list operation. When a thread ends, its cache goes back to the
// shared lists. Once a size class has free blocks, taking and returning
// allocates nothing; a new block is allocated only when the thread's cache
// and the class's shared list are both empty (the first use, or more blocks
// held at once than ever before; other threads' caches may hold a few free
// blocks then), and a large request allocates when no free large block is
// big enough. A thread's first use also registers it for the end of the
// thread, which may allocate the system's per-thread slot once.
class MTemp
{
public:
    // One scratch block. The links are used while the block is free.
    struct Block
    {
        Block* previous;
        Block* next;
        void* Data;
        int pipeline; // 0 to 4, or -1 for the large-block pipeline
        int capacity; // bytes of Data
    };

    // The number of free blocks of a pipeline: for a size class, those on
    // its shared list and those that threads keep in their caches. Reading
    // it takes the pipeline's lock and visits every thread's cache, so it is
    // exact while no other thread takes or returns blocks; it is meant for
    // tests and diagnostics, not for the audio thread.
    class BlockCount
    {
    public:
        operator int() const noexcept;

        // The blocks on the shared list alone; changed under the pipeline's
        // lock.
        int GetShared() const noexcept { return shared; }
        void AddShared(int n) noexcept { shared += n; }

    private:
        int shared = 0;
    };

    // A shared free list of blocks with the spin lock that guards it. The
    // lock is held only for a list operation, never while memory is
    // allocated.
    struct Pipeline
    {
        Block* head = nullptr;
        Block* tail = nullptr;
        BlockCount Count;
        MLock Lock;
    };

    static constexpr int SizeClasses = 5;
    static constexpr int LargestClassSize = 65536;

    static Pipeline Pipelines[SizeClasses];
    static Pipeline PipelineUnlimited;

    // Takes a block of at least size bytes; Take may hand out size bytes.
    explicit MTemp(int size)
        : block(GetBuffer(size)), cursor(static_cast<char*>(block->Data)), freeList(size > 0 ? size : 0)
    {
    }
    ~MTemp() { ReturnBuffer(block); }

    MTemp(MTemp const&) = delete;
    MTemp& operator=(MTemp const&) = delete;

    // The next bytes bytes of the block. Taking more than GetFree() is not
    // allowed and not checked.
    void* Take(int bytes)
    {
        char* p = cursor;
        cursor += bytes;
        freeList -= bytes;
        return p;
    }
    template <class T>
    T* Take(int count)
    {
        return static_cast<T*>(Take(count * static_cast<int>(sizeof(T))));
    }

    int GetFree() const { return freeList; }
    Block* GetBlock() const { return block; }

    // A block with at least size bytes, from the calling thread's cache, the
    // free lists or newly made. Its data is not cleared. Throws
    // std::bad_alloc when the system refuses memory. Any thread; on the
    // audio thread it allocates nothing once the size class has free blocks
    // and never waits for a lock held for longer than a list operation.
    static Block* GetBuffer(int size);
    // Puts a block back on top of the calling thread's cache of its size
    // class (or at the head of its pipeline's free list). Any thread; never
    // allocates.
    static void ReturnBuffer(Block* block);
    // Frees every free block of every pipeline and of every thread's cache.
    // Blocks held by live handles go back to the emptied lists when their
    // handles end.
    static void Close();

    // The size class of a request of size bytes (<= LargestClassSize).
    static int SizeClassOf(int size);

private:
    Block* block;
    char* cursor;
    int freeList;
};

// Work memory of the FFT code: an owned heap block (from malloc) with a word
// and a second pointer for the owner's use. Destroying it frees the block and
// clears the second pointer. Used by one thread at a time.
struct MFFTTempType
{
    void* memory = nullptr;
    long long Size = 0;
    void* current = nullptr;

    MFFTTempType() = default;
    MFFTTempType(MFFTTempType const&) = delete;
    MFFTTempType& operator=(MFFTTempType const&) = delete;
    ~MFFTTempType();
};
