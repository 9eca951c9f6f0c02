#pragma once

template <int N>
class MStringT;

// The kind of control a style paints (a control's ControlType), by the
// names that GUI definitions use ("controltype"). The value is the index of
// the name; the lookup ignores ASCII case and gives 2 "window" for an empty
// or unknown text. Any thread.
struct MControlType
{
    enum Enum : int
    {
        Empty = 0,
        NoBackground = 1,
        Window = 2,
        Panel = 3,
        Control = 4,
        Display = 5,
        Editor = 6,
        Static = 7,
        Button = 8,
        CaptionButton = 9,
        CheckBox = 10,
        Tracker = 11,
        VTracker = 12,
        Rotator = 13,
        Knob = 14,
        HScrollBar = 15,
        VScrollBar = 16,
        Edit = 17,
        Switcher = 18,
        Value = 19,
        Selector = 20,
        ProgressBar = 21,
        TabSet = 22,
        Menu = 23,
        MenuBar = 24,
        Count = 25
    };
    static char const* const Names[Count + 1];
    static Enum ParseString(MStringT<60> const& text);
};
