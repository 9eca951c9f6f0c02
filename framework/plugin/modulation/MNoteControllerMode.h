#pragma once

#include "text/MString.h"

// What a played note does to a note controller's target. The names are the
// stored form: never reorder or rename them.
struct MNoteControllerMode
{
    enum Enum : int
    {
        Key = 0,
        Linear = 1,
        Logarithmic = 2,
        OnOff = 3,
        OnOffAllOctaves = 4,
        Switch = 5,
        SwitchAllOctaves = 6,
        Velocity = 7,
        VelocityOn = 8,
        VelocityOff = 9,
        Count = 10
    };
    static char const* const Names[Count];
    // The mode a name stands for (case and diacritics ignored); an empty or
    // unknown name gives Key.
    static Enum ParseString(MStringT<60> const& text);
};
