#include "containers/MList.h"

#include <cstdlib>
#include <new>

#include "runtime/MException.h"

namespace
{
constexpr std::size_t SmallBlockBytes = 1024;

void RelocateSlots(void* destination, void* source, int count, const MListSlotInfo& info) noexcept
{
    if (count <= 0 || destination == source)
        return;
    if (info.relocation == MRelocationKind::Bitwise)
        std::memmove(destination, source, static_cast<std::size_t>(count) * info.size);
    else
        info.relocate(destination, source, count);
}

// Whether Reallocate to needed (above capacity) takes a fresh heap block:
// not for the inline room, and not where a large heap block is realloc'ed.
bool TakesFreshBlock(long long needed, int capacity, int inlineCapacity, std::size_t size) noexcept
{
    return needed > inlineCapacity && needed <= INT_MAX &&
           (capacity <= inlineCapacity || static_cast<std::size_t>(needed) * size <= SmallBlockBytes);
}
} // namespace

void MListBase::Reallocate(long long theCapacity, void* inlineStorage, int inlineCapacity, const MListSlotInfo& info)
{
    if (theCapacity < count)
        theCapacity = count;
    if (theCapacity > INT_MAX)
        throw std::bad_alloc();
    const int target = static_cast<int>(theCapacity);
    if (target == capacity)
        return;
    const bool inHeap = capacity > inlineCapacity;

    if (target == 0)
    {
        if (inHeap)
            std::free(data);
        data = nullptr;
        capacity = 0;
        return;
    }

    if (target <= inlineCapacity)
    {
        if (inHeap)
        {
            RelocateSlots(inlineStorage, data, count, info);
            std::free(data);
        }
        data = inlineStorage;
        capacity = target;
        return;
    }

    const std::size_t bytes = static_cast<std::size_t>(target) * info.size;
    // Small blocks come from the allocator's per-thread cache, which realloc
    // passes by: a fresh block and a copy cost less there. Large ones grow in
    // place where the allocator can.
    if (!inHeap || info.relocation == MRelocationKind::Construct || bytes <= SmallBlockBytes)
    {
        void* block = std::malloc(bytes);
        if (block == nullptr)
            throw std::bad_alloc();
        RelocateSlots(block, data, count, info);
        if (inHeap)
            std::free(data);
        data = block;
    }
    else
    {
        void* block = std::realloc(data, bytes);
        if (block == nullptr)
            throw std::bad_alloc();
        if (block != data && info.relocation == MRelocationKind::BitwiseRepair)
            info.repair(block, count);
        data = block;
    }
    capacity = target;
}

void* MListBase::OpenGap(int index, void* inlineStorage, int inlineCapacity, const MListSlotInfo& info)
{
    const long long needed = GrowthCapacity(count, inlineCapacity);
    if (needed > capacity)
    {
        if (info.relocation == MRelocationKind::Bitwise && TakesFreshBlock(needed, capacity, inlineCapacity, info.size))
        {
            // Into the new block the elements before index go to its start
            // and the rest one slot further up: the gap costs no second move.
            void* block = std::malloc(static_cast<std::size_t>(needed) * info.size);
            if (block == nullptr)
                throw std::bad_alloc();
            if (index > 0)
                std::memcpy(block, data, static_cast<std::size_t>(index) * info.size);
            if (index < count)
                std::memcpy(static_cast<char*>(block) + static_cast<std::size_t>(index + 1) * info.size,
                            SlotAt(index, info.size), static_cast<std::size_t>(count - index) * info.size);
            if (capacity > inlineCapacity)
                std::free(data);
            data = block;
            capacity = static_cast<int>(needed);
            return SlotAt(index, info.size);
        }
        Reallocate(needed, inlineStorage, inlineCapacity, info);
    }
    if (index < count)
        RelocateSlots(SlotAt(index + 1, info.size), SlotAt(index, info.size), count - index, info);
    return SlotAt(index, info.size);
}

MListBase::GrownBlock MListBase::GrowBlockForAppend(void* data, int capacity, int count, int inlineCapacity,
                                                    std::size_t size)
{
    assert(count >= inlineCapacity);
    const long long needed = GrowthCapacity(count, inlineCapacity);
    if (needed <= capacity)
        return {data, capacity};
    if (needed > INT_MAX)
        throw std::bad_alloc();
    // The choices of Reallocate for a heap target and bytewise slots.
    const bool inHeap = capacity > inlineCapacity;
    const std::size_t bytes = static_cast<std::size_t>(needed) * size;
    void* block;
    if (inHeap && bytes > SmallBlockBytes)
    {
        block = std::realloc(data, bytes);
        if (block == nullptr)
            throw std::bad_alloc();
    }
    else
    {
        block = std::malloc(bytes);
        if (block == nullptr)
            throw std::bad_alloc();
        if (count > 0)
            std::memcpy(block, data, static_cast<std::size_t>(count) * size);
        if (inHeap)
            std::free(data);
    }
    return {block, static_cast<int>(needed)};
}

void MListBase::ReleaseStorage(int inlineCapacity) noexcept
{
    if (capacity > inlineCapacity)
        std::free(data);
    data = nullptr;
    capacity = 0;
}

void MListBase::CloseGap(int index, int n, const MListSlotInfo& info) noexcept
{
    RelocateSlots(SlotAt(index, info.size), SlotAt(index + n, info.size), count - index - n, info);
    count -= n;
}

void MListBase::TakeStorage(MListBase& other, void* inlineStorage, void* otherInlineStorage,
                            const MListSlotInfo& info) noexcept
{
    if (other.capacity == 0)
        return;
    if (otherInlineStorage != nullptr && other.data == otherInlineStorage)
    {
        RelocateSlots(inlineStorage, otherInlineStorage, other.count, info);
        data = inlineStorage;
    }
    else
        data = other.data;
    capacity = other.capacity;
    count = other.count;
    other.data = nullptr;
    other.capacity = 0;
    other.count = 0;
}

void MListBase::RepointInline(void* inlineStorage, int inlineCapacity, const MListSlotInfo& info) noexcept
{
    if (capacity > 0 && capacity <= inlineCapacity)
    {
        data = inlineStorage;
        info.repair(inlineStorage, count);
    }
}

void MListBase::ThrowIndexOutOfRange()
{
    throw MException(MStringT<60>("Index out of range."));
}
