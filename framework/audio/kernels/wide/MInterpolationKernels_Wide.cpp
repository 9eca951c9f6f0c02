// The wide builds of the families of MInterpolationKernels.h, one source for
// both (MWideBuild.h).
//
// The polynomial shapes (Quadratic, BezierQuadratic, Cubic, FourthOrder and
// the two-piece FourthOrder) evaluate the portable build's formulas with its
// roundings, 8 floats or 4 doubles a lane block, so they give its bits: the
// envelopes they draw do not change with the processor. The float
// Exponential takes both powers from the lane power in the blocks and from
// powf in the last 0 to 3 elements (within 1e-6 relative of the portable
// build's powf per element), the double one from the double lane power
// (MWideMathDouble.h) and pow in the last element; u = 0 still gives the
// base and u = 1 base + delta exactly. The pair of exponentials computes in
// double in both families, from the double lane power too (within 1e-12 of
// the portable build's pow per element).

#include "kernels/MInterpolationKernels.h"
#include "kernels/wide/MWideBuild.h"
#include "kernels/wide/MWideMath.h"
#include "kernels/wide/MWideMathDouble.h"
#include "kernels/wide/MWideShapeLoops.h"

DRIFT_WIDE_GROUP(MInterpolationKernels)

namespace DRIFT_WIDE_NAMESPACE
{
namespace
{
namespace Shapes = MInterpolation;

template <typename S>
struct Quadratic
{
    S a, b, c;
    explicit Quadratic(const Shapes::Quadratic& q) : a(S(q.c2)), b(S(q.c1)), c(S(q.c0)) {}
    template <typename V>
    V Value(V x) const
    {
        return (V(a) * x + V(b)) * x + V(c);
    }
};

struct BezierQuadratic
{
    Shapes::BezierQuadratic q;
    template <typename V>
    V Value(V x) const
    {
        // The radicand is clamped at 0 (a NaN stays NaN): t0 where it is negative.
        const V t = Sqrt(Max(V(0.0), V(q.xCurvature) * x + V(q.rootBase))) * V(q.inverseXCurvature) + V(q.tOffset);
        return (V(q.a) * t + V(q.b)) * t + V(q.c);
    }
};

struct Cubic
{
    Shapes::Cubic q;
    template <typename V>
    V Value(V x) const
    {
        return ((V(q.c3) * x + V(q.c2)) * x + V(q.c1)) * x + V(q.c0);
    }
};

struct FourthOrder
{
    Shapes::FourthOrder q;
    template <typename V>
    V Value(V x) const
    {
        const V u = x + V(q.offset);
        const V u2 = u * u;
        return (V(q.c1) * u + V(q.c0)) + u2 * ((V(q.c3) * u + V(q.c2)) + V(q.c4) * u2);
    }
};

// The second piece from the split on (the split itself included).
struct TwoFourthOrders
{
    FourthOrder first, second;
    double split;
    template <typename V>
    V Value(V x) const
    {
        if constexpr (std::is_same_v<V, double>)
            return x < split ? first.Value(x) : second.Value(x);
        else
            return Select(Less(x, V(split)), first.Value(x), second.Value(x));
    }
};

// Single precision: the lane power in blocks, powf singly.
struct ExponentialFloat
{
    float offset, scale, base, delta, p, q;
    explicit ExponentialFloat(const Shapes::Exponential& e)
        : offset(float(e.offset)), scale(float(e.scale)), base(float(e.base)), delta(float(e.delta)), p(float(e.p)),
          q(float(e.q))
    {
    }
    template <typename V>
    V Value(V x) const
    {
        const V w = Pow((x + V(offset)) * V(scale), V(p));
        // 1 - w is clamped at 0 before the second power (a NaN stays NaN).
        return V(base) + V(delta) * (V(1.0f) - Pow(Max(V(0.0f), V(1.0f) - w), V(q)));
    }
};

// Double precision: the double lane power in blocks, pow singly.
inline double PowerOf(double base, double exponent)
{
    return ::pow(base, exponent);
}
template <typename V>
inline V PowerOf(V base, V exponent)
{
    return PowDouble(base, exponent);
}
struct ExponentialDouble
{
    Shapes::Exponential e;
    template <typename V>
    V Value(V x) const
    {
        const V w = PowerOf((x + V(e.offset)) * V(e.scale), V(e.p));
        return V(e.base) + V(e.delta) * (V(1.0) - PowerOf(Max(V(0.0), V(1.0) - w), V(e.q)));
    }
};

// The pair of exponentials, in double: a block that lies on one side of the
// split evaluates only that piece.
struct TwoExponentials
{
    ExponentialDouble first, second;
    double split;
    template <typename V>
    V Value(V x) const
    {
        if constexpr (std::is_same_v<V, double>)
            return x < split ? first.Value(x) : second.Value(x);
        else
        {
            const V below = Less(x, V(split));
            if (All(below))
                return first.Value(x);
            if (!Any(below))
                return second.Value(x);
            return Select(below, first.Value(x), second.Value(x));
        }
    }
};
} // namespace
} // namespace DRIFT_WIDE_NAMESPACE

using namespace DRIFT_WIDE_NAMESPACE;

void DRIFT_WIDE_NAME(MInterpolation_Quadratic_GetIncreasing_Float)(const Shapes::Quadratic& shape, float* d,
                                                                   double start, double step, int n)
{
    MWideShapeIncreasingSingle(Quadratic<float>(shape), d, start, step, n);
}
void DRIFT_WIDE_NAME(MInterpolation_Quadratic_GetByIndices_Float)(const Shapes::Quadratic& shape, float* d,
                                                                  const float* x, int n)
{
    MWideShapeByIndicesSingle(Quadratic<float>(shape), d, x, n);
}
void DRIFT_WIDE_NAME(MInterpolation_Quadratic_GetIncreasing_Double)(const Shapes::Quadratic& shape, double* d,
                                                                    double start, double step, int n)
{
    MWideShapeIncreasingDouble(Quadratic<double>(shape), d, start, step, n);
}
void DRIFT_WIDE_NAME(MInterpolation_Quadratic_GetByIndices_Double)(const Shapes::Quadratic& shape, double* d,
                                                                   const double* x, int n)
{
    MWideShapeByIndicesDouble(Quadratic<double>(shape), d, x, n);
}

void DRIFT_WIDE_NAME(MInterpolation_BezierQuadratic_GetIncreasing_Float)(const Shapes::BezierQuadratic& shape, float* d,
                                                                         double start, double step, int n)
{
    MWideShapeIncreasingWidening(BezierQuadratic{shape}, d, start, step, n);
}
void DRIFT_WIDE_NAME(MInterpolation_BezierQuadratic_GetByIndices_Float)(const Shapes::BezierQuadratic& shape, float* d,
                                                                        const float* x, int n)
{
    MWideShapeByIndicesWidening(BezierQuadratic{shape}, d, x, n);
}
void DRIFT_WIDE_NAME(MInterpolation_BezierQuadratic_GetIncreasing_Double)(const Shapes::BezierQuadratic& shape,
                                                                          double* d, double start, double step, int n)
{
    MWideShapeIncreasingDouble(BezierQuadratic{shape}, d, start, step, n);
}
void DRIFT_WIDE_NAME(MInterpolation_BezierQuadratic_GetByIndices_Double)(const Shapes::BezierQuadratic& shape,
                                                                         double* d, const double* x, int n)
{
    MWideShapeByIndicesDouble(BezierQuadratic{shape}, d, x, n);
}

void DRIFT_WIDE_NAME(MInterpolation_Cubic_GetIncreasing_Float)(const Shapes::Cubic& shape, float* d, double start,
                                                               double step, int n)
{
    MWideShapeIncreasingWidening(Cubic{shape}, d, start, step, n);
}
void DRIFT_WIDE_NAME(MInterpolation_Cubic_GetByIndices_Float)(const Shapes::Cubic& shape, float* d, const float* x,
                                                              int n)
{
    MWideShapeByIndicesWidening(Cubic{shape}, d, x, n);
}
void DRIFT_WIDE_NAME(MInterpolation_Cubic_GetIncreasing_Double)(const Shapes::Cubic& shape, double* d, double start,
                                                                double step, int n)
{
    MWideShapeIncreasingDouble(Cubic{shape}, d, start, step, n);
}
void DRIFT_WIDE_NAME(MInterpolation_Cubic_GetByIndices_Double)(const Shapes::Cubic& shape, double* d, const double* x,
                                                               int n)
{
    MWideShapeByIndicesDouble(Cubic{shape}, d, x, n);
}

void DRIFT_WIDE_NAME(MInterpolation_FourthOrder_GetIncreasing_Float)(const Shapes::FourthOrder& shape, float* d,
                                                                     double start, double step, int n)
{
    MWideShapeIncreasingWidening(FourthOrder{shape}, d, start, step, n);
}
void DRIFT_WIDE_NAME(MInterpolation_FourthOrder_GetByIndices_Float)(const Shapes::FourthOrder& shape, float* d,
                                                                    const float* x, int n)
{
    MWideShapeByIndicesWidening(FourthOrder{shape}, d, x, n);
}
void DRIFT_WIDE_NAME(MInterpolation_FourthOrder_GetIncreasing_Double)(const Shapes::FourthOrder& shape, double* d,
                                                                      double start, double step, int n)
{
    MWideShapeIncreasingDouble(FourthOrder{shape}, d, start, step, n);
}
void DRIFT_WIDE_NAME(MInterpolation_FourthOrder_GetByIndices_Double)(const Shapes::FourthOrder& shape, double* d,
                                                                     const double* x, int n)
{
    MWideShapeByIndicesDouble(FourthOrder{shape}, d, x, n);
}

void DRIFT_WIDE_NAME(MInterpolation_DoubleFourthOrder_GetByIndices_Float)(const Shapes::DoubleFourthOrder& shape,
                                                                          float* d, const float* x, int n)
{
    MWideShapeByIndicesWidening(TwoFourthOrders{{shape.first}, {shape.second}, shape.split}, d, x, n);
}
void DRIFT_WIDE_NAME(MInterpolation_DoubleFourthOrder_GetByIndices_Double)(const Shapes::DoubleFourthOrder& shape,
                                                                           double* d, const double* x, int n)
{
    MWideShapeByIndicesDouble(TwoFourthOrders{{shape.first}, {shape.second}, shape.split}, d, x, n);
}

// The float Exponential: its increasing form writes the positions first.
void DRIFT_WIDE_NAME(MInterpolation_Exponential_GetIncreasing_Float)(const Shapes::Exponential& shape, float* d,
                                                                     double start, double step, int n)
{
    if (n <= 0)
        return;
    MSimd::MShapePositions(d, start, step, n);
    MWideShapeByIndicesSingle(ExponentialFloat(shape), d, d, n);
}
void DRIFT_WIDE_NAME(MInterpolation_Exponential_GetByIndices_Float)(const Shapes::Exponential& shape, float* d,
                                                                    const float* x, int n)
{
    MWideShapeByIndicesSingle(ExponentialFloat(shape), d, x, n);
}
void DRIFT_WIDE_NAME(MInterpolation_Exponential_GetIncreasing_Double)(const Shapes::Exponential& shape, double* d,
                                                                      double start, double step, int n)
{
    if (n <= 0)
        return;
    MSimd::MShapePositions(d, start, step, n);
    MWideShapeByIndicesDouble(ExponentialDouble{shape}, d, d, n);
}
void DRIFT_WIDE_NAME(MInterpolation_Exponential_GetByIndices_Double)(const Shapes::Exponential& shape, double* d,
                                                                     const double* x, int n)
{
    MWideShapeByIndicesDouble(ExponentialDouble{shape}, d, x, n);
}

void DRIFT_WIDE_NAME(MInterpolation_DoubleExponential_GetByIndices_Float)(const Shapes::DoubleExponential& shape,
                                                                          float* d, const float* x, int n)
{
    MWideShapeByIndicesWidening(TwoExponentials{{shape.first}, {shape.second}, shape.split}, d, x, n);
}
void DRIFT_WIDE_NAME(MInterpolation_DoubleExponential_GetByIndices_Double)(const Shapes::DoubleExponential& shape,
                                                                           double* d, const double* x, int n)
{
    MWideShapeByIndicesDouble(TwoExponentials{{shape.first}, {shape.second}, shape.split}, d, x, n);
}
