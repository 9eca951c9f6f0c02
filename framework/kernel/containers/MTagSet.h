#pragma once

// A small fixed hash table keyed by tags.
//
// MTagSet<N> holds N slots of a tag (a four-character code) and an attached
// object, owned or borrowed. A tag of -1 marks a free slot. A tag's first
// slot is the exclusive or of its four bytes modulo N, as in MHashSet;
// lookups probe all N slots from there, so removing nothing ever breaks a
// chain. N is a power of two. No lock: the owner guards the table.

#include <cstdint>

#include "containers/MHashSet.h"
#include "containers/MRelocation.h"
#include "containers/MTagObject.h"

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
        std::int32_t tag = -1;
        std::int32_t kind = Empty;
        MTagObject* Object = nullptr;
    };

    // Holds only pointers to objects elsewhere.
    static constexpr MRelocationKind MRelocation = MRelocationKind::Bitwise;

    MTagSet() noexcept = default;
    // Attached objects have one owner: a tag set is not copied.
    MTagSet(const MTagSet&) = delete;
    MTagSet& operator=(const MTagSet&) = delete;

    // Frees every slot and deletes the objects it owns.
    ~MTagSet() { Clear(); }

    // Frees every slot and deletes the objects it owns; borrowed objects
    // are only forgotten. A slot is freed before its object is deleted, so
    // a destructor that looks into the set finds it gone.
    void Clear()
    {
        for (Slot& slot : slots)
        {
            if (slot.tag == -1)
                continue;
            slot.tag = -1;
            MTagObject* object = slot.Object;
            const std::int32_t kind = slot.kind;
            slot.Object = nullptr;
            slot.kind = Empty;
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
            if (slots[slot].tag == tag)
                return slot;
        return -1;
    }

    // The object attached under tag, or null.
    MTagObject* Get(std::int32_t tag) const noexcept
    {
        const int slot = Find(tag);
        return slot < 0 ? nullptr : slots[slot].Object;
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
            for (; i < N && slots[slot].tag != -1; ++i)
                slot = (slot + 1) & (N - 1);
            if (i == N)
                return -1;
        }
        Slot& target = slots[slot];
        MTagObject* replaced = target.kind == Owned && target.Object != object ? target.Object : nullptr;
        target.tag = tag;
        target.kind = object == nullptr ? Empty : (owned ? Owned : Borrowed);
        target.Object = object;
        delete replaced;
        return slot;
    }

    // Frees the slot holding tag, then deletes its object when the slot
    // owned it; nothing when no slot holds the tag.
    void Remove(std::int32_t tag)
    {
        const int slot = Find(tag);
        if (slot < 0)
            return;
        Slot& target = slots[slot];
        MTagObject* object = target.Object;
        const std::int32_t kind = target.kind;
        target.tag = -1;
        target.kind = Empty;
        target.Object = nullptr;
        if (kind == Owned)
            delete object;
    }

    const Slot& GetSlot(int index) const noexcept { return slots[index]; }

private:
    Slot slots[N];
};
