#pragma once

#include <atomic>
#include <cstdint>

// The mouse buttons and modifier keys last seen by the window system, as a
// snapshot that code below the GUI library may read from any thread. The
// GUI layer stores into it whenever its input changes; without a GUI it
// stays 0 (nothing held).
struct MModifierState
{
    // Bit of the Alt (Option) key.
    static constexpr std::uint32_t Alt = 0x20;

    static std::atomic<std::uint32_t> buttons;

    static std::uint32_t Get() noexcept { return buttons.load(std::memory_order_relaxed); }
    static void Set(std::uint32_t value) noexcept { buttons.store(value, std::memory_order_relaxed); }
};
