// The portable build of the double-precision array kernels.

#include "kernels/MArrayDoubleKernels.h"
#include "kernels/MKernelLoops.h"

using namespace MSimd;

void MArray_NegI_Double_Default(double* v, int n)
{
    Map(
        v, n, [](auto x) { return FlipSign(x); }, v);
}

void MArray_CopyIncreasing_Double_Default(double* d, int n, double start, double step)
{
    MapIndexed(d, n, [=](auto i) { return RampValueDouble(start, step, i); });
}

void MArray_Limit_Double_Default(double* d, const double* s, int n, double low, double high)
{
    Map(
        d, n, [=](auto x) { return Max(Min(x, high), low); }, s);
}

void MArray_AddThenMultiply_Double_Default(double* d, const double* s, int n, double add, double factor)
{
    Map(
        d, n, [=](auto x) { return (x + add) * factor; }, s);
}

void MArray_MultiplyThenAdd_Double_Default(double* d, const double* s, int n, double factor, double add)
{
    Map(
        d, n, [=](auto x) { return x * factor + add; }, s);
}

void MArray_Normalize_Double_Default(double* d, const double* s, int n)
{
    // One 2-D vector per vector step: q = y * y + x * x, raised to 1e-10
    // (Max yields the floor for a NaN q), f = 1 / sqrt(q) exactly.
    auto scale = [](double x, double y)
    {
        const double q = Max(y * y + x * x, 1e-10);
        return 1.0 / std::sqrt(q);
    };
    if (!PartlyOverlaps(d, s, 2 * n))
    {
        for (int k = 0; k < n; ++k)
        {
            const __m128d xy = _mm_loadu_pd(s + 2 * k);
            const __m128d squares = _mm_mul_pd(xy, xy);
            const __m128d q = _mm_max_pd(_mm_add_sd(_mm_unpackhi_pd(squares, squares), squares), _mm_set_sd(1e-10));
            const __m128d f = _mm_div_sd(_mm_set_sd(1.0), _mm_sqrt_sd(q, q));
            _mm_storeu_pd(d + 2 * k, _mm_mul_pd(xy, _mm_unpacklo_pd(f, f)));
        }
        return;
    }
    for (int k = 0; k < n; ++k)
    {
        const double x = s[2 * k], y = s[2 * k + 1];
        const double f = scale(x, y);
        d[2 * k] = x * f;
        d[2 * k + 1] = f * y;
    }
}

void MArray_Perpendicular_Double_Default(double* d, const double* s, int n)
{
    // (x, y) -> (y, x) -> (-y, x); each vector is read whole before it is written.
    const __m128d flipFirst = _mm_set_sd(-0.0);
    for (int k = 0; k < n; ++k)
    {
        const __m128d xy = _mm_loadu_pd(s + 2 * k);
        _mm_storeu_pd(d + 2 * k, _mm_xor_pd(_mm_shuffle_pd(xy, xy, 1), flipFirst));
    }
}

void MArray_Sqr3_Double_Default(double* d, const double* s, int n)
{
    Map(
        d, n, [](auto x) { return (x * x) * x; }, s);
}

void MArray_Sqr4_Double_Default(double* d, const double* s, int n)
{
    Map(
        d, n, [](auto x) { return (x * x) * (x * x); }, s);
}
