#pragma once

// The stereo and panorama kernels: left/right to mid/side and back, the
// panorama law with a gain (steady, ramped, with a pan-law factor, ramped with
// a pan-law factor), width followed by panorama, and stereo width steady or
// ramped. Call them through their pointers (<family>Ptr).
//
// Arguments: the two outputs (left, right or mid, side), the two inputs, the
// count (0 or less writes nothing), scalars, and for the panorama families a
// one-byte add flag (non-zero adds into the outputs) and a per-sample gain
// array (may be null; both inputs of element i are first multiplied by it).
// Outputs may be the same arrays as the inputs: all inputs of an element are
// read before its outputs are written. p is the panorama position (-1 left,
// 0 centre, +1 right), not clamped; a NaN p takes the p < 0 branch.
//
// No state, no allocation; any thread.

#include "kernels/MKernelDispatch.h"

// clang-format off
#define DRIFT_STEREO_KERNELS(X)                                                                                        \
    /* mid = (left + right) * 0.5, side = (left - right) * 0.5 */                                                     \
    X(MArray_LRtoMS_Float, void, (float* mid, float* side, const float* left, const float* right, int n),            \
      (mid, side, left, right, n))                                                                                     \
    /* left = mid + side, right = mid - side */                                                                       \
    X(MArray_MStoLR_Float, void, (float* left, float* right, const float* mid, const float* side, int n),            \
      (left, right, mid, side, n))                                                                                     \
    X(MArray_Panorama_Float, void,                                                                                     \
      (float* outL, float* outR, const float* inL, const float* inR, int n, float g, float p, char add,               \
       const float* gainArray),                                                                                        \
      (outL, outR, inL, inR, n, g, p, add, gainArray))                                                                 \
    /* g and p ramp per sample in single precision: value_i = start + i * step */                                     \
    X(MArray_PanoramaIncreasing_Float, void,                                                                           \
      (float* outL, float* outR, const float* inL, const float* inR, int n, float gStart, float gStep, float pStart,  \
       float pStep, char add, const float* gainArray),                                                                 \
      (outL, outR, inL, inR, n, gStart, gStep, pStart, pStep, add, gainArray))                                         \
    /* law: the gain at a hard pan; factor (law - 1) * |p| + 1 */                                                     \
    X(MArray_PanoramaLaw_Float, void,                                                                                  \
      (float* outL, float* outR, const float* inL, const float* inR, int n, float g, float p, float law, char add,    \
       const float* gainArray),                                                                                        \
      (outL, outR, inL, inR, n, g, p, law, add, gainArray))                                                            \
    X(MArray_PanoramaLawIncreasing_Float, void,                                                                        \
      (float* outL, float* outR, const float* inL, const float* inR, int n, float gStart, float gStep, float pStart,  \
       float pStep, float lawStart, float lawStep, char add, const float* gainArray),                                  \
      (outL, outR, inL, inR, n, gStart, gStep, pStart, pStep, lawStart, lawStep, add, gainArray))                      \
    /* the width matrix (1 unchanged, 0 mono at equal power), then the panorama law */                                \
    X(MArray_PanoramaWidening_Float, void,                                                                             \
      (float* outL, float* outR, const float* inL, const float* inR, int n, float g, float p, float width, char add,  \
       const float* gainArray),                                                                                        \
      (outL, outR, inL, inR, n, g, p, width, add, gainArray))                                                          \
    /* width factor c: 1 unchanged, 0 mono, above 1 wider; constantPower keeps A^2 + B^2 = 1 */                      \
    X(MArray_StereoControl_Float, void,                                                                                \
      (float* outL, float* outR, const float* inL, const float* inR, int n, float c, char constantPower),             \
      (outL, outR, inL, inR, n, c, constantPower))                                                                     \
    /* c_i = cStart + i * cStep in double precision; no copy shortcut */                                              \
    X(MArray_StereoControlInterpolated_Float, void,                                                                    \
      (float* outL, float* outR, const float* inL, const float* inR, int n, double cStart, double cStep,              \
       char constantPower),                                                                                            \
      (outL, outR, inL, inR, n, cStart, cStep, constantPower))
// clang-format on

DRIFT_STEREO_KERNELS(DRIFT_KERNEL_DECLARE)
