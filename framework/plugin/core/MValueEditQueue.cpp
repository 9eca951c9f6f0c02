#include "core/MValueEditQueue.h"

void MValueEditQueue::Prepare(int valueCount, int edits)
{
    values = valueCount > 0 ? valueCount : 0;
    capacity = edits > 0 ? edits : 1;
    // Only the edits between head and tail are ever read, each written by
    // its push first: the ring is left as the allocator hands it over, so
    // that its pages (megabytes for a large plug-in's values) become
    // resident only as edits reach them, not at set-up.
    ring = std::make_unique_for_overwrite<Edit[]>(static_cast<std::size_t>(capacity));
    slots = std::make_unique<Slot[]>(static_cast<std::size_t>(values > 0 ? values : 1));
    head.store(0, std::memory_order_relaxed);
    tail.store(0, std::memory_order_relaxed);
    slotWrites.store(0, std::memory_order_relaxed);
    slotsTaken.store(0, std::memory_order_release);
}

bool MValueEditQueue::Push(int index, double input) noexcept
{
    if (index < 0 || index >= values || ring == nullptr)
        return false;
    if (posted != nullptr)
        posted->store(true, std::memory_order_release);
    // While a slot edit may be untaken, every later one goes to the slots:
    // one queued behind it would be taken before it.
    std::uint32_t const written = slotWrites.load(std::memory_order_relaxed);
    if (written == slotsTaken.load(std::memory_order_acquire))
    {
        std::uint32_t const t = tail.load(std::memory_order_relaxed);
        if (t - head.load(std::memory_order_acquire) < static_cast<std::uint32_t>(capacity))
        {
            ring[t % static_cast<std::uint32_t>(capacity)] = Edit{index, input};
            tail.store(t + 1, std::memory_order_release);
            return true;
        }
    }
    Slot& slot = slots[index];
    slot.input.store(input, std::memory_order_relaxed);
    slot.set.store(true, std::memory_order_release);
    slotWrites.store(written + 1, std::memory_order_release);
    return true;
}

int MValueEditQueue::Drain(Apply apply, void* context) noexcept
{
    if (ring == nullptr)
        return 0;
    int taken = 0;
    std::uint32_t h = head.load(std::memory_order_relaxed);
    std::uint32_t const t = tail.load(std::memory_order_acquire);
    for (; h != t; ++h)
    {
        Edit const edit = ring[h % static_cast<std::uint32_t>(capacity)];
        if (!apply(context, edit.index, edit.input))
        {
            head.store(h, std::memory_order_release);
            return taken;
        }
        ++taken;
    }
    head.store(h, std::memory_order_release);
    // The queue's edits are older than every slot's: the count is read
    // before the queue is found empty, so that an edit queued before a
    // counted slot write is seen (and taken first, by the next drain).
    // Every slot write counted in written is seen by the pass; later ones
    // may be too, and stay counted for the next pass.
    std::uint32_t const written = slotWrites.load(std::memory_order_acquire);
    if (written == slotsTaken.load(std::memory_order_relaxed) || h != tail.load(std::memory_order_acquire))
        return taken;
    for (int i = 0; i < values; ++i)
    {
        Slot& slot = slots[i];
        if (!slot.set.exchange(false, std::memory_order_acquire))
            continue;
        // The newest input: a refused edit keeps the slot, whose input a
        // later edit may have replaced meanwhile.
        if (!apply(context, i, slot.input.load(std::memory_order_relaxed)))
        {
            slot.set.store(true, std::memory_order_release);
            return taken;
        }
        ++taken;
    }
    slotsTaken.store(written, std::memory_order_release);
    return taken;
}
