#pragma once

#include "filters/MFilter.h"

// A cascade of up to N filter sections run in series (section 0 first) and
// the number of them in use. A new cascade has every section zeroed and
// count N; its owner designs the sections and sets the count. State holds the
// memories of one channel, one MFilterState per section. Plain values; one
// thread at a time, like the sections themselves.
template <int N>
struct MMultiFilter
{
    static_assert(N > 0, "a cascade holds at least one section");

    struct State
    {
        MFilterState states[N];

        void Reset() noexcept
        {
            for (MFilterState& s : states)
                s = MFilterState();
        }
    };

    MFilter sections[N];
    int count = N;
};
