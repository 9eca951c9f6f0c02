#pragma once

#include <cstdint>

// Keys a VST host forwards to the editor (VST 3 onKeyDown/onKeyUp, VST 2
// effEditKeyDown/effEditKeyUp: the two share virtual key codes and modifier
// bits): the X keysym of the key, from the virtual key when there is one,
// else from the character (0 when neither gives one), and the framework's
// modifier flags (Shift, Alt as Option, Ctrl as Command).
namespace MForwardedKey
{
std::uint32_t Keysym(int character, int virtualKey);
std::uint8_t Flags(int modifiers);
} // namespace MForwardedKey
