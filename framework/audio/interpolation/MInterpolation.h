#pragma once

// Small curve shapes and in-place resampling of sample histories.
//
// The shapes hold the coefficients that the envelope computer, the
// interpolation kernels, the oscillator model and the editors' previews
// evaluate; they are plain values that any thread may initialise and copy.
// ResizeBuffer and ResizeArray stretch or squeeze a stored history by linear
// interpolation, in place; they run wherever their owner runs a length
// change (delay lines, level windows) and allocate only when a list grows.

#include "containers/MList.h"
#include "interpolation/MVector2D.h"

namespace MInterpolation
{
// y = c3 x^3 + c2 x^2 + c1 x + c0.
struct Cubic
{
    double c3 = 0.0;
    double c2 = 0.0;
    double c1 = 0.0;
    double c0 = 0.0;

    // The cubic through p0 with slope s0 and p1 with slope s1. The points
    // must differ in x (nothing guards p0.x == p1.x).
    void InitializeByDerivatives(const MVector2DT<double>& p0, double s0, const MVector2DT<double>& p1, double s1);
};

// A quadratic Bezier curve as y over x. With explicit set, y = a x^2 + b x +
// c. Otherwise a, b, c are the coefficients in the curve parameter t (y = a
// t^2 + b t + c) and t = tOffset + sqrt(max(0, rootBase + xCurvature x)) *
// inverseXCurvature.
struct BezierQuadratic
{
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    int explicitForm = 0;
    double tOffset = 0.0;
    double rootBase = 0.0;
    double xCurvature = 0.0;
    double inverseXCurvature = 0.0;

    // Start point, control point, end point.
    void Initialize(const MVector2DT<double>& p0, const MVector2DT<double>& p1, const MVector2DT<double>& p2);
};

// y = c4 u^4 + c3 u^3 + c2 u^2 + c1 u + c0 with u = x + offset.
struct FourthOrder
{
    double offset = 0.0;
    double c4 = 0.0;
    double c3 = 0.0;
    double c2 = 0.0;
    double c1 = 0.0;
    double c0 = 0.0;

    // Maps the shape stored for the unit square onto the rectangle from p0
    // to p1 (its width at least 1e-5). Calling it twice scales twice.
    void MoveToRect(MVector2DT<double> p0, MVector2DT<double> p1);
};

// Stretches (oldLength < newLength) or squeezes the first oldLength values of
// buffer to newLength values in place by linear interpolation: the first and
// last values stay first and last. Nothing happens for newLength < 2, equal
// lengths or oldLength 0; a single value fills the new length. The buffer
// must hold max(oldLength, newLength) values.
template <class T>
void ResizeBuffer(T* buffer, int oldLength, int newLength);

// Leaves length values of source resampled to 1024 values in target (as
// ResizeBuffer does): the same array is resized in place; a source of at
// least 1024 values is squeezed in place (so it is changed) and its first
// 1024 values copied, a shorter one is copied and stretched in target.
// target holds 1024 values; other overlap is not supported.
template <class T>
void ResizeBufferOutPlace(T* source, int length, T* target);

// Stretches the first n values of buffer in place to a period of 8192
// values (the buffer holds 8192): n = 0 or 8192 leaves it alone, n = 1
// fills it with value 0.
template <class T>
void ResizeBuffer(T* buffer, int n)
{
    ResizeBuffer<T>(buffer, n, 8192);
}

// Resamples a periodic source of n values into 8192 values of dst, reading
// it at steps of step values (Catmull-Rom between the neighbours, indexes
// taken modulo n). dst must not overlap src.
template <class T>
void ResizeBufferPeriodic(const T* src, int n, T* dst, double step);

// Resizes a list of values to newLength, resampling its content with
// ResizeBuffer (a growing list gets zeros in its new tail first).
template <int N>
void ResizeArray(MStaticList<float, N>& list, int newLength)
{
    const int oldLength = list.GetCount();
    if (newLength > oldLength)
    {
        list.SetCountZeroIfChanged(newLength);
        ResizeBuffer<float>(list.GetData(), oldLength, newLength);
    }
    else if (newLength < oldLength)
    {
        ResizeBuffer<float>(list.GetData(), oldLength, newLength < 0 ? 0 : newLength);
        list.SetCountZeroIfChanged(newLength);
    }
}
// The one-sided windowed-sinc kernel of the 37-tap interpolator: entry i is
// the kernel at a distance of i / 128 samples (19 rows of 128). A low-pass
// sinc at 0.8315 of the Nyquist frequency under a Kaiser window; built once
// on first use, read-only afterwards (any thread).
constexpr int SincTableSize = 2432;
double const* SincCoefficients();
// The kernel at distance d >= 0: linear between neighbouring entries, the
// last entry's partner counting as 0; 0 from 19 samples on.
double Sinc(double d);
} // namespace MInterpolation
