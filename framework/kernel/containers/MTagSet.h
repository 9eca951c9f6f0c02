#pragma once

// Small fixed hash tables keyed by 32-bit numbers.
//
// MHashSet<T, N> holds N slots of a key and a value of T held in place;
// MTagSet<N> holds N slots of a tag (a four-character code) and an attached
// object, owned or borrowed. A key or tag of -1 marks a free slot. A key's
// first slot is the exclusive or of its four bytes modulo N; lookups probe
// all N slots from there, so removing nothing ever breaks a chain. N is a
// power of two. No lock: the owner guards the table.

#include <cstdint>

#include "containers/MRelocation.h"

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

// The base of objects attached to a tag set; owned ones are deleted through
// this virtual destructor.
class MTagObject
{
public:
    virtual ~MTagObject() = default;
};

template <class T, int N>
class MHashSet
{
public:
    struct Slot
    {
        std::int32_t Key = -1;
        T Value{};
    };

    static constexpr MRelocationKind MRelocation = MRelocationTraits<T>::Kind;
    void RepairAfterRelocation() noexcept
    {
        for (Slot& slot : fSlots)
            MRelocationTraits<T>::Repair(slot.Value);
    }

    // The slot holding key, or -1.
    int Find(std::int32_t key) const noexcept
    {
        if (key == -1)
            return -1;
        int slot = MPrivate::MTagStartSlot<N>(key);
        for (int i = 0; i < N; ++i, slot = (slot + 1) & (N - 1))
            if (fSlots[slot].Key == key)
                return slot;
        return -1;
    }

    // The value stored under key, or null.
    T* Get(std::int32_t key) noexcept
    {
        const int slot = Find(key);
        return slot < 0 ? nullptr : &fSlots[slot].Value;
    }

    // The value under key, taking a free slot for a new key; null when all
    // N slots hold other keys.
    T* Add(std::int32_t key) noexcept
    {
        const int slot = Claim(key);
        return slot < 0 ? nullptr : &fSlots[slot].Value;
    }

    const Slot& GetSlot(int index) const noexcept { return fSlots[index]; }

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
            if (fSlots[slot].Key == -1)
            {
                fSlots[slot].Key = key;
                return slot;
            }
        return -1;
    }

    Slot fSlots[N];
};

template <int N>
class MTagSet
{
public:
    enum Kind : std::int32_t
    {
        Empty = 0,
        Borrowed = 1,
        Owned = 2
    };

    struct Slot
    {
        std::int32_t Tag = -1;
        std::int32_t Kind = Empty;
        MTagObject* Object = nullptr;
    };

    // Holds only pointers to objects elsewhere.
    static constexpr MRelocationKind MRelocation = MRelocationKind::Bitwise;

    MTagSet() noexcept = default;
    // Attached objects have one owner: a tag set is not copied.
    MTagSet(const MTagSet&) = delete;
    MTagSet& operator=(const MTagSet&) = delete;

    // Frees every slot and deletes the objects it owns.
    ~MTagSet()
    {
        for (Slot& slot : fSlots)
        {
            if (slot.Tag == -1)
                continue;
            slot.Tag = -1;
            MTagObject* object = slot.Object;
            const std::int32_t kind = slot.Kind;
            slot.Object = nullptr;
            slot.Kind = Empty;
            if (kind == Owned)
                delete object;
        }
    }

    // The slot holding tag, or -1.
    int Find(std::int32_t tag) const noexcept
    {
        if (tag == -1)
            return -1;
        int slot = MPrivate::MTagStartSlot<N>(tag);
        for (int i = 0; i < N; ++i, slot = (slot + 1) & (N - 1))
            if (fSlots[slot].Tag == tag)
                return slot;
        return -1;
    }

    // The object attached under tag, or null.
    MTagObject* Get(std::int32_t tag) const noexcept
    {
        const int slot = Find(tag);
        return slot < 0 ? nullptr : fSlots[slot].Object;
    }

    // Attaches object under tag, in the slot that holds the tag already or
    // the first free one from the tag's start slot; an owned object that it
    // replaces is deleted. Returns the slot, or -1 when every slot holds
    // another tag: the object is then not attached and stays the caller's.
    int Attach(std::int32_t tag, MTagObject* object, bool owned)
    {
        if (tag == -1)
            return -1;
        int slot = Find(tag);
        if (slot < 0)
        {
            slot = MPrivate::MTagStartSlot<N>(tag);
            int i = 0;
            for (; i < N && fSlots[slot].Tag != -1; ++i)
                slot = (slot + 1) & (N - 1);
            if (i == N)
                return -1;
        }
        Slot& target = fSlots[slot];
        MTagObject* replaced = target.Kind == Owned && target.Object != object ? target.Object : nullptr;
        target.Tag = tag;
        target.Kind = object == nullptr ? Empty : (owned ? Owned : Borrowed);
        target.Object = object;
        delete replaced;
        return slot;
    }

    const Slot& GetSlot(int index) const noexcept { return fSlots[index]; }

private:
    Slot fSlots[N];
};
