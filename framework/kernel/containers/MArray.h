#pragma once

// The fixed array: exactly N elements held in place, no count, no capacity,
// no heap block. Elements are constructed in index order and destroyed in
// reverse index order. No lock.

#include <type_traits>

#include "containers/MRelocation.h"

namespace MPrivate
{
template <class T, int N>
class MArrayBase
{
    static_assert(N > 0, "a fixed array holds at least one element");

public:
    static constexpr MRelocationKind MRelocation = MRelocationTraits<T>::Kind;
    void RepairAfterRelocation() noexcept
    {
        for (T& item : items)
            MRelocationTraits<T>::Repair(item);
    }

    static constexpr int GetCount() noexcept { return N; }
    T& operator[](int index) noexcept { return items[index]; }
    const T& operator[](int index) const noexcept { return items[index]; }
    T* begin() noexcept { return items; }
    T* end() noexcept { return items + N; }
    const T* begin() const noexcept { return items; }
    const T* end() const noexcept { return items + N; }

protected:
    T items[N];
};

template <char Flag>
struct MArrayFeatures
{
    // Calls Clear() on every element.
    template <class A>
    static void Clear(A& array)
    {
        for (auto& item : array)
            item.Clear();
    }
};
} // namespace MPrivate

// N elements of T held in place.
template <class T, int N, char Flag = 0>
class MArray : public MPrivate::MArrayBase<T, N>
{
};

// Calls Clear() on every element of a fixed array or of a list (for lists
// of pointers: on every object pointed to).
template <class Container>
void MClearAll(Container& container)
{
    for (auto& item : container)
    {
        if constexpr (std::is_pointer_v<std::remove_reference_t<decltype(item)>>)
        {
            if (item != nullptr)
                item->Clear();
        }
        else
            item.Clear();
    }
}
