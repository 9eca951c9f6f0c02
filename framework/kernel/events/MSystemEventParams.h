#pragma once

#include <cstdint>

class MControl;

// A pointer or key event as the window system hands it to a control: the
// control that received it, its type and the modifier keys held. Filled by
// the window system; a handler may set the type to -1 to keep others from
// acting on it. A Control-click arrives as a right-button event. A plain
// value; used on the main thread.
class MSystemEventParams
{
public:
    enum Type : int
    {
        TypeNone = -1,
        ButtonPress = 1,
        ButtonRelease = 2,
        RightButtonPress = 3,
        RightButtonRelease = 4,
        MouseMove = 5,
        KeyPress = 6,
        KeyRelease = 7
    };

    enum Modifier : std::uint32_t
    {
        ModifierShift = 1u << 0,
        ModifierOption = 1u << 1,
        ModifierCommand = 1u << 2,
        ModifierControl = 1u << 3
    };

    MControl* control = nullptr;
    int type = TypeNone;
    std::uint32_t modifiers = 0;
};
