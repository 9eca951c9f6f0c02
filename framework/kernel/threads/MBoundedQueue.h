#pragma once

#include <atomic>
#include <cstddef>
#include <type_traits>

// A queue of fixed capacity between threads that neither locks nor
// allocates once it is sized: a push or a pop is one compare-exchange on a
// ring of cells, each with a sequence number saying whether it is free for
// the next producer or full for the next consumer. Any number of producer
// and consumer threads. A full queue refuses a push, an empty one a pop;
// neither ever waits, so the host's audio thread may use both ends. A push
// that a preempted producer has begun and not finished looks, for the
// moment, like the end of the queue to consumers.
//
// The type-free core moves elements bytewise; MBoundedQueueT adds the
// element type. Sizing (the constructor with a capacity, or Reserve) is
// set-up work: it allocates, and must not overlap pushes or pops.
class MBoundedQueueBase
{
public:
    MBoundedQueueBase(MBoundedQueueBase const&) = delete;
    MBoundedQueueBase& operator=(MBoundedQueueBase const&) = delete;

    // The most elements the queue holds: the capacity asked for, rounded up
    // to a power of two (0 when unsized).
    int GetCapacity() const noexcept { return cells != nullptr ? static_cast<int>(mask + 1) : 0; }
    // Elements queued now; a snapshot that other threads may change at once.
    int GetCount() const noexcept;
    bool IsEmpty() const noexcept { return GetCount() == 0; }
    // Sizes the queue for capacity elements and empties it (0 frees the
    // storage). Set-up only: no push or pop may run meanwhile.
    void Reserve(int capacity);

protected:
    explicit MBoundedQueueBase(std::size_t elementBytes) noexcept;
    ~MBoundedQueueBase();

    bool PushBytes(void const* element) noexcept;
    bool PopBytes(void* element) noexcept;

private:
    std::atomic<std::size_t>& Sequence(std::size_t position) const noexcept;
    unsigned char* Payload(std::size_t position) const noexcept;

    unsigned char* cells = nullptr;
    std::size_t cellBytes;
    std::size_t elementBytes;
    std::size_t mask = 0;
    // Producers and consumers each on a cache line of their own.
    alignas(64) std::atomic<std::size_t> pushPosition{0};
    alignas(64) std::atomic<std::size_t> popPosition{0};
};

// The typed face: T is copied bytewise, so it must be trivially copyable.
template <class T>
class MBoundedQueueT : public MBoundedQueueBase
{
    static_assert(std::is_trivially_copyable_v<T>, "queued elements move bytewise");
    static_assert(alignof(T) <= alignof(std::max_align_t), "cells keep the usual alignment only");

public:
    MBoundedQueueT() noexcept : MBoundedQueueBase(sizeof(T)) {}
    explicit MBoundedQueueT(int capacity) : MBoundedQueueBase(sizeof(T)) { Reserve(capacity); }

    // False when the queue is full (or unsized). Any thread; never waits.
    bool Push(T const& element) noexcept { return PushBytes(&element); }
    // False when the queue is empty. Any thread; never waits.
    bool Pop(T& element) noexcept { return PopBytes(&element); }
};
