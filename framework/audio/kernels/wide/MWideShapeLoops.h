#pragma once

// The loops of the wide builds of the envelope segment and interpolation
// shape kernels (only wide sources include this). A shape is a small value
// with a generic Value(x) in one precision: on MVec8F, MVec4F and float for
// a single-precision shape, on MVec4D, MVec2D and double for a
// double-precision one. The loops feed it positions from an array or formed
// as start + i * step in double precision (product and sum rounded apart,
// as the portable build forms them), and store its results, rounding double
// results to float for the float families that compute in double.
//
// The walk is MVectorize1to1's: 8-lane blocks (doubles: 4), one half block,
// then single elements; each block loads before it stores, so positions may
// be the destination. A count of 0 or less writes nothing.

#include "kernels/wide/MWideDrivers.h"
#include "kernels/wide/MWideLoops.h"

namespace MSimd
{
// The portable build's position writer (MShapeLoops.h): start + i * step, or
// start in every element when |step| < 1e-10. n > 0.
void MShapePositions(float* d, double start, double step, int n);
void MShapePositions(double* d, double start, double step, int n);
} // namespace MSimd

namespace DRIFT_WIDE_NAMESPACE
{

// Single elements of the shapes: compiler builtins, never the standard
// library's inline functions.
inline double Sqrt(double a)
{
    return __builtin_sqrt(a);
}
inline bool Less(double a, double b)
{
    return a < b;
}

// Toward zero through a 32-bit integer and back (NaN and out-of-range
// values: -2^31, in lanes and singly alike).
template <typename V>
inline V TruncateToReal(V a)
{
    return V::FromInt(Truncate(a));
}
inline float TruncateToReal(float a)
{
    return static_cast<float>(Truncate(a));
}
inline double TruncateToReal(double a)
{
    return static_cast<double>(Truncate(a));
}

// Whether that integer is odd: a lane mask, or a bool singly.
template <typename V>
inline V TruncatesToOdd(V a)
{
    using I = typename V::Int;
    return V::Mask(Equal(Truncate(a) & I(1), I(1)));
}
inline bool TruncatesToOdd(float a)
{
    return (Truncate(a) & 1) != 0;
}
inline bool TruncatesToOdd(double a)
{
    return (Truncate(a) & 1) != 0;
}

// Float lanes widened to doubles and back (each rounded once).
inline MVec4D WidenLow(MVec8F x)
{
    return _mm256_cvtps_pd(_mm256_castps256_ps128(x.v));
}
inline MVec4D WidenHigh(MVec8F x)
{
    return _mm256_cvtps_pd(_mm256_extractf128_ps(x.v, 1));
}
inline MVec4D Widen(MVec4F x)
{
    return _mm256_cvtps_pd(x.v);
}
inline MVec8F Narrow(MVec4D low, MVec4D high)
{
    return _mm256_set_m128(_mm256_cvtpd_ps(high.v), _mm256_cvtpd_ps(low.v));
}
inline MVec4F Narrow(MVec4D x)
{
    return _mm256_cvtpd_ps(x.v);
}

// The double ramp start + i * step of a block's elements.
inline MVec4D MWideRampDouble(double start, double step, int first)
{
    const MVec4D lanes = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(first)), _mm256_setr_pd(0.0, 1.0, 2.0, 3.0));
    return MVec4D(start) + lanes * MVec4D(step);
}
inline MVec2D MWideRampDouble2(double start, double step, int first)
{
    const MVec2D lanes = _mm_add_pd(_mm_set1_pd(static_cast<double>(first)), _mm_setr_pd(0.0, 1.0));
    return MVec2D(start) + lanes * MVec2D(step);
}
inline double MWideRampDouble(double start, double step, int index, int)
{
    return start + static_cast<double>(index) * step;
}

// The processors of the by-index loops. They hold the shape by value: its
// coefficients stay in registers while the loop stores (a reference to the
// caller's record would be read again after every store that may alias it).
template <typename Shape>
struct MWideShapeProcessor
{
    Shape shape;
    template <typename V>
    V operator()(V x) const
    {
        return shape.Value(x);
    }
};

template <typename Shape>
struct MWideWideningProcessor
{
    Shape shape;
    MVec8F operator()(MVec8F x) const { return Narrow(shape.Value(WidenLow(x)), shape.Value(WidenHigh(x))); }
    MVec4F operator()(MVec4F x) const { return Narrow(shape.Value(Widen(x))); }
    float operator()(float x) const { return static_cast<float>(shape.Value(static_cast<double>(x))); }
};

template <typename Shape>
inline void MWideShapeByIndicesSingle(const Shape& shape, float* d, const float* x, int n)
{
    MWideShapeProcessor<Shape> processor{shape};
    MVectorize1to1<float, 16>(processor, d, x, n);
}

template <typename Shape>
inline void MWideShapeByIndicesWidening(const Shape& shape, float* d, const float* x, int n)
{
    MWideWideningProcessor<Shape> processor{shape};
    MVectorize1to1<float, 16>(processor, d, x, n);
}

template <typename Shape>
inline void MWideShapeByIndicesDouble(const Shape& shape, double* d, const double* x, int n)
{
    MWideShapeProcessor<Shape> processor{shape};
    MVectorize1to1<double, 16>(processor, d, x, n);
}

// Positions start + i * step in double, rounded to float, single-precision shape.
template <typename Shape>
inline void MWideShapeIncreasingSingle(const Shape& shape, float* d, double start, double step, int n)
{
    int i = 0;
    for (; n - i >= 16; i += 16)
    {
        const MVec8F r0 = shape.Value(MWideRamp(start, step, MWideIndex<MVec8F>{i}));
        const MVec8F r1 = shape.Value(MWideRamp(start, step, MWideIndex<MVec8F>{i + 8}));
        r0.Store(d + i);
        r1.Store(d + i + 8);
    }
    for (; n - i >= 8; i += 8)
        shape.Value(MWideRamp(start, step, MWideIndex<MVec8F>{i})).Store(d + i);
    if (n - i >= 4)
    {
        shape.Value(MWideRamp(start, step, MWideIndex<MVec4F>{i})).Store(d + i);
        i += 4;
    }
    for (; i < n; ++i)
        d[i] = shape.Value(MWideRamp(start, step, i));
}

// Positions start + i * step in double, double-precision shape, results rounded to float.
template <typename Shape>
inline void MWideShapeIncreasingWidening(const Shape& shape, float* d, double start, double step, int n)
{
    int i = 0;
    for (; n - i >= 8; i += 8)
        Narrow(shape.Value(MWideRampDouble(start, step, i)), shape.Value(MWideRampDouble(start, step, i + 4)))
            .Store(d + i);
    if (n - i >= 4)
    {
        Narrow(shape.Value(MWideRampDouble(start, step, i))).Store(d + i);
        i += 4;
    }
    for (; i < n; ++i)
        d[i] = static_cast<float>(shape.Value(MWideRampDouble(start, step, i, 0)));
}

template <typename Shape>
inline void MWideShapeIncreasingDouble(const Shape& shape, double* d, double start, double step, int n)
{
    int i = 0;
    for (; n - i >= 8; i += 8)
    {
        const MVec4D r0 = shape.Value(MWideRampDouble(start, step, i));
        const MVec4D r1 = shape.Value(MWideRampDouble(start, step, i + 4));
        r0.Store(d + i);
        r1.Store(d + i + 4);
    }
    for (; n - i >= 4; i += 4)
        shape.Value(MWideRampDouble(start, step, i)).Store(d + i);
    if (n - i >= 2)
    {
        shape.Value(MWideRampDouble2(start, step, i)).Store(d + i);
        i += 2;
    }
    for (; i < n; ++i)
        d[i] = shape.Value(MWideRampDouble(start, step, i, 0));
}

} // namespace DRIFT_WIDE_NAMESPACE
