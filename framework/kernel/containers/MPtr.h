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
    constexpr MPtr(T* pointer) noexcept : fPointer(pointer) {}

    constexpr T* Get() const noexcept { return fPointer; }
    constexpr operator T*() const noexcept { return fPointer; }
    constexpr T* operator->() const noexcept { return fPointer; }
    constexpr T& operator*() const noexcept { return *fPointer; }

    // Order of the addresses as signed 64-bit numbers.
    int Compare(const MPtr& other) const noexcept
    {
        const auto a = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(fPointer));
        const auto b = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(other.fPointer));
        return a < b ? -1 : (a > b ? 1 : 0);
    }

private:
    T* fPointer = nullptr;
};

template <class T, bool Flag = false>
class MPtrAutoRelease
{
public:
    // Only the pointer moves; nothing points at the holder.
    static constexpr MRelocationKind MRelocation = MRelocationKind::Bitwise;

    MPtrAutoRelease() noexcept = default;
    explicit MPtrAutoRelease(T* object) noexcept : fPointer(object) {}
    MPtrAutoRelease(MPtrAutoRelease&& other) noexcept : fPointer(std::exchange(other.fPointer, nullptr)) {}
    MPtrAutoRelease& operator=(MPtrAutoRelease&& other) noexcept
    {
        if (this != &other)
            Set(std::exchange(other.fPointer, nullptr));
        return *this;
    }
    MPtrAutoRelease(const MPtrAutoRelease&) = delete;
    MPtrAutoRelease& operator=(const MPtrAutoRelease&) = delete;
    ~MPtrAutoRelease() { Clear(); }

    // Deletes the held object, if any. The holder is empty before the
    // object's destructor runs.
    void Clear() noexcept
    {
        if (fPointer != nullptr)
        {
            T* object = fPointer;
            fPointer = nullptr;
            delete object;
        }
    }

    // Holds object instead, deleting the one held before.
    void Set(T* object) noexcept
    {
        if (object != fPointer)
        {
            Clear();
            fPointer = object;
        }
    }

    // Gives up the object without deleting it.
    T* Detach() noexcept { return std::exchange(fPointer, nullptr); }

    T* Get() const noexcept { return fPointer; }
    T* operator->() const noexcept { return fPointer; }
    T& operator*() const noexcept { return *fPointer; }
    explicit operator bool() const noexcept { return fPointer != nullptr; }

private:
    T* fPointer = nullptr;
};
