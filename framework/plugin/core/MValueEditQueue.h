#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

// The editor's edits of values on their way to the audio thread (a
// multiparameter's input, a parameter's edit ramp): a bounded queue with one
// producer (the main thread) and one consumer (the block, or the main thread
// itself while no block runs), sized before the first block. Edits arrive in
// the order they were made; when the queue is full, an edit waits in its
// value's own slot, where a later edit of the same value replaces it, and
// every edit after it goes there too until the consumer has taken the slots
// (after the queue), so no edit overtakes an earlier one of the same value.
// An edit taken from a slot may be taken once more by the next drain (the
// slot's newest, again), which changes nothing for a value. Neither side
// ever waits or allocates.
class MValueEditQueue
{
public:
    // Whether the consumer took an edit; a refused one stays first in line.
    using Apply = bool (*)(void* context, int index, double input);

    // Room for capacity edits of values 0 .. values - 1; drops
    // whatever was queued. Only while neither side runs.
    void Prepare(int values, int capacity);
    // Producer. False only for an index the queue was not prepared for.
    bool Push(int index, double input) noexcept;
    // Consumer: the queued edits in order, then the slots; stops at the
    // first edit apply refuses. The number taken.
    int Drain(Apply apply, void* context) noexcept;
    // A flag Push raises (release) before it queues anything, never lowered:
    // the owner's flag over several queues, read where the queues' counts
    // would be, tells that none of them ever took an edit. Set while
    // neither side runs; null for none.
    void SetPostedFlag(std::atomic<bool>* flag) noexcept { posted = flag; }
    // Any thread; a hint for the consumer.
    bool IsEmpty() const noexcept
    {
        return tail.load(std::memory_order_acquire) == head.load(std::memory_order_acquire) &&
               slotWrites.load(std::memory_order_acquire) == slotsTaken.load(std::memory_order_acquire);
    }
    int GetCapacity() const noexcept { return capacity; }
    int GetValueCount() const noexcept { return values; }

private:
    struct Edit
    {
        int index;
        double input;
    };
    struct Slot
    {
        std::atomic<double> input{0.0};
        std::atomic<bool> set{false};
    };

    std::unique_ptr<Edit[]> ring;
    std::unique_ptr<Slot[]> slots;
    std::atomic<bool>* posted = nullptr;
    int capacity = 0;
    int values = 0;
    // Free-running counts: the consumer's next edit and the producer's.
    std::atomic<std::uint32_t> head{0};
    std::atomic<std::uint32_t> tail{0};
    // The producer's slot writes, counted after each (release), and the
    // count the consumer had read before its last complete pass over the
    // slots: while they differ some slot edit may not have been taken, and
    // the producer keeps to the slots.
    std::atomic<std::uint32_t> slotWrites{0};
    std::atomic<std::uint32_t> slotsTaken{0};
};
