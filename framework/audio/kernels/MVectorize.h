#pragma once

// The vectorising helpers of the portable kernel build. A processor is a
// small value object that a kernel builds on its stack for one call; it
// holds the kernel's constants and offers one formula twice: Process4 on
// four lanes and Process1 on a single element. The helpers run the
// four-lane form while at least four elements remain and finish the rest
// (zero to three elements) with the single-element form in ascending order.
// A count of 0 or less writes nothing. No helper needs aligned arrays.
//
// The two forms compute the same formula but need not round alike (a table
// read may form its fraction in double precision on the single element), so
// a result may depend in its last bits on whether it fell into a vector step.
//
// Called on any thread by the kernels; nothing is allocated.

#include "kernels/MSimd.h"

#include <cstdint>

// out[i] = formula(in[i]); out and in may be the same array.
// Processor: MSimd::MFloat4 Process4(MFloat4) const; float Process1(float) const.
template <typename Processor>
inline void MVectorize1to1(const Processor& processor, float* out, const float* in, int count)
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        processor.Process4(MSimd::MFloat4::Load(in + i)).Store(out + i);
    for (; i < count; ++i)
        out[i] = processor.Process1(in[i]);
}

// out[i] = formula(out[i], in1[i], in2[k]) with k = start + i when shift is 0
// and k = (start + i) >> (shift mod 32), an arithmetic shift, otherwise. A
// shift of 30 with start 0 reads in2[0] for the whole block.
// Processor: MSimd::MFloat4 Process4(MFloat4 out, MFloat4 in1, MFloat4 in2) const;
//            float Process1(float out, float in1, float in2) const.
template <typename Processor>
inline void MVectorize2Sto1(const Processor& processor, float* out, const float* in1, const float* in2, int start,
                            int shift, int count)
{
    const int bits = shift & 31;
    int i = 0;
    if (bits == 0)
    {
        for (; i + 4 <= count; i += 4)
            processor
                .Process4(MSimd::MFloat4::Load(out + i), MSimd::MFloat4::Load(in1 + i),
                          MSimd::MFloat4::Load(in2 + start + i))
                .Store(out + i);
        for (; i < count; ++i)
            out[i] = processor.Process1(out[i], in1[i], in2[start + i]);
        return;
    }
    for (; i + 4 <= count; i += 4)
    {
        const int k = start + i;
        const MSimd::MFloat4 second =
            MSimd::MFloat4::Lanes(in2[k >> bits], in2[(k + 1) >> bits], in2[(k + 2) >> bits], in2[(k + 3) >> bits]);
        processor.Process4(MSimd::MFloat4::Load(out + i), MSimd::MFloat4::Load(in1 + i), second).Store(out + i);
    }
    for (; i < count; ++i)
        out[i] = processor.Process1(out[i], in1[i], in2[(start + i) >> bits]);
}

// out[i] = formula(item i), each item a 32.32 fixed-point value: the low 32
// bits an unsigned fraction (2^32 is one whole step), the high 32 bits a
// signed index. In memory order that is the pair (fraction, index). The
// processor does its own table loads.
// Processor: MSimd::MFloat4 Process4(const std::int64_t* items) const (four items);
//            float Process1(std::int64_t item) const.
template <typename Processor>
inline void MVectorizeManualto1(const Processor& processor, float* out, const std::int64_t* items, int count)
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
        processor.Process4(items + i).Store(out + i);
    for (; i < count; ++i)
        out[i] = processor.Process1(items[i]);
}

// The two halves of a fixed-point item.
inline std::uint32_t MFixedPointFraction(std::int64_t item)
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(item));
}
inline std::int32_t MFixedPointIndex(std::int64_t item)
{
    return static_cast<std::int32_t>(item >> 32);
}
