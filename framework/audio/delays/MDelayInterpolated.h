#pragma once

#include "delays/MDelay.h"

// A delay line read at fractional delays: an MDelay whose length is a power
// of two, with a read offset added to every requested delay. Get reads with
// four-point Catmull-Rom interpolation around the write position, every index
// wrapped with the length minus one as mask; Put writes one sample at the
// write position and advances it. The reverb's vibrato writes its input here
// and reads it back at a swept delay.
//
// One thread at a time; Get and Put run on the audio thread and never
// allocate. The owner sizes the line (SetCountNoInterpolation with a power of
// two) and clears it in set-up.
template <class T>
class MDelayInterpolated : public MDelay<T>
{
public:
    // The interpolated sample at offset + delay positions after the write
    // position (with the offset S - 3 on a line of S samples, a delay d in
    // -S + 4 .. 0 reads 3 - d samples behind the newest sample).
    T Get(double delay) const noexcept
    {
        int const size = this->GetDelayLength();
        int const mask = size - 1;
        T const* ring = this->GetSamples().GetData();
        double const o = delay + readOffset;
        int const i = static_cast<int>(o);
        T const f = static_cast<T>(o - i);
        int const base = size + this->GetPosition() + i;
        T const ym1 = ring[(base - 1) & mask];
        T const y0 = ring[base & mask];
        T const y1 = ring[(base + 1) & mask];
        T const y2 = ring[(base + 2) & mask];
        return y0 + f * (T(0.5) * (y1 - ym1) +
                         f * (ym1 - T(2.5) * y0 + T(2) * y1 - T(0.5) * y2 +
                              f * T(0.5) * (y2 - ym1 + T(3) * (y0 - y1))));
    }

    // Writes one sample at the write position and advances it.
    void Put(T sample) noexcept
    {
        int const size = this->GetDelayLength();
        int const w = this->GetPosition();
        this->GetSamples().GetData()[w] = sample;
        this->SetPosition((size + w + 1) & (size - 1));
    }

    // The write position; a vibrato that keeps it in a register stores it
    // back here after a block.
    int GetWriteIndex() const noexcept { return this->GetPosition(); }
    void SetWriteIndex(int index) noexcept { this->SetPosition(index); }

    // Added to every requested delay (a double, in samples).
    double readOffset = 0.0;
};
