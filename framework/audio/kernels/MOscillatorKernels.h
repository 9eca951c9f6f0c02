#pragma once

// Reads of a single-cycle table of 8192 points (MOscillatorInterpolator), at
// given positions or along a running phase, with linear or four-point
// Catmull-Rom interpolation, and the positions of a running phase. Call them
// through their pointers (<family>Ptr).
//
// A position is a float in which 1.0 is one cycle; the table coordinate is
// x = position * 8192, and only the fractional cycle matters (valid positions
// run from 0 up to 2^18, so that x fits a 32-bit integer). Every read splits
// its elements into groups of four and a tail of at most three: the groups
// wrap the table indices (index 8192 reads t[0]), while the tail elements
// form x in double precision and read the guard values t[-1], t[8192] and
// t[8193] directly. With guards that repeat the cycle both give the same
// value up to rounding; with other guards a read between t[8191] and the end
// of the cycle differs between a group and the tail. Positions outside the
// valid range (negative, too large, NaN) give unspecified values but never
// read outside t[-1] .. t[8193].
//
// The phase-driven reads keep the phase in an unsigned 32-bit fixed-point
// accumulator (2^32 is one cycle: the top 13 bits are the table index, the
// low 19 bits the fraction), so the phase never drifts over any run length.
// Phase and step arrive in cycles; the fractional part phase - trunc(phase)
// times 4294967295, truncated toward zero, modulo 2^32, is the accumulator
// (so -0.25 starts at 0.75 and a step of 1.25 advances like 0.25). They
// return the phase after the last element, for the caller to pass back with
// the next block; a count of 0 or less writes nothing and returns the start
// phase wrapped into one cycle. Phases and steps of magnitude 2^31 or more are
// outside the contract.
//
// Each family writes out[0 .. count - 1] and nothing else. No state, no
// allocation; any thread, several at once on one table.

#include "kernels/MKernelDispatch.h"
#include "oscillators/MOscillatorInterpolator.h"

// clang-format off
#define DRIFT_OSCILLATOR_KERNELS(X)                                                                                    \
    /* out[i] = linear read at positions[i]; out may be positions */                                                   \
    X(MOsc_GetFrom01ByIndices, void,                                                                                   \
      (const MOscillatorInterpolator& interpolator, float* out, const float* positions, int count),                    \
      (interpolator, out, positions, count))                                                                           \
    /* out[i] = cubic read at positions[i]; out may be positions */                                                    \
    X(MOsc_GetFrom01CubicByIndices, void,                                                                              \
      (const MOscillatorInterpolator& interpolator, float* out, const float* positions, int count),                    \
      (interpolator, out, positions, count))                                                                           \
    /* positions[i] = accumulator / 4294967295 (0 to 1 inclusive); returns the final accumulator as a phase in */      \
    /* single precision (float(a) * 2^-32, widened) */                                                                 \
    X(MOsc_GeneratePositions, double, (float* positions, double phase, double phaseStep, int count),                   \
      (positions, phase, phaseStep, count))                                                                            \
    /* linear read along the phase; every element reads t[k] and t[k + 1], so k = 8191 reads t[8192] */                \
    X(MOsc_GetFrom01, double,                                                                                          \
      (const MOscillatorInterpolator& interpolator, float* out, double phase, double phaseStep, int count),            \
      (interpolator, out, phase, phaseStep, count))                                                                    \
    /* cubic read along the phase; groups of four wrap their indices, the tail reads the guards */                     \
    X(MOsc_GetFrom01Cubic, double,                                                                                     \
      (const MOscillatorInterpolator& interpolator, float* out, double phase, double phaseStep, int count),            \
      (interpolator, out, phase, phaseStep, count))
// clang-format on

DRIFT_OSCILLATOR_KERNELS(DRIFT_KERNEL_DECLARE)
