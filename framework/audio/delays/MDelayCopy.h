#pragma once

#include "MIpp.h"

// Copies count samples of a delay line's block path: short pieces inline, a
// call costing more than their copy. A line only ever copies between its
// ring, a stack scratch and a caller's block, which lie apart (a caller may
// pass one block as input and output, never overlapping ones, and those go
// the in-place ways), so the pointers say so: without it every short copy
// began with run-time overlap checks costing about as much as the copy.
inline void MDelayCopySamples(const float* __restrict from, float* __restrict to, int count) noexcept
{
    if (count > 32)
        ippsCopy_32f(from, to, count);
    else
        for (int i = 0; i < count; ++i)
            to[i] = from[i];
}
