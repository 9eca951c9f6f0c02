#pragma once

#include <cstdint>

// The absolute clock of the plug-in core, in milliseconds of a monotonic
// system clock (it stands in for the wall-clock seconds the platform gives,
// which can jump when the user sets the time). Any thread, never blocks.
//
// Tests switch it to a manual clock that reads only what they set, so that
// timeouts (gesture ends, the glide rule, sleep on silence) run without
// waiting. The manual value is atomic; switching is meant for test set-up.
std::int64_t MPlatformMilliseconds() noexcept;

// Manual clock: on, reads return the value last set; off, the system clock.
void MPlatformSetManualClock(bool on, std::int64_t milliseconds = 0) noexcept;
// Moves the manual clock on (no effect while it is off).
void MPlatformAdvanceClock(std::int64_t milliseconds) noexcept;
bool MPlatformIsManualClock() noexcept;
