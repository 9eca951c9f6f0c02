#pragma once

#include <atomic>
#include <cstdint>

// A fixed ring of program-change records (channel × 256 + program) handed
// from the thread that receives MIDI (the audio thread) to the main thread.
// One producer and one consumer at a time; lock-free and allocation-free.
// When the ring is full a new record is dropped and counted.
class MProgramChangeQueue
{
public:
    static constexpr int Capacity = 256;

    // Producer side. False when the ring was full.
    bool Push(int value) noexcept
    {
        std::uint32_t const tail = writeIndex.load(std::memory_order_relaxed);
        std::uint32_t const head = readIndex.load(std::memory_order_acquire);
        if (tail - head >= static_cast<std::uint32_t>(Capacity))
        {
            dropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        records[tail % Capacity] = value;
        writeIndex.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer side. False when the ring is empty.
    bool Pop(int& value) noexcept
    {
        std::uint32_t const head = readIndex.load(std::memory_order_relaxed);
        std::uint32_t const tail = writeIndex.load(std::memory_order_acquire);
        if (head == tail)
            return false;
        value = records[head % Capacity];
        readIndex.store(head + 1, std::memory_order_release);
        return true;
    }

    int GetCount() const noexcept
    {
        return static_cast<int>(writeIndex.load(std::memory_order_acquire) - readIndex.load(std::memory_order_acquire));
    }
    int GetDroppedCount() const noexcept { return dropped.load(std::memory_order_relaxed); }

private:
    int records[Capacity] = {};
    std::atomic<std::uint32_t> writeIndex{0};
    std::atomic<std::uint32_t> readIndex{0};
    std::atomic<int> dropped{0};
};
