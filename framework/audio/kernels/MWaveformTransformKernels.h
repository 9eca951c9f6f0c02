#pragma once

// The waveform transformations of a single-cycle table: one family per
// transformation, each steered by an amount between 0 and 1, listed below in
// the order of the transformation numbers 1 to 29 (number 0 is the plain
// read). Call them through their pointers (<family>Ptr).
//
// Every family takes the same arguments: the table, out (count values),
// positions (count positions within the cycle, 0 to 1), amounts, the amount
// shift, count and cubic. Element i uses the amount a = amounts[i] when the
// amount shift is 0 and amounts[i >> (shift mod 32)] otherwise (a shift of 30
// gives every element of a call amounts[0]). R(x) below is the table read of
// MOsc_GetFrom01ByIndices, or of MOsc_GetFrom01CubicByIndices when cubic is
// non-zero, both reached through their pointers; R reads positions modulo one
// cycle (1.75 reads what 0.75 reads) and has their split into groups of four
// and a tail, with the tail reading the table's guard values. out must not
// overlap positions or amounts: several families read the positions again
// after out has been written. count <= 0 writes nothing.
//
// Position warps: out[i] = R(W(p, a)) with p = positions[i], then times a
// window of the unwarped p for the windowed sync families. W runs over groups
// of four and then singly; a division in a group is a reciprocal estimate
// refined by one Newton step (within about one unit in the last place of a
// true division), a single element divides directly. w = 0.98 a + 0.01 is a
// pulse width from 0.01 to 0.99; where a single element forms 1 - w as
// 0.99 - 0.98 a, the family says so.
//
// Value transformations work on F = R(p) and the reversed position
// p' = max(1 - p, 0); clamp(x, lo, hi) gives hi for a NaN x. The families
// that read the table twice or more work in blocks of 256 elements with two
// scratch arrays on the stack; element i keeps the amount of its own index.
//
// Amounts outside 0 to 1 follow the same formulas; positions those make
// negative give unspecified values but every read stays within t[-1] ..
// t[8193]. Powers, exponentials, sines and cosines are the standard
// single-precision functions per element (the windows of single elements in
// double precision, rounded). No state, no allocation (the scratch is on the
// stack); any thread.

#include "kernels/MKernelDispatch.h"
#include "oscillators/MOscillatorInterpolator.h"

#define DRIFT_WAVEFORM_TRANSFORM_PARAMETERS                                                                            \
    (const MOscillatorInterpolator& interpolator, float* out, const float* positions, const float* amounts,            \
     int amountShift, int count, char cubic)
#define DRIFT_WAVEFORM_TRANSFORM_ARGUMENTS (interpolator, out, positions, amounts, amountShift, count, cubic)
#define DRIFT_WAVEFORM_TRANSFORM(X, name)                                                                              \
    X(name, void, DRIFT_WAVEFORM_TRANSFORM_PARAMETERS, DRIFT_WAVEFORM_TRANSFORM_ARGUMENTS)

// clang-format off
#define DRIFT_WAVEFORM_TRANSFORM_KERNELS(X)                                                                            \
    /* W = 0.5 p / w for p <= w, else 0.5 + 0.5 (p - w) / (1 - w); a single element forms 1 - w as 0.99 - 0.98 a */    \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_PWM)                                                                     \
    /* a < 0.5: W = max(1 - (1 - p)^e, 0), e = 2^(3 (1 - 2a)); else W = p^e, e = 2^(3 (2a - 1)) */                     \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_PWMSmooth)                                                               \
    /* v = 0.99 a + 0.01: W = p / v for p <= v, else 0 */                                                              \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_PWMPadded)                                                               \
    /* W = p (15 a + 1) */                                                                                             \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_Sync)                                                                    \
    /* as Sync, times 0.5 - 0.5 cos(4 pi p) below p = 0.25, 0.5 - 0.5 cos(4 pi p - 2 pi) above 0.75, else 1 */         \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_SyncWindow)                                                              \
    /* as Sync, times 0.5 - 0.5 cos(2 pi p) */                                                                         \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_SyncWindowFull)                                                          \
    /* F sin(2 pi p (15 a + 1)), 2 pi taken as 6.2831855f */                                                           \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_SyncAM)                                                                  \
    /* W = p + 15 a p^2 */                                                                                             \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_ASync)                                                                   \
    /* as ASync, with the window of SyncWindow */                                                                      \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_ASyncWindow)                                                             \
    /* as ASync, with the window of SyncWindowFull */                                                                  \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_ASyncWindowFull)                                                         \
    /* e = exp(8 a - 4): W = 0.5 (2p)^e for p <= 0.5, else 1 - 0.5 (2 - 2p)^e; at most 1 (NaN gives 1) */              \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_Bend)                                                                    \
    /* W = p + a */                                                                                                    \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_Phase)                                                                   \
    /* W = p / w for p < w, else 1 + (p - 1) / (1 - w); a single element forms 1 - w as 0.99 - 0.98 a */               \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_MirrorDouble)                                                            \
    /* the warp of PWM on m = |2p - 1| */                                                                              \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_MirrorPWM)                                                               \
    /* m = |2p - 1|; a < 0.5: W = max(1 - (1 - m)^e, 0), e = 2^(3 (1 - 2a)); else min(m^e, 1), e = 2^(3 (2a - 1)) */   \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_MirrorSmooth)                                                            \
    /* W = p for p < a, else max(1 - p, 0) */                                                                          \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_Reverse)                                                                 \
    /* F + (R(p') - F) a */                                                                                            \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_ReverseBlend)                                                            \
    /* F where a >= p, else -F */                                                                                      \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_Invert)                                                                  \
    /* t = 2a - 1: F for F < t, else 1 - F + t */                                                                      \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_InvertVertical)                                                          \
    /* max(F, 2a - 1) */                                                                                               \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_Maximize)                                                                \
    /* F where a <= |F|, else 0 (NaN gives 0) */                                                                       \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_ZeroUnder)                                                               \
    /* sign(F) |F|^e, e = 2^((2a - 1) 4.321928) (a single element: 2^(8.643856 a - 4.321928)), 1/20 to 20 */           \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_Power)                                                                   \
    /* n = 100 a^2 + 2 steps: W = floor(p n) / n */                                                                    \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_Quantize)                                                                \
    /* F R(p + a) */                                                                                                   \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_SelfAM)                                                                  \
    /* F + (F R(p') - F) a */                                                                                          \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_ReversedAM)                                                              \
    /* G = R(clamp(0.5 F + 0.5, 0, 1)): F + (G - F) a */                                                               \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_Recurse1)                                                                \
    /* G1 = R(clamp(0.5 F + 0.5, 0, 1)), G2 = R(clamp(0.5 G1 + 0.5, 0, 1)): F + (G2 - F) a */                          \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_Recurse2)                                                                \
    /* R((clamp(F, -1, 1) + 1) (8 a^2 + 0.5)) */                                                                       \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_RecurseSynced1)                                                          \
    /* s = 2 a^2 + 0.5, G = R((clamp(F, -1, 1) + 1) s): R((clamp(G, -1, 1) + 1) s) */                                  \
    DRIFT_WAVEFORM_TRANSFORM(X, MOscTransform_RecurseSynced2)
// clang-format on

DRIFT_WAVEFORM_TRANSFORM_KERNELS(DRIFT_KERNEL_DECLARE)
