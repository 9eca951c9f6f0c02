#pragma once

// Test families of the wide build frame: kernel families like every other
// (pointer, dispatcher, three builds), whose wide builds are compiled in
// probe/ with the wide flags. They expose what the tests cannot reach from
// portable code: the lane functions over arrays (blocks in the lanes, single
// elements through the C library, as a family's processor does), the packed
// division and the truncating conversion, and the drivers with recording
// processors. The portable builds are the references: the C library, exact
// division and guarded conversion for every element, and for the recording
// families the walk rule written out.
//
// Recording families add to each element a mark of the form that computed
// it: 1000 for a full block (8 floats or 4 doubles), 2000 for the half block,
// 3000 for a single element.

#include "kernels/MKernelDispatch.h"

#include <cstdint>

// The lane functions of WideProbe_LaneFloat and WideProbe_LaneDouble.
enum class WideProbeFunction : int
{
    Exp = 0,
    Log = 1,
    Sin = 2,
    Cos = 3,
    Tanh = 4,
    Atan = 5
};

// clang-format off
#define DRIFT_WIDE_PROBE_KERNELS(X)                                                                                    \
    /* out[i] = function(in[i]) (a WideProbeFunction) */                                                              \
    X(WideProbe_LaneFloat, void, (float* out, const float* in, int count, int function), (out, in, count, function)) \
    /* out[i] = function(in[i]), Exp, Log, Sin or Cos */                                                                        \
    X(WideProbe_LaneDouble, void, (double* out, const double* in, int count, int function),                          \
      (out, in, count, function))                                                                                      \
    X(WideProbe_PowFloat, void, (float* out, const float* base, const float* exponent, int count),                   \
      (out, base, exponent, count))                                                                                    \
    X(WideProbe_DivideFloat, void, (float* out, const float* n, const float* d, int count), (out, n, d, count))      \
    /* out[i] = in[i] toward zero as a 32-bit integer, 0x80000000 for NaN and out of range */                         \
    X(WideProbe_TruncateFloat, void, (std::int32_t* out, const float* in, int count), (out, in, count))              \
    /* the same, converted back to double */                                                                          \
    X(WideProbe_TruncateDouble, void, (double* out, const double* in, int count), (out, in, count))                  \
    /* out[i] = in[i] + mark */                                                                                       \
    X(WideProbe_Record1to1, void, (float* out, const float* in, int count), (out, in, count))                        \
    /* out[i] = a[i] - b[i] + mark */                                                                                 \
    X(WideProbe_Record2to1, void, (float* out, const float* a, const float* b, int count), (out, a, b, count))       \
    /* out[i] = a[i] - control[(offset + i) >> shift] + mark */                                                       \
    X(WideProbe_Record2Sto1, void,                                                                                     \
      (float* out, const float* a, const float* control, int offset, int shift, int count),                           \
      (out, a, control, offset, shift, count))                                                                         \
    /* the blocks of the split driver from position on, as Record2Sto1; the rest is left alone */                     \
    X(WideProbe_Record2Sto1Blocks, void,                                                                               \
      (float* out, const float* a, const float* control, int offset, int shift, int& position, int count),            \
      (out, a, control, offset, shift, position, count))                                                               \
    /* records of two words: out[i] = (high word & 0xFFFF) + (low word & 0xFF) / 256 + mark */                        \
    X(WideProbe_RecordManual, void, (float* out, const std::int32_t* records, int count), (out, records, count))     \
    /* out[i] = in[i] + mark, double lanes */                                                                         \
    X(WideProbe_RecordDouble, void, (double* out, const double* in, int count), (out, in, count))
// clang-format on

DRIFT_WIDE_PROBE_KERNELS(DRIFT_KERNEL_DECLARE)

// The mark of element i in a call of count elements for blocks of `lanes`
// elements and half blocks of lanes / 2: the walk rule.
inline float WideProbeMark(int i, int count, int lanes)
{
    const int blocks = count / lanes * lanes;
    const int half = count - blocks >= lanes / 2 ? lanes / 2 : 0;
    return i < blocks ? 1000.0f : i < blocks + half ? 2000.0f : 3000.0f;
}
