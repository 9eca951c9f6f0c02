#pragma once

#include "filters/MFilter.h"
#include "memory/MVirtualMemory.h"

// The band sections of the static equalizer.
struct MEqualizerProcessorFilter
{
    // One section of the flat section list: the designed MFilter and the
    // channels it applies to, copied from its band's "L" and "R" right after
    // the design. A channel runs the section when the switch of its parity
    // (even: left, odd: right) is on. The equalizer's section storage is
    // constructed whole when it is made: its pages come at once.
    struct Filter : MFilter, MPrefaultedAllocation
    {
        char left = 1;
        char right = 1;
    };
};
