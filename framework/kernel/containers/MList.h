#pragma once

// The growable list of the framework and its named forms.
//
// MListT<T, Kind, Plain, N> keeps its elements in one array: N slots inside
// the list object, or a heap block (malloc/realloc) once more are needed.
// The element kind decides what a slot holds and who owns it:
//
//   Value    (MStaticList<T, N>)   T itself, trivially copyable data
//   Object   (MStaticListC<T, N>)  T itself, copied and destroyed in place
//   Owned    (MList<T, N>)         T*, the list deletes the object
//   Borrowed (MPointerList<T, N>)  T*, the list only remembers it
//
// Storage is moved according to the slot type's relocation (MRelocation.h):
// bytewise where the type allows it, repaired where it keeps pointers into
// itself, moved by construction otherwise. A list is itself relocatable
// bytewise with a repair (it re-points at its inline storage), so lists of
// lists and hash buckets grow without copying.
//
// A list carries no lock; one thread at a time uses it. The only error it
// raises is "Index out of range." from Delete.

#include <bit>
#include <cassert>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "containers/MAlgorithms.h"
#include "containers/MRelocation.h"

struct MItemType
{
    enum Enum
    {
        Value = 0,   // plain data, copied bytewise, nothing run on removal
        Object = 1,  // an object with constructor and destructor, held in place
        Owned = 2,   // a pointer to an object the list owns and deletes
        Borrowed = 3 // a pointer to an object someone else owns
    };
};

// What the type-free list code needs to know of a slot type.
struct MListSlotInfo
{
    std::size_t size;
    MRelocationKind relocation;
    void (*relocate)(void* destination, void* source, std::ptrdiff_t count) noexcept;
    void (*repair)(void* first, std::ptrdiff_t count) noexcept;
};

template <class S>
inline constexpr MListSlotInfo MListSlotInfoOf = {sizeof(S), MRelocationTraits<S>::Kind, &MRelocateElements<S>,
                                                  &MRepairElements<S>};

// Pointer, capacity and count of a list, and the storage rules that do not
// depend on the element type.
class MListBase
{
public:
    int GetCount() const noexcept { return count; }
    int GetCapacity() const noexcept { return capacity; }
    bool IsEmpty() const noexcept { return count == 0; }

    // Capacity needed to append one element to count elements: count + 1
    // while inline room is left, else the smallest power of two above count.
    static constexpr long long GrowthCapacity(int count, int inlineCapacity) noexcept
    {
        return count < inlineCapacity
                   ? count + 1
                   : static_cast<long long>(std::bit_ceil(static_cast<unsigned long long>(count) + 1));
    }

    // Capacity that fits count elements: count within the inline room, else
    // the smallest power of two not below count.
    static constexpr long long FitCapacity(int count, int inlineCapacity) noexcept
    {
        return count <= inlineCapacity ? count
                                       : static_cast<long long>(std::bit_ceil(static_cast<unsigned long long>(count)));
    }

protected:
    MListBase() noexcept = default;
    ~MListBase() = default;
    MListBase(const MListBase&) = delete;
    MListBase& operator=(const MListBase&) = delete;

    void* SlotAt(int index, std::size_t size) const noexcept
    {
        return static_cast<char*>(data) + static_cast<std::size_t>(index) * size;
    }

    // Sets the capacity to exactly capacity (never below the count), moving
    // the elements between inline storage and heap as needed.
    void Reallocate(long long capacity, void* inlineStorage, int inlineCapacity, const MListSlotInfo& info);

    // Grows by the growth rule when needed and moves the elements from index
    // up by one; the count is unchanged and the returned slot is raw.
    void* OpenGap(int index, void* inlineStorage, int inlineCapacity, const MListSlotInfo& info);

    // A block and its capacity, as the append growth hands them back.
    struct GrownBlock
    {
        void* data;
        int capacity;
    };

    // The storage an append to count elements (count >= inlineCapacity)
    // grows into by the growth rule, for slots of size bytes that move
    // bytewise with no repair: the elements are moved, the caller stores the
    // block and capacity. It takes the fields rather than the list, so that
    // the compiler may keep them in registers around an append loop instead
    // of storing and reloading them for every element.
    static GrownBlock GrowBlockForAppend(void* data, int capacity, int count, int inlineCapacity, std::size_t size);

    // Reallocate(0) of an empty list: frees a heap block, forgets the storage.
    void ReleaseStorage(int inlineCapacity) noexcept;

    // Moves the elements behind the n dead slots at index down over them;
    // count -= n.
    void CloseGap(int index, int n, const MListSlotInfo& info) noexcept;

    // This list (empty, no storage) takes over other's storage and elements;
    // other is left empty with no storage.
    void TakeStorage(MListBase& other, void* inlineStorage, void* otherInlineStorage,
                     const MListSlotInfo& info) noexcept;

    // Re-points data at the inline storage after the list object itself was
    // moved bytewise.
    void RepointInline(void* inlineStorage, int inlineCapacity, const MListSlotInfo& info) noexcept;

    [[noreturn]] static void ThrowIndexOutOfRange();

    void* data = nullptr;
    int capacity = 0;
    int count = 0;
};

namespace MPrivate
{
template <std::size_t Size, std::size_t Align, int N>
struct MListInline
{
    alignas(Align) unsigned char fBytes[Size * static_cast<std::size_t>(N)];
    void* Get() noexcept { return fBytes; }
};

template <std::size_t Size, std::size_t Align>
struct MListInline<Size, Align, 0>
{
    void* Get() noexcept { return nullptr; }
};

template <class T, MItemType::Enum K>
struct MListKindCheck
{
    static constexpr bool Ok = true;
};
template <class T>
struct MListKindCheck<T, MItemType::Value>
{
    static constexpr bool Ok = std::is_trivially_copyable_v<T>;
};

// A stored element's key against a key of another type: the element's
// CompareKey member, or its own order when the key is an element.
template <class T, class Key>
int MCompareKey(const T& element, const Key& key)
{
    if constexpr (requires {
                      {
                          element.CompareKey(key)
                          } -> std::convertible_to<int>;
                  })
        return element.CompareKey(key);
    else
        return MOrder<T>::Compare(element, key);
}
} // namespace MPrivate

// The list of T with element kind K (P is 1 for plain values, else 0) and
// N slots of inline storage. Owns its slots; for kind Owned also the objects
// they point to. One thread at a time.
template <class T, MItemType::Enum K, char P, int N>
class MListT : public MListBase
{
    static_assert(N >= 0, "inline capacity must not be negative");
    static_assert((P == 1) == (K == MItemType::Value), "the plain flag is 1 for plain values only");
    static_assert(MPrivate::MListKindCheck<T, K>::Ok, "plain lists hold trivially copyable data only");

public:
    static constexpr bool IsPointerKind = K == MItemType::Owned || K == MItemType::Borrowed;
    using Element = T;
    using Slot = std::conditional_t<IsPointerKind, T*, T>;
    static constexpr MItemType::Enum Kind = K;
    static constexpr int InlineCapacity = N;

    // A list without inline storage holds no pointer into itself; one with
    // inline storage is repaired after a bytewise move, unless its inline
    // elements must themselves be moved by construction.
    static constexpr MRelocationKind MRelocation =
        N == 0 ? MRelocationKind::Bitwise
               : (MRelocationTraits<Slot>::Kind == MRelocationKind::Construct ? MRelocationKind::Construct
                                                                              : MRelocationKind::BitwiseRepair);

    void RepairAfterRelocation() noexcept { RepointInline(Inline(), N, Info()); }

    // The element type's own order; for pointer kinds the objects pointed to.
    struct ComparatorMethod
    {
        int Compare(const T& a, const T& b) const { return MOrder<T>::Compare(a, b); }
    };

    // A caller's function of two elements returning <0, 0 or >0.
    struct ComparatorUserFunction
    {
        int (*Function)(const T&, const T&);
        int Compare(const T& a, const T& b) const { return Function(a, b); }
    };

    // A stored element (by index) against the item being inserted.
    template <class C = ComparatorMethod>
    struct ComparatorMethodWithIndex
    {
        const MListT& list;
        C& comparator;
        int Compare(int index, const T& item) const { return comparator.Compare(list.ElementAt(index), item); }
    };

    // A stored element's key (by index) against a key of type Key.
    template <class Key>
    struct KeyComparatorMethod
    {
        const MListT& list;
        int Compare(int index, const Key& key) const { return MPrivate::MCompareKey(list.ElementAt(index), key); }
    };

    MListT() noexcept = default;

    MListT(const MListT& other) { CopyFrom(other); }

    MListT(MListT&& other) noexcept { TakeStorage(other, Inline(), other.Inline(), Info()); }

    MListT& operator=(const MListT& other)
    {
        if (this != &other)
        {
            Clear(0, 0);
            CopyFrom(other);
        }
        return *this;
    }

    MListT& operator=(MListT&& other) noexcept
    {
        if (this != &other)
        {
            Clear(0, 1);
            TakeStorage(other, Inline(), other.Inline(), Info());
        }
        return *this;
    }

    ~MListT() { Clear(0, 1); }

    // Element access. Value kinds give the element, pointer kinds the
    // pointer. Indices are not checked here (Delete is the checked one).
    decltype(auto) operator[](int index) noexcept
    {
        assert(index >= 0 && index < count);
        if constexpr (IsPointerKind)
            return Slots()[index];
        else
            return (Slots()[index]);
    }
    decltype(auto) operator[](int index) const noexcept
    {
        assert(index >= 0 && index < count);
        if constexpr (IsPointerKind)
            return Slots()[index];
        else
            return (Slots()[index]);
    }

    Slot* GetData() noexcept { return Slots(); }
    const Slot* GetData() const noexcept { return Slots(); }
    Slot* begin() noexcept { return Slots(); }
    Slot* end() noexcept { return Slots() + count; }
    const Slot* begin() const noexcept { return Slots(); }
    const Slot* end() const noexcept { return Slots() + count; }

    // The element itself at index (for pointer kinds the object pointed to).
    T& ElementAt(int index) noexcept
    {
        if constexpr (IsPointerKind)
            return *Slots()[index];
        else
            return Slots()[index];
    }
    const T& ElementAt(int index) const noexcept
    {
        if constexpr (IsPointerKind)
            return *Slots()[index];
        else
            return Slots()[index];
    }

    // Appends a copy of item (pointer kinds: the pointer). Returns the stored
    // element, or for pointer kinds the pointer.
    Slot& Add(const T& item) requires(!IsPointerKind) { return *EmplaceAt(count, item); }
    Slot& Add(T&& item) requires(K == MItemType::Object) { return *EmplaceAt(count, std::move(item)); }
    // Appends an element made from args where it is stored (object kind):
    // no temporary to copy and destroy.
    template <class... A>
    Slot& Emplace(A&&... args) requires(K == MItemType::Object)
    {
        return *EmplaceAt(count, std::forward<A>(args)...);
    }
    T* Add(T* item) requires IsPointerKind
    {
        EmplaceAt(count, item);
        return item;
    }

    // Inserts at index clamped to 0..count; returns the index used.
    int Insert(int index, const T& item) requires(!IsPointerKind)
    {
        index = Clamp(index);
        EmplaceAt(index, item);
        return index;
    }
    int Insert(int index, T&& item) requires(K == MItemType::Object)
    {
        index = Clamp(index);
        EmplaceAt(index, std::move(item));
        return index;
    }
    int Insert(int index, T* item) requires IsPointerKind
    {
        index = Clamp(index);
        EmplaceAt(index, item);
        return index;
    }

    // Inserts item in a list sorted by comparator: in short lists before the
    // first element not below it, in long ones by bisection. Returns the
    // index used.
    template <class C = ComparatorMethod>
    requires MComparatorObject<C, T>
    int InsertSorted(const T& item, C comparator = C()) requires(!IsPointerKind)
    {
        const int at = SortedPosition(item, comparator);
        EmplaceAt(at, item);
        return at;
    }
    template <class C = ComparatorMethod>
    requires MComparatorObject<C, T>
    int InsertSorted(T&& item, C comparator = C()) requires(K == MItemType::Object)
    {
        const int at = SortedPosition(item, comparator);
        EmplaceAt(at, std::move(item));
        return at;
    }
    template <class C = ComparatorMethod>
    requires MComparatorObject<C, T>
    int InsertSorted(T* item, C comparator = C()) requires IsPointerKind
    {
        const int at = SortedPosition(*item, comparator);
        EmplaceAt(at, item);
        return at;
    }

    // Appends n copies of value (not for owned pointers: they would be
    // deleted n times).
    void AddMultiple(int n, const Slot& value) requires(K != MItemType::Owned)
    {
        if (n <= 0)
            return;
        const long long target = FitCapacity(count + n, N);
        if (target > capacity)
        {
            if constexpr (K == MItemType::Object)
            {
                Slot copy(value); // value may live in this list
                Reallocate(target, Inline(), N, Info());
                AppendCopies(n, copy);
                return;
            }
            else
            {
                const Slot copy = value;
                Reallocate(target, Inline(), N, Info());
                AppendCopies(n, copy);
                return;
            }
        }
        AppendCopies(n, value);
    }

    // Removes the element at index (throws "Index out of range." outside
    // 0..count-1). Unless keep is set the element is destroyed or the owned
    // object deleted; with shrink set the storage is fitted afterwards.
    void Delete(int index, bool keep = false, bool shrink = false)
    {
        if (index < 0 || index >= count)
            ThrowIndexOutOfRange();
        if constexpr (K == MItemType::Owned)
        {
            // Take the pointer out first, so the object's destructor sees a
            // consistent list.
            T* object = Slots()[index];
            CloseGap(index, 1, Info());
            if (!keep)
                delete object;
        }
        else
        {
            if (!keep)
                DestroySlots(Slots() + index, 1);
            CloseGap(index, 1, Info());
        }
        if (shrink)
            Fit();
    }

    // Removes the elements from index on and always fits the storage;
    // nothing happens when the list is shorter than index.
    void DeleteAllFrom(int index, bool keep = false)
    {
        if (count < index)
            return;
        const int first = index < 0 ? 0 : index;
        const int n = count - first;
        count = first;
        if (!keep)
            DestroySlots(Slots() + first, n);
        Fit();
    }

    // Removes the elements first..last (last clamped to the end).
    void DeleteRange(int first, int last, bool keep = false, bool shrink = false)
    {
        if (count <= 0 || first < 0)
            return;
        if (last > count - 1)
            last = count - 1;
        if (last < first)
            return;
        const int n = last - first + 1;
        if (!keep)
            DestroySlots(Slots() + first, n);
        CloseGap(first, n, Info());
        if (shrink)
            Fit();
    }

    // Empties the list. keep: forget the elements without destroying them;
    // release: free the storage as well.
    void Clear(bool keep = false, bool release = false) noexcept
    {
        const int n = count;
        count = 0;
        if (n > 0)
        {
            if (!keep)
                DestroySlots(Slots(), n);
            else if constexpr (IsPointerKind)
                std::memset(static_cast<void*>(Slots()), 0, static_cast<std::size_t>(n) * sizeof(Slot));
        }
        if (release && capacity != 0)
            ReleaseStorage(N);
    }

    // Sets the capacity to exactly capacity (never below the count).
    void AllocateSpecific(int theCapacity) { Reallocate(theCapacity, Inline(), N, Info()); }

    // Moves every element to the end of other; this list is left empty
    // without storage.
    void MoveTo(MListT& other)
    {
        if (&other == this)
            return;
        if (other.count == 0)
        {
            other.Clear(0, 1);
            other.TakeStorage(*this, other.Inline(), Inline(), Info());
            return;
        }
        other.Reallocate(static_cast<long long>(other.count) + count, other.Inline(), N, Info());
        for (int i = 0; i < count; ++i)
        {
            void* gap = other.OpenGap(other.count, other.Inline(), N, Info());
            MRelocateOne(static_cast<Slot*>(gap), Slots() + i);
            ++other.count;
        }
        count = 0;
        Reallocate(0, Inline(), N, Info());
    }

    // Stable bottom-up merge sort. The comparator must not throw.
    template <class C = ComparatorMethod>
    requires MComparatorObject<C, T>
    void MergeSort(C comparator = C())
    {
        MAlgorithms::MergeSortSlots<Slot>(Slots(), count,
                                          [&comparator](const Slot& a, const Slot& b)
                                          {
                                              if constexpr (IsPointerKind)
                                                  return comparator.Compare(*a, *b) > 0;
                                              else
                                                  return comparator.Compare(a, b) > 0;
                                          });
    }

    // MList: grows to n with default-constructed objects, or with truncate
    // set cuts down to n.
    void SetCount(int n, bool truncate) requires(K == MItemType::Owned)
    {
        if (n >= count)
        {
            while (count < n)
            {
                T* object = new T();
                try
                {
                    Add(object);
                }
                catch (...)
                {
                    delete object;
                    throw;
                }
            }
        }
        else if (truncate)
            DeleteAllFrom(n, false);
    }

    // MStaticList: sets the count, zero-filling new elements.
    void SetCountZeroIfChanged(int n) requires(K == MItemType::Value)
    {
        if (n == count)
            return;
        if (n > count)
        {
            const long long target = FitCapacity(n, N);
            if (target > capacity)
                Reallocate(target, Inline(), N, Info());
            std::memset(const_cast<void*>(static_cast<volatile void const*>(Slots() + count)), 0,
                        static_cast<std::size_t>(n - count) * sizeof(Slot));
            count = n;
        }
        else
        {
            count = n < 0 ? 0 : n;
            Fit();
        }
    }

private:
    static const MListSlotInfo& Info() noexcept { return MListSlotInfoOf<Slot>; }
    void* Inline() noexcept { return inlineSlots.Get(); }
    Slot* Slots() noexcept { return static_cast<Slot*>(data); }
    const Slot* Slots() const noexcept { return static_cast<const Slot*>(data); }

    // Slots that are plain data or pointers and move bytewise with no repair:
    // EmplaceAt shifts them with memmove and grows them by GrowBlockForAppend.
    static constexpr bool BytewiseSlots =
        K != MItemType::Object && MRelocationTraits<Slot>::Kind == MRelocationKind::Bitwise;

    // GrowthCapacity(count) <= capacity without computing it. Within the
    // inline room that is count < capacity; beyond it the next power of two
    // above count must fit, that is count < bit_floor(capacity), which holds
    // exactly when capacity has a set bit above count's highest one:
    // (capacity & ~count) > count.
    static bool HasRoomForOne(int count, int capacity) noexcept
    {
        if constexpr (N > 0)
            if (count < N)
                return count < capacity;
        return (capacity & ~count) > count;
    }
    int Clamp(int index) const noexcept { return index < 0 ? 0 : (index > count ? count : index); }
    void Fit() { Reallocate(FitCapacity(count, N), Inline(), N, Info()); }

    static void DestroySlots(Slot* first, int n) noexcept
    {
        if constexpr (K == MItemType::Object)
        {
            if constexpr (!std::is_trivially_destructible_v<T>)
                for (int i = 0; i < n; ++i)
                    first[i].~T();
        }
        else if constexpr (K == MItemType::Owned)
        {
            for (int i = 0; i < n; ++i)
            {
                T* object = first[i];
                first[i] = nullptr;
                delete object;
            }
        }
        else
        {
            (void)first;
            (void)n;
        }
    }

    static void CopySlot(void* destination, const Slot& source)
    {
        if constexpr (K == MItemType::Owned)
            ::new (destination) Slot(source != nullptr ? new T(*source) : nullptr);
        else
            ::new (destination) Slot(source);
    }

    // Constructs the element from args at index (0..count). Appending within
    // the capacity constructs in place; otherwise the element is made first,
    // so that an argument inside this list survives the storage moving.
    //
    // The count is read once and written after the element: a slot store
    // may alias the int members for all the compiler knows, and re-reading
    // the count after it would chain every append through memory.
    template <class... A>
    Slot* EmplaceAt(int index, A&&... args)
    {
        const int n = count;
        if constexpr (N > 0)
        {
            // Growing within the inline storage changes only the capacity.
            if (index == n && n < N && capacity <= N)
            {
                if (capacity <= n)
                {
                    data = Inline();
                    capacity = n + 1;
                }
                Slot* slot = ::new (SlotAt(n, sizeof(Slot))) Slot(std::forward<A>(args)...);
                count = n + 1;
                return slot;
            }
        }
        if (HasRoomForOne(n, capacity)) [[likely]]
        {
            Slot* slot = Slots() + index;
            if (index == n)
            {
                slot = ::new (static_cast<void*>(slot)) Slot(std::forward<A>(args)...);
                count = n + 1;
                return slot;
            }
            if constexpr (BytewiseSlots)
            {
                // Inserted within the capacity: the value is taken before the
                // elements move, as it may be one of them.
                const Slot made(std::forward<A>(args)...);
                std::memmove(static_cast<void*>(slot + 1), static_cast<const void*>(slot),
                             static_cast<std::size_t>(n - index) * sizeof(Slot));
                std::memcpy(static_cast<void*>(slot), static_cast<const void*>(&made), sizeof(Slot));
                count = n + 1;
                return slot;
            }
        }
        else if constexpr (BytewiseSlots)
        {
            if (index == n)
            {
                const Slot made(std::forward<A>(args)...);
                const GrownBlock grown = GrowBlockForAppend(data, capacity, n, N, sizeof(Slot));
                data = grown.data;
                capacity = grown.capacity;
                Slot* slot = ::new (SlotAt(n, sizeof(Slot))) Slot(made);
                count = n + 1;
                return slot;
            }
        }
        return EmplaceMoving(index, std::forward<A>(args)...);
    }

    // The rest of EmplaceAt, kept out of the callers' inlined code.
    template <class... A>
    [[gnu::noinline]] Slot* EmplaceMoving(int index, A&&... args)
    {
        alignas(Slot) unsigned char raw[sizeof(Slot)];
        Slot* made = ::new (static_cast<void*>(raw)) Slot(std::forward<A>(args)...);
        void* gap;
        try
        {
            gap = OpenGap(index, Inline(), N, Info());
        }
        catch (...)
        {
            made->~Slot();
            throw;
        }
        Slot* slot = static_cast<Slot*>(gap);
        MRelocateOne(slot, made);
        ++count;
        return std::launder(slot);
    }

    void AppendCopies(int n, const Slot& value)
    {
        for (int i = 0; i < n; ++i)
        {
            ::new (SlotAt(count, sizeof(Slot))) Slot(value);
            ++count;
        }
    }

    void CopyFrom(const MListT& other)
    {
        Reallocate(FitCapacity(other.count, N), Inline(), N, Info());
        for (int i = 0; i < other.count; ++i)
        {
            CopySlot(SlotAt(count, sizeof(Slot)), other.Slots()[i]);
            ++count;
        }
    }

    // Short lists: before the first element not below item. Long ones: at
    // the end unless the last element is above item; else before the first
    // element when it is not below item; else bisection between first and
    // last with the midpoints of MAlgorithms::BinarySearch<0> (after set),
    // stopping at the first midpoint equal to item. Written out here on the
    // slots themselves, so that no index comparator stands between the loop
    // and the element reads.
    template <class C>
    int SortedPosition(const T& item, C& comparator) const
    {
        const int n = count;
        if (n <= 7)
        {
            for (int i = 0; i < n; ++i)
                if (comparator.Compare(ElementAt(i), item) >= 0)
                    return i;
            return n;
        }
        if (!(comparator.Compare(ElementAt(n - 1), item) > 0))
            return n;
        if (comparator.Compare(ElementAt(0), item) >= 0)
            return 0;
        int first = 0;
        int last = n - 1;
        while (last - first > 1)
        {
            const int mid = first + static_cast<int>(static_cast<unsigned>(last - first) >> 1);
            const int c = comparator.Compare(ElementAt(mid), item);
            if (c == 0)
                return mid;
            if (c > 0)
                last = mid;
            else
                first = mid;
        }
        return last;
    }

    [[no_unique_address]] MPrivate::MListInline<sizeof(Slot), alignof(Slot), N> inlineSlots;
};

template <class T, int N>
using MStaticList = MListT<T, MItemType::Value, 1, N>;

template <class T, int N>
using MStaticListC = MListT<T, MItemType::Object, 0, N>;

template <class T, int N>
using MList = MListT<T, MItemType::Owned, 0, N>;

template <class T, int N>
using MPointerList = MListT<T, MItemType::Borrowed, 0, N>;
