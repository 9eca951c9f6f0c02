#pragma once

template <int N>
class MStringT;

// The state of a check box, by the names that GUI definitions use
// ("checkboxstate"): "off", "on", "grayed" (neither, for a box that stands
// for several settings that differ). The lookup ignores ASCII case and
// gives 0 "off" for an empty or unknown text. Any thread.
struct MCheckBoxState
{
    enum Enum : int
    {
        Off = 0,
        On = 1,
        Grayed = 2,
        Count = 3
    };
    static char const* const Names[Count + 1];
    static Enum ParseString(MStringT<60> const& text);
};
