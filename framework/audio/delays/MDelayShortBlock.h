#pragma once

#include "delays/MDelay.h"

// A block shorter than its line (the usual one at short host blocks, through
// the pipeline's latency and bypass lines) delayed in line: the block's
// samples and the ones leaving the line trade places in one pass over each of
// the ring's (at most two) stretches. The line's general path takes a call,
// its pieces' bookkeeping and a library copy each way, several times the cost
// of moving 32 samples. A delay only moves samples, so the block, the ring
// and the position end as the line's own ProcessSamples leaves them, bit for
// bit. Any other block (a bypassed line, no samples, a block as long as the
// line or longer, or longer than Longest, which the library copies move
// faster) is left to the line: Process then does nothing and says false.
namespace MDelayShortBlock
{
constexpr int Longest = 64;

// in, out and ring lie apart.
[[gnu::always_inline]] inline void Exchange(const float* __restrict in, float* __restrict out, float* __restrict ring,
                                            int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const float leaving = ring[i];
        ring[i] = in[i];
        out[i] = leaving;
    }
}

// block and ring lie apart.
[[gnu::always_inline]] inline void Swap(float* __restrict block, float* __restrict ring, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const float leaving = ring[i];
        ring[i] = block[i];
        block[i] = leaving;
    }
}

// in == out is the in-place form; other overlaps, and either of them within
// the line's storage, are not supported (as for the line's own calls).
[[gnu::always_inline]] inline bool Process(MDelay<float>& line, const float* in, float* out, int count) noexcept
{
    const int length = line.GetDelayLength();
    if (line.IsBypassed() || count <= 0 || count >= length || count > Longest)
        return false;
    float* const ring = line.GetSamples().GetData();
    const int position = line.GetPosition();
    const int first = count < length - position ? count : length - position;
    if (in == out)
    {
        Swap(out, ring + position, first);
        Swap(out + first, ring, count - first);
    }
    else
    {
        Exchange(in, out, ring + position, first);
        Exchange(in + first, out + first, ring, count - first);
    }
    const int next = position + count;
    line.SetPosition(next >= length ? next - length : next);
    return true;
}
} // namespace MDelayShortBlock
