#pragma once

#include "text/MString.h"

// How a plug-in maps its input channels to what it processes. The value is
// the index into Names; settings store the name.
struct MChannelMode
{
    enum Enum
    {
        LeftRight = 0,
        Surround = 11,
        Ambisonics = 12,
        Count = 13
    };
    static char const* const Names[Count];

    // The value of a name (case- and diacritics-insensitive); an empty or
    // unknown name gives "Left + Right".
    static Enum ParseString(MStringT<60> const& text);
};
