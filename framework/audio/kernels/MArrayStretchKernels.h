#pragma once

// Fixed-point read positions, cubic resampling and the spectral slope. Call
// them through their pointers (<family>Ptr). No state; any thread.
//
// MArray_CopyIncreasingMaxCntInt64_Int64(d, n, start, step, maximum, written):
//   stores start, start + step, ... (64-bit two's-complement addition) and
//   stops after storing the value whose successor exceeds maximum; written is
//   the number of stored values whose successor does not exceed it (so one
//   more value than written is stored when the limit stops the run, and a
//   start above the maximum is still stored with written 0). n <= 0 stores
//   nothing and sets written to n.
//
// MArrayStretch_CubicFast(d, n, s, sourceCount, start, step):
//   reads s at the positions start + k * step, kept as exact 32.32 fixed-point
//   numbers (no drift over long runs), with four-point Catmull-Rom
//   interpolation in single precision; positions from the first whose
//   successor would pass sourceCount on give 0. Every computed output reads s
//   from one element before to two elements after its integer part, so s must
//   be readable from index -1 to sourceCount + 1. The positions are made on
//   the stack, 1024 at a time (the audio thread calls it): nothing allocates,
//   and the outputs are those of one run over all n. A negative or
//   non-finite start, a step of 0 or less or not finite, or a start or step
//   of 2^31 samples or more (or one whose positions would leave the 64-bit
//   range) writes n zeros: such a walk would read before the source or
//   never stop.
//
// MArray_SlopeFFT(d, s, n, slope, rate):
//   d[i] = s[i] * 10^(slope * log2(max(r_i, 1)) / 20) with r_i = i * rate /
//   (40 * n): a tilt of slope dB per octave above 20 Hz when s holds n bins
//   from 0 to half the sample rate rate; bins at or below 20 Hz unchanged.
//   In single precision through the logarithm and exponential; d may be s.

#include "kernels/MKernelDispatch.h"

#include <cstdint>

// clang-format off
#define DRIFT_ARRAY_STRETCH_KERNELS(X)                                                                                 \
    X(MArray_CopyIncreasingMaxCntInt64_Int64, void,                                                                    \
      (std::int64_t* d, int n, std::int64_t start, std::int64_t step, std::int64_t maximum, int& written),             \
      (d, n, start, step, maximum, written))                                                                           \
    X(MArrayStretch_CubicFast, void, (float* d, int n, const float* s, int sourceCount, double start, double step),   \
      (d, n, s, sourceCount, start, step))                                                                             \
    X(MArray_SlopeFFT, void, (float* d, const float* s, int n, double slope, double rate), (d, s, n, slope, rate))
// clang-format on

DRIFT_ARRAY_STRETCH_KERNELS(DRIFT_KERNEL_DECLARE)
