#pragma once

// The folding step of a modulation row: every buffer value h moves toward
// the result of an operation with the source m by the fraction a,
// h <- h + a * (op(h, m) - h), in single precision and in the algebraic forms
// listed with each family. The constant families take one source value for
// the whole block (a constant Mul is a plain scaling and has no family); the
// stream (Var) families one source value per element, and may be given the
// buffer itself as the source. Nothing is clamped; Max and Min keep h when
// either operand is NaN. A count of 0 or less changes nothing. Call them
// through their pointers (<family>Ptr).
//
// No state, no allocation; any thread.

#include "kernels/MKernelDispatch.h"

// clang-format off
#define DRIFT_MODULATION_KERNELS(X)                                                                                    \
    /* h <- h + (m * a) */                                                                                            \
    X(MModulationOp_Add_Float, void, (float* buffer, int n, float m, float a), (buffer, n, m, a))                     \
    /* h <- h - (m * a) */                                                                                            \
    X(MModulationOp_Sub_Float, void, (float* buffer, int n, float m, float a), (buffer, n, m, a))                     \
    /* h <- (max(m, h) - h) * a + h */                                                                                \
    X(MModulationOp_Max_Float, void, (float* buffer, int n, float m, float a), (buffer, n, m, a))                     \
    /* h <- (min(m, h) - h) * a + h */                                                                                \
    X(MModulationOp_Min_Float, void, (float* buffer, int n, float m, float a), (buffer, n, m, a))                     \
    /* h <- (m * h - h) * a + h */                                                                                    \
    X(MModulationOp_Var_Mul_Float, void, (float* buffer, const float* source, int n, float a),                        \
      (buffer, source, n, a))                                                                                          \
    /* h <- m * a + h */                                                                                              \
    X(MModulationOp_Var_Add_Float, void, (float* buffer, const float* source, int n, float a),                        \
      (buffer, source, n, a))                                                                                          \
    /* h <- h - m * a */                                                                                              \
    X(MModulationOp_Var_Sub_Float, void, (float* buffer, const float* source, int n, float a),                        \
      (buffer, source, n, a))                                                                                          \
    X(MModulationOp_Var_Max_Float, void, (float* buffer, const float* source, int n, float a),                        \
      (buffer, source, n, a))                                                                                          \
    X(MModulationOp_Var_Min_Float, void, (float* buffer, const float* source, int n, float a),                        \
      (buffer, source, n, a))
// clang-format on

DRIFT_MODULATION_KERNELS(DRIFT_KERNEL_DECLARE)
