#pragma once

// The intrusive doubly linked list.
//
// An item type derives from MChainItemT<Item>, which carries the two links;
// MChainListT<Item, 0> links such items without moving them, so items keep
// their addresses while lists are reordered. An item belongs to at most one
// list at a time and an item that belongs to none has both links null.
//
// The list does not own its items in the sense of the list templates: its
// owner decides when they are destroyed (Clear, Delete without keep, or the
// owner's destructor), and the list must be empty when it is destroyed.
// Items are created and destroyed with new and delete, so a pooled item type
// goes through its pool. No lock: the owner guards the list.

#include <cassert>

#include "containers/MAlgorithms.h"

template <class T, char Flag>
class MChainListT;

// The links of a chained item. Copying an item never copies its links: a
// copy starts outside every list.
template <class T>
class MChainItemT
{
public:
    MChainItemT() noexcept = default;
    MChainItemT(const MChainItemT&) noexcept {}
    MChainItemT& operator=(const MChainItemT&) noexcept { return *this; }

    T* GetPrevious() const noexcept { return fPreviousInChain; }
    T* GetNext() const noexcept { return fNextInChain; }

protected:
    ~MChainItemT() = default;

private:
    template <class, char>
    friend class MChainListT;

    T* fPreviousInChain = nullptr;
    T* fNextInChain = nullptr;
};

// The list of chained items of type T: first, last and count. Links items
// in place; its owner decides when they are destroyed (see above).
template <class T, char Flag = 0>
class MChainListT
{
public:
    // Items are linked in place: no pointer into the list object exists.
    static constexpr MRelocationKind MRelocation = MRelocationKind::Bitwise;

    MChainListT() noexcept = default;

    // Copies every item of other in order into a new item of its own.
    MChainListT(const MChainListT& other) { CopyItems(other); }

    MChainListT(MChainListT&& other) noexcept : fHead(other.fHead), fTail(other.fTail), fCount(other.fCount)
    {
        other.fHead = other.fTail = nullptr;
        other.fCount = 0;
    }

    MChainListT& operator=(const MChainListT& other)
    {
        if (this != &other)
        {
            Clear(false);
            CopyItems(other);
        }
        return *this;
    }

    // Destroying a list that still holds items is a programming error. It is
    // caught in debug builds; a release build forgets the items rather than
    // stop the host's process.
    ~MChainListT() { assert(fCount == 0 && "a chained list must be emptied before it is destroyed"); }

    T* GetFirst() const noexcept { return fHead; }
    T* GetLast() const noexcept { return fTail; }
    int GetCount() const noexcept { return fCount; }
    bool IsEmpty() const noexcept { return fCount == 0; }

    // The item at position index (0 is the first), or null.
    T* Get(int index) const noexcept
    {
        if (index < 0 || index >= fCount)
            return nullptr;
        T* item = fHead;
        while (index-- > 0)
            item = Links(item).fNextInChain;
        return item;
    }

    // Links item (in no list) after the last item.
    void Add(T* item) noexcept
    {
        assert(item != nullptr && Links(item).fPreviousInChain == nullptr && Links(item).fNextInChain == nullptr &&
               item != fHead);
        Links(item).fPreviousInChain = fTail;
        if (fTail != nullptr)
            Links(fTail).fNextInChain = item;
        else
            fHead = item;
        fTail = item;
        ++fCount;
    }

    // Links item (in no list) before before; a null before appends.
    void InsertBefore(T* item, T* before) noexcept
    {
        if (before == nullptr)
        {
            Add(item);
            return;
        }
        T* previous = Links(before).fPreviousInChain;
        Links(item).fPreviousInChain = previous;
        Links(item).fNextInChain = before;
        Links(before).fPreviousInChain = item;
        if (previous != nullptr)
            Links(previous).fNextInChain = item;
        else
            fHead = item;
        ++fCount;
    }

    // Unlinks item, which must be in this list, and nulls its links. Unless
    // keep is set the item is then destroyed and its storage released.
    void Delete(T* item, bool keep = false)
    {
        Unlink(item);
        if (!keep)
            delete item;
    }

    // Moves every item of other, in order, to the end of this list; other is
    // left empty. Taking a list into itself changes nothing.
    void TakeAll(MChainListT& other) noexcept
    {
        if (other.fHead == nullptr || &other == this)
            return;
        if (fTail != nullptr)
        {
            Links(fTail).fNextInChain = other.fHead;
            Links(other.fHead).fPreviousInChain = fTail;
        }
        else
            fHead = other.fHead;
        fTail = other.fTail;
        fCount += other.fCount;
        other.fHead = other.fTail = nullptr;
        other.fCount = 0;
    }

    // Empties the list; with keep the items are only forgotten (their links
    // nulled), otherwise destroyed from first to last.
    void Clear(bool keep = false)
    {
        T* item = fHead;
        fHead = fTail = nullptr;
        fCount = 0;
        while (item != nullptr)
        {
            T* next = Links(item).fNextInChain;
            Links(item).fPreviousInChain = nullptr;
            Links(item).fNextInChain = nullptr;
            if (!keep)
                delete item;
            item = next;
        }
    }

    // Moves the item at position from to position to (below 1: the head;
    // at or past the end: the tail).
    void MoveItem(int from, int to) noexcept
    {
        if (from == to || fCount < 2)
            return;
        T* item = Get(from);
        if (item == nullptr)
            return;
        Unlink(item);
        if (to < 1)
            InsertBefore(item, fHead);
        else if (to < fCount)
            InsertBefore(item, Get(to));
        else
            Add(item);
    }

    // Cocktail-shaker sort by relinking; only strictly greater neighbours
    // swap, so equal items keep their order.
    template <class C>
    requires MComparatorObject<C, T>
    void BubbleSort(C comparator)
    {
        if (fCount < 2)
            return;
        for (;;)
        {
            bool swapped = false;
            for (T* item = Links(fHead).fNextInChain; item != nullptr; item = Links(item).fNextInChain)
            {
                T* previous = Links(item).fPreviousInChain;
                if (comparator.Compare(*previous, *item) > 0)
                {
                    // The greater item moves on and is compared with the next.
                    SwapWithNext(previous);
                    swapped = true;
                    item = previous;
                }
            }
            if (!swapped)
                return;
            swapped = false;
            for (T* item = Links(fTail).fPreviousInChain; item != nullptr; item = Links(item).fPreviousInChain)
            {
                T* next = Links(item).fNextInChain;
                if (comparator.Compare(*item, *next) > 0)
                {
                    // The smaller item moves back and is compared with the one before.
                    SwapWithNext(item);
                    swapped = true;
                    item = next;
                }
            }
            if (!swapped)
                return;
        }
    }

private:
    static MChainItemT<T>& Links(T* item) noexcept { return *static_cast<MChainItemT<T>*>(item); }

    void Unlink(T* item) noexcept
    {
        assert(item != nullptr && (Links(item).fPreviousInChain != nullptr || fHead == item));
        T* previous = Links(item).fPreviousInChain;
        T* next = Links(item).fNextInChain;
        if (previous != nullptr)
            Links(previous).fNextInChain = next;
        else
            fHead = next;
        if (next != nullptr)
            Links(next).fPreviousInChain = previous;
        else
            fTail = previous;
        Links(item).fPreviousInChain = nullptr;
        Links(item).fNextInChain = nullptr;
        --fCount;
    }

    // Exchanges item and its successor in the chain.
    void SwapWithNext(T* item) noexcept
    {
        T* next = Links(item).fNextInChain;
        T* before = Links(item).fPreviousInChain;
        T* after = Links(next).fNextInChain;
        if (before != nullptr)
            Links(before).fNextInChain = next;
        else
            fHead = next;
        if (after != nullptr)
            Links(after).fPreviousInChain = item;
        else
            fTail = item;
        Links(next).fPreviousInChain = before;
        Links(next).fNextInChain = item;
        Links(item).fPreviousInChain = next;
        Links(item).fNextInChain = after;
    }

    void CopyItems(const MChainListT& other)
    {
        for (T* item = other.fHead; item != nullptr; item = Links(item).fNextInChain)
            Add(new T(*item));
    }

    T* fHead = nullptr;
    T* fTail = nullptr;
    int fCount = 0;
};
