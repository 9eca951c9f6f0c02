#include "memory/MTemp.h"

#include <cstdlib>
#include <new>

MTemp::Pipeline MTemp::Pipelines[MTemp::SizeClasses];
MTemp::Pipeline MTemp::PipelineUnlimited;

namespace
{
using Block = MTemp::Block;
using Pipeline = MTemp::Pipeline;

// Allocates; called only when no free block serves the request.
Block* MakeBlock(int capacity, int pipeline)
{
    Block* b = static_cast<Block*>(std::malloc(sizeof(Block)));
    void* data = std::malloc(static_cast<size_t>(capacity));
    if (b == nullptr || data == nullptr)
    {
        std::free(b);
        std::free(data);
        throw std::bad_alloc();
    }
    *b = Block{nullptr, nullptr, data, pipeline, capacity};
    return b;
}

void Unlink(Pipeline& p, Block* b)
{
    if (b->Previous)
        b->Previous->Next = b->Next;
    else
        p.Head = b->Next;
    if (b->Next)
        b->Next->Previous = b->Previous;
    else
        p.Tail = b->Previous;
    b->Previous = b->Next = nullptr;
    --p.Count;
}

void PushFront(Pipeline& p, Block* b)
{
    b->Previous = nullptr;
    b->Next = p.Head;
    if (p.Head)
        p.Head->Previous = b;
    else
        p.Tail = b;
    p.Head = b;
    ++p.Count;
}
} // namespace

int MTemp::SizeClassOf(int size)
{
    unsigned p = 1;
    if (size >= 3)
        while (p < static_cast<unsigned>(size))
            p <<= 1;
    else if (size > 0)
        p = static_cast<unsigned>(size);
    int log2 = 0;
    while ((1u << (log2 + 1)) <= p)
        ++log2;
    int const c = log2 - 7;
    return c < 0 ? 0 : c / 2;
}

MTemp::Block* MTemp::GetBuffer(int size)
{
    if (size <= LargestClassSize)
    {
        int const d = SizeClassOf(size);
        Pipeline& p = Pipelines[d];
        {
            MLockerT<1> lock(p.Lock);
            if (Block* b = p.Head)
            {
                Unlink(p, b);
                return b;
            }
        }
        // The class has no free block: this allocates (outside the lock, so
        // other threads are not held up by the allocator).
        return MakeBlock(256 << (2 * d), d);
    }

    Pipeline& p = PipelineUnlimited;
    Block* largest = nullptr;
    {
        MLockerT<1> lock(p.Lock);
        for (Block* b = p.Head; b; b = b->Next)
        {
            if (b->Capacity >= size)
            {
                Unlink(p, b);
                return b;
            }
            if (largest == nullptr || b->Capacity > largest->Capacity)
                largest = b;
        }
        if (largest)
            Unlink(p, largest);
    }
    if (largest == nullptr)
        return MakeBlock(size, -1); // allocates
    // No free large block is big enough: the largest one grows, which
    // allocates.
    void* data = std::realloc(largest->Data, static_cast<size_t>(size));
    if (data == nullptr)
    {
        ReturnBuffer(largest);
        throw std::bad_alloc();
    }
    largest->Data = data;
    largest->Capacity = size;
    return largest;
}

void MTemp::ReturnBuffer(Block* block)
{
    if (block == nullptr)
        return;
    Pipeline& p = block->Pipeline < 0 ? PipelineUnlimited : Pipelines[block->Pipeline];
    MLockerT<1> lock(p.Lock);
    PushFront(p, block);
}

void MTemp::Close()
{
    auto empty = [](Pipeline& p)
    {
        Block* b;
        {
            MLockerT<1> lock(p.Lock);
            b = p.Head;
            p.Head = p.Tail = nullptr;
            p.Count = 0;
        }
        while (b)
        {
            Block* next = b->Next;
            std::free(b->Data);
            std::free(b);
            b = next;
        }
    };
    for (Pipeline& p : Pipelines)
        empty(p);
    empty(PipelineUnlimited);
}

MFFTTempType::~MFFTTempType()
{
    std::free(Memory);
    Memory = nullptr;
    Current = nullptr;
}
