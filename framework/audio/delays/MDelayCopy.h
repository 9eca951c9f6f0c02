#pragma once

#include <cstring>

#include "MIpp.h"

namespace MDelayCopyDetail
{
// Copies n (fixed) samples of two arrays that lie apart as one move of that
// many bytes, which the compiler makes a register load and store or two.
template <int n>
[[gnu::always_inline]] inline void Move(const float* from, float* to) noexcept
{
    std::memcpy(to, from, n * sizeof(float));
}
} // namespace MDelayCopyDetail

// Copies count samples of a delay line's block path: short pieces inline, a
// call costing more than their copy. A line only ever copies between its
// ring, a stack scratch and a caller's block, which lie apart (a caller may
// pass one block as input and output, never overlapping ones, and those go
// the in-place ways), so the pointers say so: without it every short copy
// began with run-time overlap checks costing about as much as the copy.
//
// A piece of up to 32 samples is copied in moves of 8 (or 4) samples without
// a loop, the last move ending at the piece's end and so overlapping the one
// before: it writes some samples a second time with the same values, which
// the lines' apart blocks allow. A loop of single samples would be turned
// back into a call of the library's block move by the compiler. A longer
// piece goes to the library's block move straight: the pointers are known to
// be valid and apart, so the checking wrapper's call would add only its cost.
[[gnu::always_inline]] inline void MDelayCopySamples(const float* __restrict from, float* __restrict to,
                                                     int count) noexcept
{
    using MDelayCopyDetail::Move;
    if (count > 32)
    {
        std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(float));
        return;
    }
    if (count >= 8)
    {
        Move<8>(from, to);
        if (count > 16)
        {
            Move<8>(from + 8, to + 8);
            if (count > 24)
                Move<8>(from + 16, to + 16);
        }
        Move<8>(from + count - 8, to + count - 8);
        return;
    }
    if (count >= 4)
    {
        Move<4>(from, to);
        Move<4>(from + count - 4, to + count - 4);
        return;
    }
    if (count >= 1)
        to[0] = from[0];
    if (count >= 2)
        to[1] = from[1];
    if (count >= 3)
        to[2] = from[2];
}

// The count samples of ring go to out and those of in take their places (in,
// out and ring apart): the leaving samples are copied out before the new ones
// are copied in, in line (a loop of both would become two calls of the
// library's block move).
[[gnu::always_inline]] inline void MDelayExchangeSamples(const float* in, float* out, float* ring, int count) noexcept
{
    MDelayCopySamples(ring, out, count);
    MDelayCopySamples(in, ring, count);
}

// The count samples of block and ring trade places (the two apart).
[[gnu::always_inline]] inline void MDelaySwapSamples(float* __restrict block, float* __restrict ring,
                                                     int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const float leaving = ring[i];
        ring[i] = block[i];
        block[i] = leaving;
    }
}
