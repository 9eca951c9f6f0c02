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
} // namespace

void MListBase::Reallocate(long long capacity, void* inlineStorage, int inlineCapacity, const MListSlotInfo& info)
{
    if (capacity < fCount)
        capacity = fCount;
    if (capacity > INT_MAX)
        throw std::bad_alloc();
    const int target = static_cast<int>(capacity);
    if (target == fCapacity)
        return;
    const bool inHeap = fCapacity > inlineCapacity;

    if (target == 0)
    {
        if (inHeap)
            std::free(fData);
        fData = nullptr;
        fCapacity = 0;
        return;
    }

    if (target <= inlineCapacity)
    {
        if (inHeap)
        {
            RelocateSlots(inlineStorage, fData, fCount, info);
            std::free(fData);
        }
        fData = inlineStorage;
        fCapacity = target;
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
        RelocateSlots(block, fData, fCount, info);
        if (inHeap)
            std::free(fData);
        fData = block;
    }
    else
    {
        void* block = std::realloc(fData, bytes);
        if (block == nullptr)
            throw std::bad_alloc();
        if (block != fData && info.relocation == MRelocationKind::BitwiseRepair)
            info.repair(block, fCount);
        fData = block;
    }
    fCapacity = target;
}

void* MListBase::OpenGap(int index, void* inlineStorage, int inlineCapacity, const MListSlotInfo& info)
{
    const long long needed = GrowthCapacity(fCount, inlineCapacity);
    if (needed > fCapacity)
        Reallocate(needed, inlineStorage, inlineCapacity, info);
    if (index < fCount)
        RelocateSlots(SlotAt(index + 1, info.size), SlotAt(index, info.size), fCount - index, info);
    return SlotAt(index, info.size);
}

void* MListBase::GrowForAppend(void* inlineStorage, int inlineCapacity, const MListSlotInfo& info)
{
    const long long needed = GrowthCapacity(fCount, inlineCapacity);
    if (needed > fCapacity)
    {
        const std::size_t bytes = static_cast<std::size_t>(needed) * info.size;
        if (fCapacity > inlineCapacity && bytes <= SmallBlockBytes)
        {
            void* block = std::malloc(bytes);
            if (block == nullptr)
                throw std::bad_alloc();
            std::memcpy(block, fData, static_cast<std::size_t>(fCount) * info.size);
            std::free(fData);
            fData = block;
            fCapacity = static_cast<int>(needed);
        }
        else
            Reallocate(needed, inlineStorage, inlineCapacity, info);
    }
    return SlotAt(fCount, info.size);
}

void MListBase::CloseGap(int index, int n, const MListSlotInfo& info) noexcept
{
    RelocateSlots(SlotAt(index, info.size), SlotAt(index + n, info.size), fCount - index - n, info);
    fCount -= n;
}

void MListBase::TakeStorage(MListBase& other, void* inlineStorage, void* otherInlineStorage,
                            const MListSlotInfo& info) noexcept
{
    if (other.fCapacity == 0)
        return;
    if (otherInlineStorage != nullptr && other.fData == otherInlineStorage)
    {
        RelocateSlots(inlineStorage, otherInlineStorage, other.fCount, info);
        fData = inlineStorage;
    }
    else
        fData = other.fData;
    fCapacity = other.fCapacity;
    fCount = other.fCount;
    other.fData = nullptr;
    other.fCapacity = 0;
    other.fCount = 0;
}

void MListBase::RepointInline(void* inlineStorage, int inlineCapacity, const MListSlotInfo& info) noexcept
{
    if (fCapacity > 0 && fCapacity <= inlineCapacity)
    {
        fData = inlineStorage;
        info.repair(inlineStorage, fCount);
    }
}

void MListBase::ThrowIndexOutOfRange()
{
    throw MException(MStringT<60>("Index out of range."));
}
