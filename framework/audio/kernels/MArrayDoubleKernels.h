#pragma once

// The double-precision array kernels: negation, a linear ramp, a clamp, two
// affine maps, cube and fourth power, two operations on arrays of 2-D
// vectors (x, y stored as two consecutive doubles; n counts vectors) and
// the block sine (MBlockSin, MBlockMath.h, whose accuracy it has). Call
// them through their pointers (<family>Ptr). All arithmetic is double
// precision; a count of 0 or less writes nothing; a destination may be its
// source, arrays shifted against each other are not supported. The clamp
// gives the upper bound for a NaN input.
//
// No state, no allocation; any thread.

#include "kernels/MKernelDispatch.h"

// clang-format off
#define DRIFT_ARRAY_DOUBLE_KERNELS(X)                                                                                  \
    X(MArray_NegI_Double, void, (double* v, int n), (v, n))                                                            \
    X(MArray_CopyIncreasing_Double, void, (double* d, int n, double start, double step), (d, n, start, step))         \
    X(MArray_Limit_Double, void, (double* d, const double* s, int n, double low, double high), (d, s, n, low, high))  \
    X(MArray_AddThenMultiply_Double, void, (double* d, const double* s, int n, double add, double factor),            \
      (d, s, n, add, factor))                                                                                          \
    X(MArray_MultiplyThenAdd_Double, void, (double* d, const double* s, int n, double factor, double add),            \
      (d, s, n, factor, add))                                                                                          \
    /* each vector scaled by 1 / sqrt(max(x^2 + y^2, 1e-10)); a NaN length counts as 1e-10 */                         \
    X(MArray_Normalize_Double, void, (double* d, const double* s, int n), (d, s, n))                                  \
    /* (x, y) becomes (-y, x) */                                                                                      \
    X(MArray_Perpendicular_Double, void, (double* d, const double* s, int n), (d, s, n))                              \
    X(MArray_Sqr3_Double, void, (double* d, const double* s, int n), (d, s, n))                                       \
    X(MArray_Sqr4_Double, void, (double* d, const double* s, int n), (d, s, n))                                      \
    /* d[i] = sin(s[i]), the same bits in every build */                                                             \
    X(MArray_Sin_Double, void, (double* d, const double* s, int n), (d, s, n))
// clang-format on

DRIFT_ARRAY_DOUBLE_KERNELS(DRIFT_KERNEL_DECLARE)
