#pragma once

// The envelope segment kernels: each item kind of the envelope computer
// evaluated at many positions in one call, evenly spaced (GetIncreasing:
// start, step, count; position i is start + i * step in double precision)
// or given (GetByIndices: one position per element; the positions array may
// be the destination). Float and double families of each; call them through
// their pointers (<family>Ptr). A count of 0 or less writes nothing. The
// kernels check nothing: positions outside the segment are evaluated by the
// same formula, and invalid numbers propagate.
//
// With f2 .. f6 the item's parameters[0] .. [4] (MEnvelopeComputerItemData):
//   Linear     f2 + f3 * x
//   Stairs     trunc((x - f2) * f5) * f6 + f3          (trunc: to a 32-bit integer toward 0)
//   Pulses     f3 when trunc((x - f2) * f6) is even, else f4 (two's-complement parity)
//   Saw        frac((x - f2) * f5) * f4 + f3           (frac(t) = t - floor(t))
//   Triangles  (1 - |2 * frac((x - f2) * f6) - 1|) * f4 + f3
//   Sines      sin((x - f2) * f6 - pi / 2) * f4 + f3   (pi / 2 in the family's precision)
//
// Precision: the double families compute in double. The float families
// compute in single precision (parameters and positions rounded to float,
// single-precision floor and sine), except Linear GetIncreasing, which forms
// its first value and value step in double and rounds each output. Stairs
// and Sines GetIncreasing first write the positions into the destination
// (every element start when |step| < 1e-10) and then evaluate them in place.
//
// Pure functions of their arguments; any thread, concurrently on shared items.

#include "envelopes/MEnvelopeComputerItemData.h"
#include "kernels/MKernelDispatch.h"

// clang-format off
#define DRIFT_ENVELOPE_KERNELS(X)                                                                                      \
    X(MEnvelope_ItemLinear_GetIncreasing_Float, void,                                                                  \
      (const MEnvelopeComputerItemData& item, float* d, double start, double step, int n),                             \
      (item, d, start, step, n))                                                                                       \
    X(MEnvelope_ItemLinear_GetByIndices_Float, void,                                                                   \
      (const MEnvelopeComputerItemData& item, float* d, const float* x, int n),                                        \
      (item, d, x, n))                                                                                                 \
    X(MEnvelope_ItemLinear_GetIncreasing_Double, void,                                                                 \
      (const MEnvelopeComputerItemData& item, double* d, double start, double step, int n),                            \
      (item, d, start, step, n))                                                                                       \
    X(MEnvelope_ItemLinear_GetByIndices_Double, void,                                                                  \
      (const MEnvelopeComputerItemData& item, double* d, const double* x, int n),                                      \
      (item, d, x, n))                                                                                                 \
    X(MEnvelope_ItemStairs_GetIncreasing_Float, void,                                                                  \
      (const MEnvelopeComputerItemData& item, float* d, double start, double step, int n),                             \
      (item, d, start, step, n))                                                                                       \
    X(MEnvelope_ItemStairs_GetByIndices_Float, void,                                                                   \
      (const MEnvelopeComputerItemData& item, float* d, const float* x, int n),                                        \
      (item, d, x, n))                                                                                                 \
    X(MEnvelope_ItemStairs_GetIncreasing_Double, void,                                                                 \
      (const MEnvelopeComputerItemData& item, double* d, double start, double step, int n),                            \
      (item, d, start, step, n))                                                                                       \
    X(MEnvelope_ItemStairs_GetByIndices_Double, void,                                                                  \
      (const MEnvelopeComputerItemData& item, double* d, const double* x, int n),                                      \
      (item, d, x, n))                                                                                                 \
    X(MEnvelope_ItemPulses_GetIncreasing_Float, void,                                                                  \
      (const MEnvelopeComputerItemData& item, float* d, double start, double step, int n),                             \
      (item, d, start, step, n))                                                                                       \
    X(MEnvelope_ItemPulses_GetByIndices_Float, void,                                                                   \
      (const MEnvelopeComputerItemData& item, float* d, const float* x, int n),                                        \
      (item, d, x, n))                                                                                                 \
    X(MEnvelope_ItemPulses_GetIncreasing_Double, void,                                                                 \
      (const MEnvelopeComputerItemData& item, double* d, double start, double step, int n),                            \
      (item, d, start, step, n))                                                                                       \
    X(MEnvelope_ItemPulses_GetByIndices_Double, void,                                                                  \
      (const MEnvelopeComputerItemData& item, double* d, const double* x, int n),                                      \
      (item, d, x, n))                                                                                                 \
    X(MEnvelope_ItemSaw_GetIncreasing_Float, void,                                                                     \
      (const MEnvelopeComputerItemData& item, float* d, double start, double step, int n),                             \
      (item, d, start, step, n))                                                                                       \
    X(MEnvelope_ItemSaw_GetByIndices_Float, void,                                                                      \
      (const MEnvelopeComputerItemData& item, float* d, const float* x, int n),                                        \
      (item, d, x, n))                                                                                                 \
    X(MEnvelope_ItemSaw_GetIncreasing_Double, void,                                                                    \
      (const MEnvelopeComputerItemData& item, double* d, double start, double step, int n),                            \
      (item, d, start, step, n))                                                                                       \
    X(MEnvelope_ItemSaw_GetByIndices_Double, void,                                                                     \
      (const MEnvelopeComputerItemData& item, double* d, const double* x, int n),                                      \
      (item, d, x, n))                                                                                                 \
    X(MEnvelope_ItemTriangles_GetIncreasing_Float, void,                                                               \
      (const MEnvelopeComputerItemData& item, float* d, double start, double step, int n),                             \
      (item, d, start, step, n))                                                                                       \
    X(MEnvelope_ItemTriangles_GetByIndices_Float, void,                                                                \
      (const MEnvelopeComputerItemData& item, float* d, const float* x, int n),                                        \
      (item, d, x, n))                                                                                                 \
    X(MEnvelope_ItemTriangles_GetIncreasing_Double, void,                                                              \
      (const MEnvelopeComputerItemData& item, double* d, double start, double step, int n),                            \
      (item, d, start, step, n))                                                                                       \
    X(MEnvelope_ItemTriangles_GetByIndices_Double, void,                                                               \
      (const MEnvelopeComputerItemData& item, double* d, const double* x, int n),                                      \
      (item, d, x, n))                                                                                                 \
    X(MEnvelope_ItemSines_GetIncreasing_Float, void,                                                                   \
      (const MEnvelopeComputerItemData& item, float* d, double start, double step, int n),                             \
      (item, d, start, step, n))                                                                                       \
    X(MEnvelope_ItemSines_GetByIndices_Float, void,                                                                    \
      (const MEnvelopeComputerItemData& item, float* d, const float* x, int n),                                        \
      (item, d, x, n))                                                                                                 \
    X(MEnvelope_ItemSines_GetIncreasing_Double, void,                                                                  \
      (const MEnvelopeComputerItemData& item, double* d, double start, double step, int n),                            \
      (item, d, start, step, n))                                                                                       \
    X(MEnvelope_ItemSines_GetByIndices_Double, void,                                                                   \
      (const MEnvelopeComputerItemData& item, double* d, const double* x, int n),                                      \
      (item, d, x, n))
// clang-format on

DRIFT_ENVELOPE_KERNELS(DRIFT_KERNEL_DECLARE)
