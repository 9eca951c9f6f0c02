/*
 * Moves elements as raw bytes through a ring of cells, each with a sequence number that tells
 * whose turn it is. Producers and consumers claim a position by compare-and-swap, copy the bytes,
 * then store a new sequence number to hand the cell over. Positions keep counting up and are
 * masked to a cell. Reserve must have made the cells before anything can be pushed.
 */
#include "threads/MBoundedQueue.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "runtime/MException.h"

namespace
{
// A cell: the sequence number, then the element at the usual alignment.
constexpr std::size_t HeaderBytes = alignof(std::max_align_t);
constexpr std::size_t StorageAlignment = 64;
static_assert(sizeof(std::atomic<std::size_t>) <= HeaderBytes);

// With to = 16, n = 20 gives 35 / 16 * 16 = 32.
std::size_t RoundUp(std::size_t n, std::size_t to)
{
    return (n + to - 1) / to * to;
}
} // namespace

// Whole multiples of the header size keep the number and payload of every cell aligned.
MBoundedQueueBase::MBoundedQueueBase(std::size_t theElementBytes) noexcept
    : cellBytes(HeaderBytes + RoundUp(theElementBytes > 0 ? theElementBytes : 1, HeaderBytes)),
      elementBytes(theElementBytes)
{
}

MBoundedQueueBase::~MBoundedQueueBase()
{
    Reserve(0);
}

std::atomic<std::size_t>& MBoundedQueueBase::Sequence(std::size_t position) const noexcept
{
    return *std::launder(reinterpret_cast<std::atomic<std::size_t>*>(cells + (position & mask) * cellBytes));
}

unsigned char* MBoundedQueueBase::Payload(std::size_t position) const noexcept
{
    return cells + (position & mask) * cellBytes + HeaderBytes;
}

// Discards whatever is still queued. It frees the cells, so no other thread may use the queue
// meanwhile. With a capacity of zero or less no cells remain, and pushes and pops return false.
void MBoundedQueueBase::Reserve(int capacity)
{
    if (cells != nullptr)
    {
        for (std::size_t i = 0; i <= mask; ++i)
            Sequence(i).~atomic();
        ::operator delete(cells, std::align_val_t(StorageAlignment));
        cells = nullptr;
        mask = 0;
    }
    pushPosition.store(0, std::memory_order_relaxed);
    popPosition.store(0, std::memory_order_relaxed);
    if (capacity <= 0)
        return;
    if (capacity > (1 << 30))
        throw MException(MStringT<60>("Queue too large."), MException::InvalidArgument);
    // Rounded up to a power of two for the mask, so 5 gives 8. A single cell would not do: the
    // number marking it full for one position would mark it free for the next.
    std::size_t cellCount = 2;
    while (cellCount < static_cast<std::size_t>(capacity))
        cellCount <<= 1;
    cells = static_cast<unsigned char*>(::operator new(cellCount* cellBytes, std::align_val_t(StorageAlignment)));
    mask = cellCount - 1;
    // Cell i is free for the producer that claims position i.
    for (std::size_t i = 0; i < cellCount; ++i)
        new (cells + i * cellBytes) std::atomic<std::size_t>(i);
}

// Only a snapshot while other threads work; it also counts positions claimed but not yet copied.
int MBoundedQueueBase::GetCount() const noexcept
{
    std::size_t const popped = popPosition.load(std::memory_order_acquire);
    std::size_t const pushed = pushPosition.load(std::memory_order_acquire);
    return pushed > popped ? static_cast<int>(pushed - popped) : 0;
}

bool MBoundedQueueBase::PushBytes(void const* element) noexcept
{
    if (cells == nullptr)
        return false;
    std::size_t position = pushPosition.load(std::memory_order_relaxed);
    for (;;)
    {
        std::size_t const sequence = Sequence(position).load(std::memory_order_acquire);
        // With 4 cells, position 4 maps to cell 0. After the push at 0 its number is 1, a lag of
        // -3; the pop stores 4, a lag of 0.
        auto const lag = static_cast<std::intptr_t>(sequence) - static_cast<std::intptr_t>(position);
        if (lag == 0)
        {
            // The cell is free for this position: claim the position.
            if (pushPosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                break;
        }
        else if (lag < 0)
            return false; // the cell still holds the element of one lap ago: full
        else
            position = pushPosition.load(std::memory_order_relaxed);
    }
    // The claim makes this thread the cell's only writer; the release store below must follow the
    // copy, as it makes the bytes visible to the consumer.
    std::memcpy(Payload(position), element, elementBytes);
    // Full for the consumer of this position.
    Sequence(position).store(position + 1, std::memory_order_release);
    return true;
}

bool MBoundedQueueBase::PopBytes(void* element) noexcept
{
    if (cells == nullptr)
        return false;
    std::size_t position = popPosition.load(std::memory_order_relaxed);
    for (;;)
    {
        std::size_t const sequence = Sequence(position).load(std::memory_order_acquire);
        auto const lag = static_cast<std::intptr_t>(sequence) - static_cast<std::intptr_t>(position + 1);
        if (lag == 0)
        {
            if (popPosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                break;
        }
        else if (lag < 0)
            return false; // not yet filled: empty
        else
            position = popPosition.load(std::memory_order_relaxed);
    }
    // Copied out before the number changes, because a producer may overwrite the cell right after.
    std::memcpy(element, Payload(position), elementBytes);
    // Free for the producer one lap later.
    Sequence(position).store(position + mask + 1, std::memory_order_release);
    return true;
}
