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
// block may be returned on another thread than the one that took it. Once a
// size class has a free block, taking and returning one is a short locked
// list operation and allocates nothing; a new block is allocated only when
// the class's free list is empty (the first use, or more blocks held at once
// than ever before), and a large request allocates when no free large block
// is big enough.
class MTemp
{
public:
    // One scratch block. The links are used while the block is free.
    struct Block
    {
        Block* Previous;
        Block* Next;
        void* Data;
        int Pipeline; // 0 to 4, or -1 for the large-block pipeline
        int Capacity; // bytes of Data
    };

    // A free list of blocks with the spin lock that guards it. The lock is
    // held only for a list operation, never while memory is allocated.
    struct Pipeline
    {
        Block* Head = nullptr;
        Block* Tail = nullptr;
        int Count = 0;
        MLock Lock;
    };

    static constexpr int SizeClasses = 5;
    static constexpr int LargestClassSize = 65536;

    static Pipeline Pipelines[SizeClasses];
    static Pipeline PipelineUnlimited;

    // Takes a block of at least size bytes; Take may hand out size bytes.
    explicit MTemp(int size)
        : m_Block(GetBuffer(size)), m_Cursor(static_cast<char*>(m_Block->Data)), m_Free(size > 0 ? size : 0)
    {
    }
    ~MTemp() { ReturnBuffer(m_Block); }

    MTemp(MTemp const&) = delete;
    MTemp& operator=(MTemp const&) = delete;

    // The next bytes bytes of the block. Taking more than GetFree() is not
    // allowed and not checked.
    void* Take(int bytes)
    {
        char* p = m_Cursor;
        m_Cursor += bytes;
        m_Free -= bytes;
        return p;
    }
    template <class T>
    T* Take(int count)
    {
        return static_cast<T*>(Take(count * static_cast<int>(sizeof(T))));
    }

    int GetFree() const { return m_Free; }
    Block* GetBlock() const { return m_Block; }

    // A block with at least size bytes, from the free lists or newly made.
    // Its data is not cleared. Throws std::bad_alloc when the system refuses
    // memory.
    static Block* GetBuffer(int size);
    // Puts a block back at the head of its pipeline's free list.
    static void ReturnBuffer(Block* block);
    // Frees every free block of every pipeline. Blocks held by live handles
    // go back to the emptied lists when their handles end.
    static void Close();

    // The size class of a request of size bytes (<= LargestClassSize).
    static int SizeClassOf(int size);

private:
    Block* m_Block;
    char* m_Cursor;
    int m_Free;
};

// Work memory of the FFT code: an owned heap block (from malloc) with a word
// and a second pointer for the owner's use. Destroying it frees the block and
// clears the second pointer. Used by one thread at a time.
struct MFFTTempType
{
    void* Memory = nullptr;
    long long Size = 0;
    void* Current = nullptr;

    MFFTTempType() = default;
    MFFTTempType(MFFTTempType const&) = delete;
    MFFTTempType& operator=(MFFTTempType const&) = delete;
    ~MFFTTempType();
};
