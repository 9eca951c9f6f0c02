#pragma once

#include "text/MString.h"

// The slopes of the equalizers' cut filters, stored by name ("HighPassType",
// "LowPassType"). Index 0 is "Off"; index 1 one first-order section (6 dB
// per octave); index k >= 2 a cascade of k - 1 second-order sections, so the
// number in a name is the slope in dB per octave. Constant; any thread.
struct MHighPassType
{
    static constexpr int Count = 12;
    static constexpr const char* Names[Count] = {"Off",   "HP 6",  "HP 12", "HP 24", "HP 36",  "HP 48",
                                                 "HP 60", "HP 72", "HP 84", "HP 96", "HP 108", "HP 120"};

    // The index of a name (letter case and diacritics ignored), or -1, also
    // for an empty text.
    static int ParseString(MStringT<60> const& text);
};

// The low-pass form of MHighPassType, with its own names.
struct MLowPassType
{
    static constexpr int Count = 12;
    static constexpr const char* Names[Count] = {"Off",   "LP 6",  "LP 12", "LP 24", "LP 36",  "LP 48",
                                                 "LP 60", "LP 72", "LP 84", "LP 96", "LP 108", "LP 120"};

    static int ParseString(MStringT<60> const& text);
};
