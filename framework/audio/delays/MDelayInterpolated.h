#pragma once

#include "delays/MDelay.h"

// A delay line read at fractional positions with a 4-point cubic
// (Catmull-Rom): an MDelay whose length is a power of two, with a base read
// offset added to every requested position. The reverb's vibratos write
// their input here and read it back at a swept delay. The owner sizes the
// ring to a power of two (SetCountNoInterpolation, clearing it itself), sets
// the read offset and writes one sample at a time; reads mask every index
// with length - 1.
//
// One thread at a time; Get, Put and Write run on the audio thread and never
// allocate.
template <class T>
class MDelayInterpolated : public MDelay<T>
{
public:
    void SetReadOffset(double offset) noexcept { readOffset = offset; }
    double GetReadOffset() const noexcept { return readOffset; }

    // The cubic read at position + read offset samples after the write
    // position: with a = position + offset, k = trunc(a), t = a - k, the
    // samples p0..p3 at write position + length + k - 1 .. + 2, and
    // ((c3 t + c2) t + c1) t + p1 with c1 = (p2 - p0) / 2,
    // c2 = p0 - 2.5 p1 + 2 p2 - p3 / 2, c3 = (p3 - p0) / 2 + 1.5 (p1 - p2).
    // (With the offset S - 3 on a line of S samples, a position d in
    // -S + 4 .. 0 reads 3 - d samples behind the newest sample.) Changes
    // nothing.
    T Get(double position) const noexcept
    {
        double const a = position + readOffset;
        int const k = static_cast<int>(a);
        T const t = static_cast<T>(a - k);
        int const mask = this->GetDelayLength() - 1;
        int const j = this->GetPosition() + this->GetDelayLength() + k;
        T const* ring = this->GetSamples().GetData();
        T const p0 = ring[(j - 1) & mask];
        T const p1 = ring[j & mask];
        T const p2 = ring[(j + 1) & mask];
        T const p3 = ring[(j + 2) & mask];
        T const c1 = T(0.5) * (p2 - p0);
        T const c2 = p0 - T(2.5) * p1 + T(2) * p2 - T(0.5) * p3;
        T const c3 = T(0.5) * (p3 - p0) + T(1.5) * (p1 - p2);
        return ((c3 * t + c2) * t + c1) * t + p1;
    }

    // Stores x at the write position and advances it (length a power of two).
    void Write(T x) noexcept
    {
        int const w = this->GetPosition();
        this->GetSamples().GetData()[w] = x;
        this->SetPosition((w + 1) & (this->GetDelayLength() - 1));
    }
    void Put(T x) noexcept { Write(x); }

    // The write position; a vibrato that keeps it in a register stores it
    // back here after a block.
    int GetWriteIndex() const noexcept { return this->GetPosition(); }
    void SetWriteIndex(int index) noexcept { this->SetPosition(index); }

    // Added to every requested position (in samples).
    double readOffset = 0.0;
};
