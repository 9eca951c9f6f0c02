#pragma once

#include <cstdint>

#include "containers/MVector2D.h"

class MControl;

// One GUI event as the window system and the control tree pass it on: a
// pointer, wheel or key event, or a notification about focus, activation,
// hiding or a finished popup. Types 0 to 12 are pointer events (routed by
// position), 13 to 15 keyboard events (along the focus chain), 16 and above
// notifications to one control; there is no type 20. A handler may set the
// type to -1 to keep others from acting on it. A plain value; used on the
// main thread.
//
// On Linux the modifier flags are: FlagCommand the Ctrl key, FlagOption the
// Alt key, FlagShift the Shift key. The right mouse button gives the
// right-button types; a click with Ctrl held stays a left click with
// FlagCommand (there is no "Control-click is a right click").
class MSystemEventParams
{
public:
    enum Type : std::int32_t
    {
        TypeNone = -1,
        LeftPress = 0,
        RightPress = 1,
        MiddlePress = 2,
        LeftRelease = 3,
        RightRelease = 4,
        MiddleRelease = 5,
        LeftDoubleClick = 6,
        RightDoubleClick = 7,
        MiddleDoubleClick = 8,
        MouseMove = 9,
        Wheel = 10,
        MouseEnter = 11,
        MouseLeave = 12,
        KeyDown = 13,
        KeyUp = 14,
        Character = 15,
        FocusGained = 16,
        FocusLost = 17,
        ActivationChanged = 18,
        ControlHidden = 19,
        PopupFinished = 21
    };

    // Bits of flags: the mouse buttons and the modifier keys held.
    enum Flag : std::uint8_t
    {
        FlagLeftButton = 0x01,
        FlagMiddleButton = 0x02,
        FlagRightButton = 0x04,
        FlagCommand = 0x10,
        FlagOption = 0x20,
        FlagShift = 0x40
    };

    // Key codes of key down and key up; any other key is its character
    // without modifiers, the letters a to z folded to A to Z.
    enum Key : std::int32_t
    {
        KeyHome = 1,
        KeyEnd = 4,
        KeyInsert = 5,
        KeyBackspace = 8,
        KeyTab = 9,
        KeyPageUp = 11,
        KeyPageDown = 12,
        KeyReturn = 13,
        KeyEscape = 27,
        KeyArrowLeft = 28,
        KeyArrowRight = 29,
        KeyArrowUp = 30,
        KeyArrowDown = 31,
        KeySpace = 32,
        KeyHelp = 114,
        KeyDelete = 127,
        KeyPad0 = 256, // to KeyPad0 + 9
        KeyPadMultiply = 266,
        KeyPadAdd = 267,
        KeyPadSubtract = 268,
        KeyPadDecimal = 269,
        KeyPadDivide = 270,
        KeyF1 = 300, // to KeyF1 + 11
        KeyPrint = 321
    };

    // The control the event is sent for: the window's root control for
    // window-system events, the control itself for focus and activation,
    // the control's window for hide events.
    MControl* control = nullptr;
    std::int32_t type = TypeNone;
    // The pointer relative to the window's top left, also for key events.
    MVector2DT<int> pos;
    std::uint8_t flags = 0;
    // The key code of key down and key up.
    std::int32_t key = 0;
    // The UTF-16 code unit of a character event.
    std::uint16_t character = 0;
    // The wheel step: the native vertical delta times 120, truncated.
    std::int32_t wheel = 0;
    // 0 for every event the system produces; above 0 the dispatcher does
    // no hover tracking and a left press takes neither focus nor capture.
    std::int32_t forwarded = 0;
    // Which pointer made a pointer event: 0 the mouse, 1 and above a touch
    // contact (graphs double their hit radii for those). The X11 window
    // system sends only 0.
    std::int32_t contact = 0;
    // Activation: data1 one byte, 1 activated, 0 deactivated; data2 the
    // control being activated when another window is told it is
    // deactivated. Popup finished: data1 the popup control, data2 its
    // modal result as an integer.
    std::uint64_t data1 = 0;
    std::uint64_t data2 = 0;
};
