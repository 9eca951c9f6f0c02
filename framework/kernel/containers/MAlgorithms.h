#pragma once

// Ordering, searching and sorting shared by the containers.
//
// - MOrder<T> is the element type's own order (numbers: natural order;
//   texts: CompareStrings; other class types: their Compare member, or
//   their <=> / < operators). Specialise it for types whose order is
//   defined elsewhere.
// - A comparator object is anything with `int Compare(a, b)` returning a
//   negative, zero or positive number (MComparatorObject).
// - An index comparator compares a stored element, named by its index, with
//   a key: `int Compare(int index, key)` (MIndexComparator); the binary
//   searches take these.
// - A function object for the bisection is anything callable as
//   `double f(double)` (MFunctionObject).
//
// None of this keeps state or takes a lock; any thread may call it on data
// it owns.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <compare>
#include <concepts>
#include <new>
#include <type_traits>
#include <utility>

#include "containers/MRelocation.h"

template <class T>
struct MOrder
{
    static int Compare(const T& a, const T& b)
    {
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>)
            return a < b ? -1 : (b < a ? 1 : 0);
        else if constexpr (requires {
                               {
                                   a.Compare(b)
                                   } -> std::convertible_to<int>;
                           })
            return a.Compare(b);
        else if constexpr (std::three_way_comparable<T>)
        {
            auto c = a <=> b;
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        else
            return a < b ? -1 : (b < a ? 1 : 0);
    }
};

class MStringBase;
template <int N>
class MStringT;

// CompareStrings over the whole texts: ASCII letter case and diacritics are
// ignored.
int MCompareTexts(const MStringBase& a, const MStringBase& b) noexcept;

// The order of texts.
template <int N>
struct MOrder<MStringT<N>>
{
    static int Compare(const MStringT<N>& a, const MStringT<N>& b) noexcept { return MCompareTexts(a, b); }
};

template <class C, class A, class B = A>
concept MComparatorObject = requires(C& c, const A& a, const B& b)
{
    {
        c.Compare(a, b)
        } -> std::convertible_to<int>;
};

template <class C, class K>
concept MIndexComparator = requires(C& c, int index, const K& key)
{
    {
        c.Compare(index, key)
        } -> std::convertible_to<int>;
};

template <class F>
concept MFunctionObject = requires(F& f, double x)
{
    {
        f(x)
        } -> std::convertible_to<double>;
};

namespace MAlgorithms
{
// Binary search over the indices first..last of a sorted sequence.
//
// Exact (Exact = 1): the index of an element equal to key, or -1.
// Insertion (Exact = 0): a position for key; when key falls strictly
// between two neighbours, `after` chooses the upper one.
template <char Exact, class Comparator, class Key>
requires MIndexComparator<Comparator, Key>
int BinarySearch(int first, int last, Comparator& comparator, const Key& key, char after)
{
    if (last < first)
        return -1;
    if constexpr (Exact != 0)
    {
        (void)after;
        while (first <= last)
        {
            if (first == last)
                return comparator.Compare(first, key) == 0 ? first : -1;
            const int mid = first + (last - first) / 2;
            const int c = comparator.Compare(mid, key);
            if (c == 0)
                return mid;
            if (c < 0)
                first = mid + 1;
            else
                last = mid - 1;
        }
        return -1;
    }
    else
    {
        if (first == last)
            return first;
        if (comparator.Compare(first, key) >= 0)
            return first;
        if (comparator.Compare(last, key) <= 0)
            return last;
        for (;;)
        {
            if (last == first + 1)
                return after ? last : first;
            const int mid = first + (last - first) / 2;
            const int c = comparator.Compare(mid, key);
            if (c == 0)
                return mid;
            if (c > 0)
                last = mid;
            else
                first = mid;
        }
    }
}

// Bisection core behind BinarySearchFunction; f is called through a
// plain function pointer so that the loop exists once.
double BisectFunction(double target, double low, double high, double (*f)(void*, double), void* context,
                      double valueTolerance, double argumentTolerance);

// The argument in low..high where a monotonic (rising or falling)
// function reaches target, within the two tolerances. Always terminates,
// also for tolerances of 0 or below and for non-finite values.
template <class Function>
requires MFunctionObject<Function>
double BinarySearchFunction(double target, double low, double high, Function& function, double valueTolerance,
                            double argumentTolerance)
{
    return BisectFunction(
        target, low, high,
        [](void* context, double x) -> double { return static_cast<double>((*static_cast<Function*>(context))(x)); },
        const_cast<void*>(static_cast<const void*>(&function)), valueTolerance, argumentTolerance);
}

// Below this many bytes the merge sort's buffer lives on the stack.
inline constexpr std::size_t MergeSortStackLimit = 204800;

// Runs shorter than this are sorted by insertion before merging starts;
// the result is the same stable order, reached with fewer passes.
inline constexpr int MergeSortInsertionRun = 8;

// Sorts each run of MergeSortInsertionRun slots in place by insertion,
// moving an element only past strictly greater ones.
template <class S, class Greater>
void InsertionSortRuns(S* data, int count, Greater& greater) noexcept
{
    for (int start = 0; start < count; start += MergeSortInsertionRun)
    {
        const int end = start + MergeSortInsertionRun < count ? start + MergeSortInsertionRun : count;
        for (int i = start + 1; i < end; ++i)
        {
            if (!greater(data[i - 1], data[i]))
                continue;
            alignas(S) unsigned char raw[sizeof(S)];
            S* held = reinterpret_cast<S*>(raw);
            MRelocateOne(held, data + i);
            held = std::launder(held);
            int j = i;
            do
            {
                MRelocateOne(data + j, data + j - 1);
                --j;
            } while (j > start && greater(data[j - 1], *held));
            MRelocateOne(data + j, held);
        }
    }
}

// The merge passes of a bottom-up merge sort over count slots of type S
// at data whose runs of width are sorted, with buffer (room for count
// slots) as the other half. Elements are relocated, never copied;
// greater(a, b) says whether a sorts strictly after b. Returns true when
// the result ended in buffer.
template <class S, class Greater>
bool MergePasses(S* data, S* buffer, int count, long long width, Greater& greater) noexcept
{
    S* from = data;
    S* to = buffer;
    for (; width < count; width *= 2)
    {
        for (long long start = 0; start < count; start += 2 * width)
        {
            const long long mid = start + width < count ? start + width : count;
            const long long end = start + 2 * width < count ? start + 2 * width : count;
            long long l = start, r = mid, o = start;
            while (l < mid && r < end)
            {
                // The right element goes first only when the left one is
                // strictly greater: equal elements keep their order.
                if (greater(from[l], from[r]))
                    MRelocateOne(to + o++, from + r++);
                else
                    MRelocateOne(to + o++, from + l++);
            }
            while (l < mid)
                MRelocateOne(to + o++, from + l++);
            while (r < end)
                MRelocateOne(to + o++, from + r++);
        }
        S* swap = from;
        from = to;
        to = swap;
    }
    return from == buffer;
}

// Stable merge sort of count slots at data. The comparator must not
// throw: a sort that stopped half way would have torn its elements
// between the two buffers. Only a failed heap buffer throws, before any
// element has moved.
template <class S, class Greater>
void MergeSortSlots(S* data, int count, Greater greater)
{
    if (count <= 1)
        return;
    const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(S);
    static_assert(alignof(S) <= alignof(std::max_align_t), "over-aligned elements are not supported");
    void* raw;
    const bool onHeap = bytes >= MergeSortStackLimit;
    if (onHeap)
    {
        raw = std::malloc(bytes);
        if (raw == nullptr)
            throw std::bad_alloc();
    }
    else
        raw = __builtin_alloca(bytes);
    S* buffer = static_cast<S*>(raw);
    InsertionSortRuns(data, count, greater);
    if (MergePasses(data, buffer, count, MergeSortInsertionRun, greater))
        MRelocateElements<S>(data, buffer, count);
    if (onHeap)
        std::free(raw);
}
} // namespace MAlgorithms
