#pragma once

// Loop drivers of the envelope and interpolation kernels. A shape is a small
// value with a generic Value(x) over one precision: Value(float) and
// Value(MFloat4) for a single-precision shape, Value(double) and
// Value(MDouble2) for a double-precision one. The drivers feed it positions
// given in an array or formed as start + i * step in double precision, and
// store its results, rounding double results to float for the float
// families that compute in double.
//
// Only the kernel builds include this header.

#include "kernels/MKernelLoops.h"
#include "kernels/MVectorize.h"

#include <type_traits>

namespace MSimd
{

// The processor that runs a single-precision shape through MVectorize1to1.
template <typename Shape>
struct MSingleShapeProcessor
{
    const Shape& shape;
    MFloat4 Process4(MFloat4 x) const { return shape.Value(x); }
    float Process1(float x) const { return shape.Value(x); }
};

// The processor that runs a double-precision shape on float positions and
// rounds its results to float.
template <typename Shape>
struct MWideningShapeProcessor
{
    const Shape& shape;
    MFloat4 Process4(MFloat4 x) const { return ToFloat4(shape.Value(LowToDouble2(x)), shape.Value(HighToDouble2(x))); }
    float Process1(float x) const { return static_cast<float>(shape.Value(static_cast<double>(x))); }
};

template <typename Shape>
void ShapeByIndicesSingle(const Shape& shape, float* d, const float* x, int n)
{
    MVectorize1to1(MSingleShapeProcessor<Shape>{shape}, d, x, n);
}

template <typename Shape>
void ShapeByIndicesWidening(const Shape& shape, float* d, const float* x, int n)
{
    MVectorize1to1(MWideningShapeProcessor<Shape>{shape}, d, x, n);
}

template <typename Shape>
void ShapeByIndicesDouble(const Shape& shape, double* d, const double* x, int n)
{
    Map(
        d, n, [&](auto v) { return shape.Value(v); }, x);
}

// Positions start + i * step in double, rounded to float, single-precision shape.
template <typename Shape>
void ShapeIncreasingSingle(const Shape& shape, float* d, double start, double step, int n)
{
    MapIndexed(d, n, [&](auto i) { return shape.Value(RampValue(start, step, i)); });
}

// Positions start + i * step in double, double-precision shape, results rounded to float.
template <typename Shape>
void ShapeIncreasingWidening(const Shape& shape, float* d, double start, double step, int n)
{
    MapIndexed(d, n,
               [&](auto i)
               {
                   if constexpr (std::is_same_v<decltype(i), int>)
                       return static_cast<float>(shape.Value(RampValueDouble(start, step, i)));
                   else
                       return ToFloat4(shape.Value(RampValueDouble(start, step, MLaneIndex<2>{i.first})),
                                       shape.Value(RampValueDouble(start, step, MLaneIndex<2>{i.first + 2})));
               });
}

template <typename Shape>
void ShapeIncreasingDouble(const Shape& shape, double* d, double start, double step, int n)
{
    MapIndexed(d, n, [&](auto i) { return shape.Value(RampValueDouble(start, step, i)); });
}

// The positions of a run written into the destination, for the families that
// evaluate them in place afterwards: start + i * step when |step| >= 1e-10,
// otherwise start in every element. n > 0.
void MShapePositions(float* d, double start, double step, int n);
void MShapePositions(double* d, double start, double step, int n);
} // namespace MSimd
