#pragma once

// The interpolation-shape kernels: each curve shape evaluated at many
// positions in one call, evenly spaced (GetIncreasing: position i is
// start + i * step in double precision) or given (GetByIndices; the
// positions array may be the destination). The two-piece shapes have only
// the GetByIndices form (their items split increasing runs themselves).
// Float and double families of each; call them through their pointers
// (<family>Ptr). A count of 0 or less writes nothing.
//
//   Quadratic        (c2 * x + c1) * x + c0
//   BezierQuadratic  t = sqrt(max(xCurvature * x + rootBase, 0)) * inverseXCurvature + tOffset;
//                    (a * t + b) * t + c (the kernels never read explicitForm)
//   Cubic            ((c3 * x + c2) * x + c1) * x + c0
//   FourthOrder      u = x + offset; c1 * u + c0 + u^2 * (c3 * u + c2 + c4 * u^2)
//   Exponential      w = ((x + offset) * scale)^p; base + delta * (1 - max(1 - w, 0)^q)
//   Double...        the first piece for x < split, else the second
//
// Precision of the float families: Quadratic and Exponential in single
// precision (fields and positions rounded to float, single-precision power);
// BezierQuadratic, Cubic, FourthOrder and the two-piece shapes in double,
// each result rounded to float. The double families compute in double.
// Exponential GetIncreasing writes the positions first (every element start
// when |step| < 1e-10) and evaluates them in place.
//
// Pure functions of their arguments; any thread, concurrently on shared shapes.

#include "interpolation/MInterpolationShapes.h"
#include "kernels/MKernelDispatch.h"

// clang-format off
#define DRIFT_INTERPOLATION_KERNELS(X)                                                                                 \
    X(MInterpolation_Quadratic_GetIncreasing_Float, void,                                                              \
      (const MInterpolation::Quadratic& shape, float* d, double start, double step, int n),                      \
      (shape, d, start, step, n))                                                                                      \
    X(MInterpolation_Quadratic_GetByIndices_Float, void,                                                               \
      (const MInterpolation::Quadratic& shape, float* d, const float* x, int n),                                 \
      (shape, d, x, n))                                                                                                \
    X(MInterpolation_Quadratic_GetIncreasing_Double, void,                                                             \
      (const MInterpolation::Quadratic& shape, double* d, double start, double step, int n),                     \
      (shape, d, start, step, n))                                                                                      \
    X(MInterpolation_Quadratic_GetByIndices_Double, void,                                                              \
      (const MInterpolation::Quadratic& shape, double* d, const double* x, int n),                               \
      (shape, d, x, n))                                                                                                \
    X(MInterpolation_BezierQuadratic_GetIncreasing_Float, void,                                                        \
      (const MInterpolation::BezierQuadratic& shape, float* d, double start, double step, int n),                \
      (shape, d, start, step, n))                                                                                      \
    X(MInterpolation_BezierQuadratic_GetByIndices_Float, void,                                                         \
      (const MInterpolation::BezierQuadratic& shape, float* d, const float* x, int n),                           \
      (shape, d, x, n))                                                                                                \
    X(MInterpolation_BezierQuadratic_GetIncreasing_Double, void,                                                       \
      (const MInterpolation::BezierQuadratic& shape, double* d, double start, double step, int n),               \
      (shape, d, start, step, n))                                                                                      \
    X(MInterpolation_BezierQuadratic_GetByIndices_Double, void,                                                        \
      (const MInterpolation::BezierQuadratic& shape, double* d, const double* x, int n),                         \
      (shape, d, x, n))                                                                                                \
    X(MInterpolation_Cubic_GetIncreasing_Float, void,                                                                  \
      (const MInterpolation::Cubic& shape, float* d, double start, double step, int n),                          \
      (shape, d, start, step, n))                                                                                      \
    X(MInterpolation_Cubic_GetByIndices_Float, void,                                                                   \
      (const MInterpolation::Cubic& shape, float* d, const float* x, int n),                                     \
      (shape, d, x, n))                                                                                                \
    X(MInterpolation_Cubic_GetIncreasing_Double, void,                                                                 \
      (const MInterpolation::Cubic& shape, double* d, double start, double step, int n),                         \
      (shape, d, start, step, n))                                                                                      \
    X(MInterpolation_Cubic_GetByIndices_Double, void,                                                                  \
      (const MInterpolation::Cubic& shape, double* d, const double* x, int n),                                   \
      (shape, d, x, n))                                                                                                \
    X(MInterpolation_FourthOrder_GetIncreasing_Float, void,                                                            \
      (const MInterpolation::FourthOrder& shape, float* d, double start, double step, int n),                    \
      (shape, d, start, step, n))                                                                                      \
    X(MInterpolation_FourthOrder_GetByIndices_Float, void,                                                             \
      (const MInterpolation::FourthOrder& shape, float* d, const float* x, int n),                               \
      (shape, d, x, n))                                                                                                \
    X(MInterpolation_FourthOrder_GetIncreasing_Double, void,                                                           \
      (const MInterpolation::FourthOrder& shape, double* d, double start, double step, int n),                   \
      (shape, d, start, step, n))                                                                                      \
    X(MInterpolation_FourthOrder_GetByIndices_Double, void,                                                            \
      (const MInterpolation::FourthOrder& shape, double* d, const double* x, int n),                             \
      (shape, d, x, n))                                                                                                \
    X(MInterpolation_DoubleFourthOrder_GetByIndices_Float, void,                                                       \
      (const MInterpolation::DoubleFourthOrder& shape, float* d, const float* x, int n),                         \
      (shape, d, x, n))                                                                                                \
    X(MInterpolation_DoubleFourthOrder_GetByIndices_Double, void,                                                      \
      (const MInterpolation::DoubleFourthOrder& shape, double* d, const double* x, int n),                       \
      (shape, d, x, n))                                                                                                \
    X(MInterpolation_Exponential_GetIncreasing_Float, void,                                                            \
      (const MInterpolation::Exponential& shape, float* d, double start, double step, int n),                    \
      (shape, d, start, step, n))                                                                                      \
    X(MInterpolation_Exponential_GetByIndices_Float, void,                                                             \
      (const MInterpolation::Exponential& shape, float* d, const float* x, int n),                               \
      (shape, d, x, n))                                                                                                \
    X(MInterpolation_Exponential_GetIncreasing_Double, void,                                                           \
      (const MInterpolation::Exponential& shape, double* d, double start, double step, int n),                   \
      (shape, d, start, step, n))                                                                                      \
    X(MInterpolation_Exponential_GetByIndices_Double, void,                                                            \
      (const MInterpolation::Exponential& shape, double* d, const double* x, int n),                             \
      (shape, d, x, n))                                                                                                \
    X(MInterpolation_DoubleExponential_GetByIndices_Float, void,                                                       \
      (const MInterpolation::DoubleExponential& shape, float* d, const float* x, int n),                         \
      (shape, d, x, n))                                                                                                \
    X(MInterpolation_DoubleExponential_GetByIndices_Double, void,                                                      \
      (const MInterpolation::DoubleExponential& shape, double* d, const double* x, int n),                       \
      (shape, d, x, n))
// clang-format on

DRIFT_INTERPOLATION_KERNELS(DRIFT_KERNEL_DECLARE)
