#include "MForwardedKey.h"

#include "events/MSystemEventParams.h"

std::uint32_t MForwardedKey::Keysym(int character, int virtualKey)
{
    // Virtual key codes 1.. (back space, tab, clear, return, pause, escape,
    // space, next, end, home, left, up, right, down, page up, page down,
    // select, print, enter, snapshot, insert, delete, help): their keysyms.
    static constexpr std::uint32_t named[] = {0,      0xff08, 0xff09, 0xff0b, 0xff0d, 0xff13, 0xff1b, 0x0020,
                                              0xff56, 0xff57, 0xff50, 0xff51, 0xff52, 0xff53, 0xff54, 0xff55,
                                              0xff56, 0xff60, 0xff61, 0xff8d, 0xff61, 0xff63, 0xffff, 0xff6a};
    if (virtualKey > 0 && virtualKey < static_cast<int>(sizeof(named) / sizeof(named[0])))
        return named[virtualKey];
    // Number pad 0..9 and its operators, then F1..F12.
    if (virtualKey >= 24 && virtualKey <= 33)
        return 0xffb0 + static_cast<std::uint32_t>(virtualKey - 24);
    static constexpr std::uint32_t pad[] = {0xffaa, 0xffab, 0xffac, 0xffad, 0xffae, 0xffaf};
    if (virtualKey >= 34 && virtualKey <= 39)
        return pad[virtualKey - 34];
    if (virtualKey >= 40 && virtualKey <= 51)
        return 0xffbe + static_cast<std::uint32_t>(virtualKey - 40);
    if (character <= 0)
        return 0;
    // Latin-1 characters are their own keysyms, the others Unicode keysyms.
    if (character < 0x100)
        return static_cast<std::uint32_t>(character);
    return 0x01000000u + static_cast<std::uint32_t>(character);
}

std::uint8_t MForwardedKey::Flags(int modifiers)
{
    std::uint8_t flags = 0;
    if ((modifiers & 1) != 0)
        flags |= MSystemEventParams::FlagShift;
    if ((modifiers & 2) != 0)
        flags |= MSystemEventParams::FlagOption;
    if ((modifiers & 4) != 0)
        flags |= MSystemEventParams::FlagCommand;
    return flags;
}
