#pragma once

// How containers move elements to a new address.
//
// Lists, hash-map buckets and the merge sort move whole storage blocks at a
// time. A type may be moved bytewise only when it says so: trivially copyable
// types are, and so is any type that declares
//
//     static constexpr MRelocationKind MRelocation = MRelocationKind::Bitwise;
//
// A type that keeps a pointer into itself (a list with inline storage, a
// filter with a cached pointer) may declare BitwiseRepair and define
//
//     void RepairAfterRelocation() noexcept;
//
// which the container calls on the element at its new address after the
// bytes were moved. Every other type is moved properly: move-constructed at
// the new address and destroyed at the old one. Types one cannot edit
// specialise MRelocationTraits instead.

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

enum class MRelocationKind
{
    Bitwise,       // the bytes may be moved as they are
    BitwiseRepair, // the bytes may be moved, then RepairAfterRelocation() runs at the new place
    Construct      // move-construct at the new place, destroy the old one
};

namespace MPrivate
{
template <class T>
concept MDeclaresRelocation = requires
{
    {
        T::MRelocation
        } -> std::convertible_to<MRelocationKind>;
};

template <class T>
constexpr MRelocationKind MDefaultRelocation()
{
    if constexpr (MDeclaresRelocation<T>)
        return T::MRelocation;
    else if constexpr (std::is_trivially_copyable_v<T>)
        return MRelocationKind::Bitwise;
    else
        return MRelocationKind::Construct;
}
} // namespace MPrivate

// The relocation of T; specialise for types that cannot declare it themselves.
template <class T>
struct MRelocationTraits
{
    static constexpr MRelocationKind Kind = MPrivate::MDefaultRelocation<T>();

    static void Repair(T& moved) noexcept
    {
        if constexpr (Kind == MRelocationKind::BitwiseRepair)
            moved.RepairAfterRelocation();
    }
};

// Relocation by construction uses the move constructor (or the copy
// constructor of types without one); these functions are noexcept, so a
// constructor that throws while storage is being moved ends the program
// rather than leave elements half moved.

// Moves count live elements from source to destination (the ranges may
// overlap; destination slots not covered by source are raw storage). After
// the call the elements live at destination and the source slots that are
// not part of destination are raw storage.
template <class T>
void MRelocateElements(void* destination, void* source, std::ptrdiff_t count) noexcept
{
    using Traits = MRelocationTraits<T>;
    if (count <= 0 || destination == source)
        return;
    if constexpr (Traits::Kind == MRelocationKind::Construct)
    {
        T* to = static_cast<T*>(destination);
        T* from = static_cast<T*>(source);
        if (to < from)
        {
            for (std::ptrdiff_t i = 0; i < count; ++i)
            {
                ::new (static_cast<void*>(to + i)) T(std::move(from[i]));
                from[i].~T();
            }
        }
        else
        {
            for (std::ptrdiff_t i = count - 1; i >= 0; --i)
            {
                ::new (static_cast<void*>(to + i)) T(std::move(from[i]));
                from[i].~T();
            }
        }
    }
    else
    {
        std::memmove(destination, source, static_cast<std::size_t>(count) * sizeof(T));
        if constexpr (Traits::Kind == MRelocationKind::BitwiseRepair)
        {
            T* to = std::launder(static_cast<T*>(destination));
            for (std::ptrdiff_t i = 0; i < count; ++i)
                Traits::Repair(to[i]);
        }
    }
}

// Repairs count elements that were moved bytewise by someone else (realloc).
template <class T>
void MRepairElements(void* first, std::ptrdiff_t count) noexcept
{
    if constexpr (MRelocationTraits<T>::Kind == MRelocationKind::BitwiseRepair)
    {
        T* at = std::launder(static_cast<T*>(first));
        for (std::ptrdiff_t i = 0; i < count; ++i)
            MRelocationTraits<T>::Repair(at[i]);
    }
    else
    {
        (void)first;
        (void)count;
    }
}

// Relocation of one element, for algorithms that move elements one at a time.
template <class T>
inline void MRelocateOne(T* destination, T* source) noexcept
{
    using Traits = MRelocationTraits<T>;
    if constexpr (Traits::Kind == MRelocationKind::Construct)
    {
        ::new (static_cast<void*>(destination)) T(std::move(*source));
        source->~T();
    }
    else
    {
        std::memcpy(static_cast<void*>(destination), static_cast<const void*>(source), sizeof(T));
        if constexpr (Traits::Kind == MRelocationKind::BitwiseRepair)
            Traits::Repair(*std::launder(destination));
    }
}
