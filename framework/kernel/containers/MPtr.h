#pragma once

// Pointer holders.
//
// MPtr<T, false> is a plain, non-owning pointer that can be a list element
// and a hash-map key (it hashes and orders by address). MPtrAutoRelease<T,
// false> owns one object and deletes it when cleared or destroyed. Neither
// takes a lock.

#include <cstdint>
#include <utility>

#include "containers/MRelocation.h"

template <class T, bool Flag = false>
class MPtr
{
public:
    constexpr MPtr() noexcept = default;
    constexpr MPtr(T* thePointer) noexcept : pointer(thePointer) {}

    constexpr T* Get() const noexcept { return pointer; }
    constexpr operator T*() const noexcept { return pointer; }
    constexpr T* operator->() const noexcept { return pointer; }
    constexpr T& operator*() const noexcept { return *pointer; }

    // Order of the addresses as signed 64-bit numbers.
    int Compare(const MPtr& other) const noexcept
    {
        const auto a = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(pointer));
        const auto b = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(other.pointer));
        return a < b ? -1 : (a > b ? 1 : 0);
    }

private:
    T* pointer = nullptr;
};

template <class T, bool Flag = false>
class MPtrAutoRelease
{
public:
    // Only the pointer moves; nothing points at the holder.
    static constexpr MRelocationKind MRelocation = MRelocationKind::Bitwise;

    MPtrAutoRelease() noexcept = default;
    explicit MPtrAutoRelease(T* object) noexcept : pointer(object) {}
    MPtrAutoRelease(MPtrAutoRelease&& other) noexcept : pointer(std::exchange(other.pointer, nullptr)) {}
    MPtrAutoRelease& operator=(MPtrAutoRelease&& other) noexcept
    {
        if (this != &other)
            Set(std::exchange(other.pointer, nullptr));
        return *this;
    }
    MPtrAutoRelease(const MPtrAutoRelease&) = delete;
    MPtrAutoRelease& operator=(const MPtrAutoRelease&) = delete;
    ~MPtrAutoRelease() { Clear(); }

    // Deletes the held object, if any. The holder is empty before the
    // object's destructor runs.
    void Clear() noexcept
    {
        if (pointer != nullptr)
        {
            T* object = pointer;
            pointer = nullptr;
            delete object;
        }
    }

    // Holds object instead, deleting the one held before.
    void Set(T* object) noexcept
    {
        if (object != pointer)
        {
            Clear();
            pointer = object;
        }
    }

    // Gives up the object without deleting it.
    T* Detach() noexcept { return std::exchange(pointer, nullptr); }

    T* Get() const noexcept { return pointer; }
    T* operator->() const noexcept { return pointer; }
    T& operator*() const noexcept { return *pointer; }
    explicit operator bool() const noexcept { return pointer != nullptr; }

private:
    T* pointer = nullptr;
};
