#pragma once

// A small fixed hash table keyed by 32-bit numbers.
//
// MHashSet<T, N> holds N slots of a key and a value of T held in place. A key
// of -1 marks a free slot. A key's first slot is the exclusive or of its four
// bytes modulo N; lookups probe all N slots from there, so removing nothing
// ever breaks a chain. N is a power of two. No lock: the owner guards the
// table.

#include <cstdint>

#include "containers/MRelocation.h"

// The first slot of a key, shared with MTagSet, which probes the same way.
namespace MPrivate
{
template <int N>
constexpr int MTagStartSlot(std::int32_t key) noexcept
{
    static_assert(N > 0 && (N & (N - 1)) == 0, "the slot count is a power of two");
    const std::uint32_t k = static_cast<std::uint32_t>(key);
    return static_cast<int>((k ^ (k >> 8) ^ (k >> 16) ^ (k >> 24)) & static_cast<std::uint32_t>(N - 1));
}
} // namespace MPrivate

template <class T, int N>
class MHashSet
{
public:
    struct Slot
    {
        std::int32_t key = -1;
        T Value{};
    };

    static constexpr MRelocationKind MRelocation = MRelocationTraits<T>::Kind;
    void RepairAfterRelocation() noexcept
    {
        for (Slot& slot : slots)
            MRelocationTraits<T>::Repair(slot.Value);
    }

    // The slot holding key, or -1.
    int Find(std::int32_t key) const noexcept
    {
        if (key == -1)
            return -1;
        int slot = MPrivate::MTagStartSlot<N>(key);
        for (int i = 0; i < N; ++i, slot = (slot + 1) & (N - 1))
            if (slots[slot].key == key)
                return slot;
        return -1;
    }

    // The value stored under key, or null.
    T* Get(std::int32_t key) noexcept
    {
        const int slot = Find(key);
        return slot < 0 ? nullptr : &slots[slot].Value;
    }

    // The value under key, taking a free slot for a new key; null when all
    // N slots hold other keys.
    T* Add(std::int32_t key) noexcept
    {
        const int slot = Claim(key);
        return slot < 0 ? nullptr : &slots[slot].Value;
    }

    const Slot& GetSlot(int index) const noexcept { return slots[index]; }

private:
    int Claim(std::int32_t key) noexcept
    {
        if (key == -1)
            return -1;
        const int existing = Find(key);
        if (existing >= 0)
            return existing;
        int slot = MPrivate::MTagStartSlot<N>(key);
        for (int i = 0; i < N; ++i, slot = (slot + 1) & (N - 1))
            if (slots[slot].key == -1)
            {
                slots[slot].key = key;
                return slot;
            }
        return -1;
    }

    Slot slots[N];
};
