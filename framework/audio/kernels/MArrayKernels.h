#pragma once

// The single-precision array kernels: element-wise arithmetic with constants,
// linear ramps, mixing, two destinations, decimation, de-interleaving,
// differences, remainders, powers, sums of squares, the product with a
// complex conjugate, a square matrix product, a centred moving average and
// a threshold test. Call them through their pointers (<family>Ptr).
//
// Conventions: destinations first, then sources, the count (signed; 0 or
// less reads and writes nothing), scalars, weight arrays. Arithmetic is
// single precision; ramp start and step are double and the ramp value
// start + i * step is formed in double and rounded to float where it is
// used. Unless a family says otherwise a destination may be the same array
// as any source; arrays shifted against each other are not supported. NaN
// and infinities pass through as IEEE values. The limit families give the
// upper bound for a NaN input.
//
// Kernels keep no state and allocate nothing; any thread (audio thread,
// main thread, pool workers) may call them.

#include "kernels/MKernelDispatch.h"

// clang-format off
#define DRIFT_ARRAY_FLOAT_KERNELS(X)                                                                                   \
    /* true when some |s[i]| >= threshold (a NaN never counts); stops at the first */                                 \
    X(MArray_IsAboveThresholdAbs_Float, bool, (const float* s, int n, float threshold), (s, n, threshold))            \
    /* the largest |a[i]| and |b[i]| (a NaN never counts); +0 for n <= 0 */                                           \
    X(MArray_MaxMagnitudePair_Float, float, (const float* a, const float* b, int n), (a, b, n))                       \
    /* v[i] = -v[i] by flipping the sign bit */                                                                       \
    X(MArray_NegI_Float, void, (float* v, int n), (v, n))                                                              \
    X(MArray_CopyIncreasing_Float, void, (float* d, int n, double start, double step), (d, n, start, step))           \
    /* d[i] = fmodf(s[i], divisor) */                                                                                 \
    X(MArray_ModConst_Float, void, (float* d, const float* s, int n, float divisor), (d, s, n, divisor))              \
    X(MArray_SubtractFrom_Float, void, (float* d, const float* s, int n, float value), (d, s, n, value))              \
    /* d[i] = s[i] - s[i-1], s[-1] = previous; returns s[n-1] (previous for n <= 0) */                                \
    X(MArray_Derivative_Float, float, (float* d, const float* s, int n, float previous), (d, s, n, previous))         \
    X(MArray_MultiplyAdd_Float, void, (float* d, const float* s, int n, float factor), (d, s, n, factor))             \
    /* d[i] = s[i] * factor */                                                                                       \
    X(MArray_Multiply_Float, void, (float* d, const float* s, int n, float factor), (d, s, n, factor))                \
    /* d[i] = ln(s[i]) and d[i] = e^s[i] as MBlockLogF and MBlockExpF give them, in every build */                   \
    X(MArray_Log_Float, void, (float* d, const float* s, int n), (d, s, n))                                            \
    X(MArray_Exp_Float, void, (float* d, const float* s, int n), (d, s, n))                                            \
    X(MArray_Mod_Float, void, (float* d, const float* a, const float* b, int n), (d, a, b, n))                        \
    /* n complex values (re, im) each: d = a * conj(b) */                                                             \
    X(MArray_MultiplyArraysComplexConjugate_Float, void, (float* d, const float* a, const float* b, int n),           \
      (d, a, b, n))                                                                                                    \
    /* size x size row-major matrices; d must not overlap a or b */                                                   \
    X(MArray_MatrixMultiply_Float, void, (float* d, const float* a, const float* b, int size), (d, a, b, size))       \
    /* d[i] = s[i] - floor(s[i]) */                                                                                   \
    X(MArray_Mod1_Float, void, (float* d, const float* s, int n), (d, s, n))                                          \
    X(MArray_Sqr4_Float, void, (float* d, const float* s, int n), (d, s, n))                                          \
    X(MArray_Limit_Float, void, (float* d, const float* s, int n, float low, float high), (d, s, n, low, high))       \
    /* d[i] = max(min(s[i], high), low) where s[i] is finite, +0 where it is an infinity or a NaN */                   \
    X(MArray_LimitFinite_Float, void, (float* d, const float* s, int n, float low, float high),                       \
      (d, s, n, low, high))                                                                                            \
    /* a[i] and then b[i] limited in place as MArray_LimitFinite_Float does, a before b (as two calls) */              \
    X(MArray_LimitFinitePair_Float, void, (float* a, float* b, int n, float low, float high), (a, b, n, low, high))    \
    /* MArray_LimitFinitePair_Float, then MArray_MaxMagnitudePair_Float of the arrays it left, as those two calls */   \
    X(MArray_LimitFinitePairPeak_Float, float, (float* a, float* b, int n, float low, float high),                    \
      (a, b, n, low, high))                                                                                            \
    X(MArray_AddThenMultiply_Float, void, (float* d, const float* s, int n, float add, float factor),                 \
      (d, s, n, add, factor))                                                                                          \
    X(MArray_MultiplyThenAdd_Float, void, (float* d, const float* s, int n, float factor, float add),                 \
      (d, s, n, factor, add))                                                                                          \
    X(MArray_CombineI_Float, void, (float* d, const float* s, int n, float factorD, float factorS),                   \
      (d, s, n, factorD, factorS))                                                                                     \
    /* second difference; both references read on entry and written on return */                                     \
    X(MArray_Derivative2_Float, void,                                                                                  \
      (float* d, const float* s, int n, float& previous, float& previousDifference),                                  \
      (d, s, n, previous, previousDifference))                                                                         \
    /* n interleaved floats into n / 2 of each; d1 and d2 must not overlap s */                                       \
    X(MArray_Split_Float, void, (float* d1, float* d2, const float* s, int n), (d1, d2, s, n))                        \
    /* d[i] = s[i * factor], factor >= 1 (0 or less: nothing); d may be s */                                           \
    X(MArray_Unpad_Float, void, (float* d, const float* s, int n, int factor), (d, s, n, factor))                     \
    X(MArray_UnpadAdd_Float, void, (float* d, const float* s, int n, int factor), (d, s, n, factor))                  \
    X(MArray_MultiplyIncreasing_Float, void, (float* d, const float* s, int n, double start, double step),            \
      (d, s, n, start, step))                                                                                          \
    X(MArray_MultiplyAddIncreasing_Float, void, (float* d, const float* s, int n, double start, double step),         \
      (d, s, n, start, step))                                                                                          \
    X(MArray_AddThenMultiplyAndLimit_Float, void,                                                                      \
      (float* d, const float* s, int n, float add, float factor, float low, float high),                              \
      (d, s, n, add, factor, low, high))                                                                               \
    /* two destinations (different arrays) receive the same values */                                                 \
    X(MArray_Multiply2Dst_Float, void, (float* d1, float* d2, const float* s, int n, float factor),                   \
      (d1, d2, s, n, factor))                                                                                          \
    X(MArray_Multiply2DstAdd_Float, void, (float* d1, float* d2, const float* s, int n, float factor),                \
      (d1, d2, s, n, factor))                                                                                          \
    X(MArray_MultiplyArrays2Dst_Float, void, (float* d1, float* d2, const float* a, const float* b, int n),           \
      (d1, d2, a, b, n))                                                                                               \
    X(MArray_MultiplyArrays2DstAdd_Float, void, (float* d1, float* d2, const float* a, const float* b, int n),        \
      (d1, d2, a, b, n))                                                                                               \
    X(MArray_MultiplyArraysMul_Float, void, (float* d, const float* a, const float* b, int n, float factor),          \
      (d, a, b, n, factor))                                                                                            \
    X(MArray_MultiplyArraysMulAdd_Float, void, (float* d, const float* a, const float* b, int n, float factor),       \
      (d, a, b, n, factor))                                                                                            \
    X(MArray_Combine_Float, void, (float* d, const float* a, const float* b, int n, float factorA, float factorB),    \
      (d, a, b, n, factorA, factorB))                                                                                  \
    X(MArray_CombineByArrays_Float, void,                                                                              \
      (float* d, const float* a, const float* b, int n, const float* weightsA, const float* weightsB),                \
      (d, a, b, n, weightsA, weightsB))                                                                                \
    X(MArray_CombineByArraysI_Float, void,                                                                             \
      (float* d, const float* s, int n, const float* weightsD, const float* weightsS),                                \
      (d, s, n, weightsD, weightsS))                                                                                   \
    X(MArray_CombineIncreasing_Float, void,                                                                            \
      (float* d, const float* a, const float* b, int n, double startA, double stepA, double startB, double stepB),    \
      (d, a, b, n, startA, stepA, startB, stepB))                                                                      \
    /* d[i] = (wet[i] - dry[i]) * mix[i] + dry[i] */                                                                  \
    X(MArray_DryWet_Float, void, (float* d, const float* dry, const float* wet, int n, const float* mix),             \
      (d, dry, wet, n, mix))                                                                                           \
    /* channelCount >= 1 (or nothing); d may be channels[0], no later channel may overlap d */                         \
    X(MArray_SumSquares_Float, void, (float* d, float** channels, int channelCount, int n),                           \
      (d, channels, channelCount, n))                                                                                  \
    X(MArray_SumSquaresAndMultiply_Float, void,                                                                        \
      (float* d, float** channels, int channelCount, int n, float factor), (d, channels, channelCount, n, factor))    \
    /* centred average over window >= 1 samples (or nothing), outside ones as 0; d must not overlap s */               \
    X(MArray_MovingAverage_Float, void, (float* d, const float* s, int n, int window, char clampNegative),            \
      (d, s, n, window, clampNegative))
// clang-format on

DRIFT_ARRAY_FLOAT_KERNELS(DRIFT_KERNEL_DECLARE)
