#pragma once

#include "delays/MDelay.h"
#include "delays/MDelayCopy.h"

// A block shorter than its line (the usual one at short host blocks, through
// the pipeline's latency and bypass lines) delayed in line: the block's
// samples and the ones leaving the line trade places over each of the ring's
// (at most two) stretches, with the line's own in-line moves. The line's
// general path adds a call and its pieces' bookkeeping, several times the
// cost of moving 32 samples. A delay only moves samples, so the block, the ring
// and the position end as the line's own ProcessSamples leaves them, bit for
// bit. Any other block (a bypassed line, no samples, a block as long as the
// line or longer, or longer than Longest, which the library copies move
// faster) is left to the line: Process then does nothing and says false.
namespace MDelayShortBlock
{
constexpr int Longest = 64;
// The usual host block, moved without tests of its length.
constexpr int FixedBlock = 32;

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
    if (count == FixedBlock && first == FixedBlock)
    {
        // The usual short host block within one stretch of the ring: the
        // in-line moves taken at a length the compiler knows, without the
        // tests of a copy's length and the empty second stretch.
        if (in == out)
            MDelaySwapSamples(out, ring + position, FixedBlock);
        else
            MDelayExchangeSamples(in, out, ring + position, FixedBlock);
        const int next = position + FixedBlock;
        line.SetPosition(next >= length ? next - length : next);
        return true;
    }
    if (in == out)
    {
        MDelaySwapSamples(out, ring + position, first);
        MDelaySwapSamples(out + first, ring, count - first);
    }
    else
    {
        MDelayExchangeSamples(in, out, ring + position, first);
        MDelayExchangeSamples(in + first, out + first, ring, count - first);
    }
    const int next = position + count;
    line.SetPosition(next >= length ? next - length : next);
    return true;
}
} // namespace MDelayShortBlock
