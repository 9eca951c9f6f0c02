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

// Asks for the cache lines of an object (up to its first four) ahead of
// its use.
template <class T>
inline void MPrefetchObject(const T* object) noexcept
{
    const char* const bytes = reinterpret_cast<const char*>(object);
    for (unsigned offset = 0; offset < sizeof(T) && offset < 256; offset += 64)
        __builtin_prefetch(bytes + offset);
}

// The links of a chained item. Copying an item never copies its links: a
// copy starts outside every list.
template <class T>
class MChainItemT
{
public:
    MChainItemT() noexcept = default;
    MChainItemT(const MChainItemT&) noexcept {}
    MChainItemT& operator=(const MChainItemT&) noexcept { return *this; }

    T* GetPrevious() const noexcept { return previousInChain; }
    T* GetNext() const noexcept { return nextInChain; }

protected:
    ~MChainItemT() = default;

private:
    template <class, char>
    friend class MChainListT;

    T* previousInChain = nullptr;
    T* nextInChain = nullptr;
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

    MChainListT(MChainListT&& other) noexcept : head(other.head), tail(other.tail), count(other.count)
    {
        other.head = other.tail = nullptr;
        other.count = 0;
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
    ~MChainListT() { assert(count == 0 && "a chained list must be emptied before it is destroyed"); }

    T* GetFirst() const noexcept { return head; }
    T* GetLast() const noexcept { return tail; }
    int GetCount() const noexcept { return count; }
    bool IsEmpty() const noexcept { return count == 0; }

    // The item at position index (0 is the first), or null.
    T* Get(int index) const noexcept
    {
        if (index < 0 || index >= count)
            return nullptr;
        T* item = head;
        while (index-- > 0)
            item = Links(item).nextInChain;
        return item;
    }

    // Links item (in no list) after the last item.
    void Add(T* item) noexcept
    {
        assert(item != nullptr && Links(item).previousInChain == nullptr && Links(item).nextInChain == nullptr &&
               item != head);
        Links(item).previousInChain = tail;
        if (tail != nullptr)
            Links(tail).nextInChain = item;
        else
            head = item;
        tail = item;
        ++count;
    }

    // Links item (in no list) before before; a null before appends.
    void InsertBefore(T* item, T* before) noexcept
    {
        if (before == nullptr)
        {
            Add(item);
            return;
        }
        T* previous = Links(before).previousInChain;
        Links(item).previousInChain = previous;
        Links(item).nextInChain = before;
        Links(before).previousInChain = item;
        if (previous != nullptr)
            Links(previous).nextInChain = item;
        else
            head = item;
        ++count;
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
        if (other.head == nullptr || &other == this)
            return;
        if (tail != nullptr)
        {
            Links(tail).nextInChain = other.head;
            Links(other.head).previousInChain = tail;
        }
        else
            head = other.head;
        tail = other.tail;
        count += other.count;
        other.head = other.tail = nullptr;
        other.count = 0;
    }

    // Empties the list; with keep the items are only forgotten (their links
    // nulled), otherwise destroyed from first to last.
    void Clear(bool keep = false)
    {
        T* item = head;
        head = tail = nullptr;
        count = 0;
        while (item != nullptr)
        {
            T* next = Links(item).nextInChain;
            // The next item is fetched while this one is destroyed: the
            // items of a long list are seldom in the cache any more.
            if (next != nullptr && !keep)
                MPrefetchObject(next);
            Links(item).previousInChain = nullptr;
            Links(item).nextInChain = nullptr;
            if (!keep)
                delete item;
            item = next;
        }
    }

    // Empties the list without touching its items and returns the first of
    // them: the caller takes the chain over (and destroys it, walking the
    // items' next links, which stay as they were).
    T* DetachAll() noexcept
    {
        T* item = head;
        head = tail = nullptr;
        count = 0;
        return item;
    }

    // Moves the item at position from to position to (below 1: the head;
    // at or past the end: the tail).
    void MoveItem(int from, int to) noexcept
    {
        if (from == to || count < 2)
            return;
        T* item = Get(from);
        if (item == nullptr)
            return;
        Unlink(item);
        if (to < 1)
            InsertBefore(item, head);
        else if (to < count)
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
        if (count < 2)
            return;
        for (;;)
        {
            bool swapped = false;
            for (T* item = Links(head).nextInChain; item != nullptr; item = Links(item).nextInChain)
            {
                T* previous = Links(item).previousInChain;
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
            for (T* item = Links(tail).previousInChain; item != nullptr; item = Links(item).previousInChain)
            {
                T* next = Links(item).nextInChain;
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
        assert(item != nullptr && (Links(item).previousInChain != nullptr || head == item));
        T* previous = Links(item).previousInChain;
        T* next = Links(item).nextInChain;
        if (previous != nullptr)
            Links(previous).nextInChain = next;
        else
            head = next;
        if (next != nullptr)
            Links(next).previousInChain = previous;
        else
            tail = previous;
        Links(item).previousInChain = nullptr;
        Links(item).nextInChain = nullptr;
        --count;
    }

    // Exchanges item and its successor in the chain.
    void SwapWithNext(T* item) noexcept
    {
        T* next = Links(item).nextInChain;
        T* before = Links(item).previousInChain;
        T* after = Links(next).nextInChain;
        if (before != nullptr)
            Links(before).nextInChain = next;
        else
            head = next;
        if (after != nullptr)
            Links(after).previousInChain = item;
        else
            tail = item;
        Links(next).previousInChain = before;
        Links(next).nextInChain = item;
        Links(item).previousInChain = next;
        Links(item).nextInChain = after;
    }

    void CopyItems(const MChainListT& other)
    {
        for (T* item = other.head; item != nullptr; item = Links(item).nextInChain)
            Add(new T(*item));
    }

    T* head = nullptr;
    T* tail = nullptr;
    int count = 0;
};
