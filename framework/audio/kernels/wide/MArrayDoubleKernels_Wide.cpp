// The wide builds of the families of MArrayDoubleKernels.h, one source for
// both (MWideBuild.h). Plain loops four doubles a lane block, four blocks a
// turn, then single blocks, one 2-lane block and one single element, each
// path with the same steps. Every family gives the portable build's bits
// except two that fuse as their rules ask: the multiply-then-add map (one
// fused step) and the normalisation (y * y + x * x with x * x rounded and
// the rest fused). The ramp forms start + i * step directly, as the portable
// build does; the clamp gives the upper bound for a NaN, as it does too.
// Arrays that overlap shifted take the element path. The sine takes the
// portable build's steps in its loops, which the compiler runs four lanes
// wide here.

#include "kernels/MArrayDoubleKernels.h"
#include "kernels/wide/MWideBuild.h"
#include "kernels/wide/MWideLoops.h"

#include <math.h>

#include <cmath>
#include <cstdint>

DRIFT_WIDE_GROUP(MArrayDoubleKernels)

namespace DRIFT_WIDE_NAMESPACE
{
namespace
{
// d[i] = op(index, sources[i]...), the index an MWideIndex on lane blocks.
template <typename Op, typename... Sources>
inline void MapDouble(double* d, int count, const Op& op, const Sources*... sources)
{
    int i = 0;
    if (!(MWidePartlyOverlaps(d, sources, count) || ...))
    {
        for (; count - i >= 16; i += 16)
        {
            const MVec4D r0 = op(MWideIndex<MVec4D>{i}, MVec4D::Load(sources + i)...);
            const MVec4D r1 = op(MWideIndex<MVec4D>{i + 4}, MVec4D::Load(sources + i + 4)...);
            const MVec4D r2 = op(MWideIndex<MVec4D>{i + 8}, MVec4D::Load(sources + i + 8)...);
            const MVec4D r3 = op(MWideIndex<MVec4D>{i + 12}, MVec4D::Load(sources + i + 12)...);
            r0.Store(d + i);
            r1.Store(d + i + 4);
            r2.Store(d + i + 8);
            r3.Store(d + i + 12);
        }
        for (; count - i >= 4; i += 4)
            op(MWideIndex<MVec4D>{i}, MVec4D::Load(sources + i)...).Store(d + i);
        if (count - i >= 2)
        {
            op(MWideIndex<MVec2D>{i}, MVec2D::Load(sources + i)...).Store(d + i);
            i += 2;
        }
    }
    for (; i < count; ++i)
        d[i] = op(i, sources[i]...);
}

template <typename Op, typename... Sources>
inline void MapDoubleValues(double* d, int count, const Op& op, const Sources*... sources)
{
    MapDouble(
        d, count, [&](auto, auto... values) { return op(values...); }, sources...);
}

// The lanes i, i + 1, ... of a block as doubles.
inline MVec4D IndexLanes(MWideIndex<MVec4D> index)
{
    return _mm256_add_pd(_mm256_set1_pd(static_cast<double>(index.first)), _mm256_setr_pd(0.0, 1.0, 2.0, 3.0));
}
inline MVec2D IndexLanes(MWideIndex<MVec2D> index)
{
    return _mm_add_pd(_mm_set1_pd(static_cast<double>(index.first)), _mm_setr_pd(0.0, 1.0));
}
inline double IndexLanes(int index)
{
    return static_cast<double>(index);
}

// Whole 2-D vectors (two doubles each): op on a 256-bit block of two
// vectors, then on a 128-bit one; arrays overlapping shifted go vector by
// vector through the 128-bit form (each read whole before it is written).
template <typename Op>
inline void MapVectors(double* d, const double* s, int count, const Op& op)
{
    int k = 0;
    if (!MWidePartlyOverlaps(d, s, 2 * count))
    {
        for (; count - k >= 4; k += 4)
        {
            const __m256d r0 = op(_mm256_loadu_pd(s + 2 * k));
            const __m256d r1 = op(_mm256_loadu_pd(s + 2 * k + 4));
            _mm256_storeu_pd(d + 2 * k, r0);
            _mm256_storeu_pd(d + 2 * k + 4, r1);
        }
        for (; count - k >= 2; k += 2)
            _mm256_storeu_pd(d + 2 * k, op(_mm256_loadu_pd(s + 2 * k)));
    }
    for (; k < count; ++k)
        _mm_storeu_pd(d + 2 * k, op(_mm_loadu_pd(s + 2 * k)));
}

// (x, y) scaled by 1 / sqrt(max(y * y + x * x, 1e-10)), x * x rounded.
inline __m256d NormalizeVectors(__m256d xy)
{
    const __m256d yx = _mm256_permute_pd(xy, 0x5);
    const __m256d q = _mm256_movedup_pd(_mm256_fmadd_pd(yx, yx, _mm256_mul_pd(xy, xy)));
    const __m256d floor = _mm256_max_pd(q, _mm256_set1_pd(1e-10));
    return _mm256_mul_pd(xy, _mm256_div_pd(_mm256_set1_pd(1.0), _mm256_sqrt_pd(floor)));
}
inline __m128d NormalizeVectors(__m128d xy)
{
    const __m128d yx = _mm_permute_pd(xy, 0x1);
    const __m128d q = _mm_movedup_pd(_mm_fmadd_pd(yx, yx, _mm_mul_pd(xy, xy)));
    const __m128d floor = _mm_max_pd(q, _mm_set1_pd(1e-10));
    return _mm_mul_pd(xy, _mm_div_pd(_mm_set1_pd(1.0), _mm_sqrt_pd(floor)));
}

// (x, y) becomes (-y, x), the sign by its bit.
inline __m256d TurnVectors(__m256d xy)
{
    return _mm256_xor_pd(_mm256_permute_pd(xy, 0x5), _mm256_setr_pd(-0.0, 0.0, -0.0, 0.0));
}
inline __m128d TurnVectors(__m128d xy)
{
    return _mm_xor_pd(_mm_permute_pd(xy, 0x1), _mm_setr_pd(-0.0, 0.0));
}
} // namespace

// The block sine's steps as the portable build takes them (MBlockMath.cpp),
// one element at a time in loops that the compiler runs four lanes wide:
// the same operations in the same order, nothing fused, so the same bits.
namespace MWideSineDetail
{
constexpr int Pass = 64;
constexpr double RoundShift = 6755399441055744.0;

// |x| < 1.5e6 (the high word of 1.5e6; its low word is zero).
inline bool SineInside(double x)
{
    const auto high = static_cast<std::int32_t>((__builtin_bit_cast(std::uint64_t, x) >> 32) & 0x7FFFFFFFu);
    return high < 0x4136E360;
}

inline double SineKernel(double x, double y)
{
    constexpr double S1 = -1.66666666666666324348e-01;
    constexpr double S2 = 8.33333333332248946124e-03;
    constexpr double S3 = -1.98412698298579493134e-04;
    constexpr double S4 = 2.75573137070700676789e-06;
    constexpr double S5 = -2.50507602534068634195e-08;
    constexpr double S6 = 1.58969099521155010221e-10;
    const double z = x * x;
    const double v = z * x;
    const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

inline double CosineKernel(double x, double y)
{
    constexpr double C1 = 4.16666666666666019037e-02;
    constexpr double C2 = -1.38888888888741095749e-03;
    constexpr double C3 = 2.48015872894767294178e-05;
    constexpr double C4 = -2.75573143513906633035e-07;
    constexpr double C5 = 2.08757232129817482790e-09;
    constexpr double C6 = -1.13596475577881948265e-11;
    const double z = x * x;
    const double w = z * z;
    const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    const double hz = 0.5 * z;
    const double u = 1.0 - hz;
    return u + (((1.0 - u) - hz) + (z * r - x * y));
}

inline double SignOfQuadrant(double v, std::uint64_t quadrant)
{
    return __builtin_bit_cast(double, __builtin_bit_cast(std::uint64_t, v) ^ ((quadrant & 2u) << 62));
}

inline void Sine(double* out, const double* in, int count)
{
    constexpr double InversePiHalf = 6.36619772367581382433e-01;
    constexpr double P1 = 1.57079632673412561417e+00;
    constexpr double P2 = 6.07710050630396597660e-11;
    constexpr double P2Tail = 2.02226624879595063154e-21;
    constexpr double P3 = 2.02226624871116645580e-21;
    constexpr double P3Tail = 8.47842766036889956997e-32;
    for (int first = 0; first < count; first += Pass)
    {
        const int n = count - first < Pass ? count - first : Pass;
        double kept[Pass];
        for (int i = 0; i < n; ++i)
            kept[i] = in[first + i];
        double head[Pass];
        double tail[Pass];
        std::uint64_t quadrant[Pass];
        int outside = 0;
        std::uint64_t anyOdd = 0;
        std::uint64_t allOdd = 1;
        for (int i = 0; i < n; ++i)
        {
            const double x = kept[i];
            outside |= static_cast<int>(!SineInside(x));
            const double shifted = x * InversePiHalf + RoundShift;
            const double m = shifted - RoundShift;
            const std::uint64_t q = __builtin_bit_cast(std::uint64_t, shifted) & 3u;
            double r = x - m * P1;
            double t = r;
            double w = m * P2;
            r = t - w;
            w = m * P2Tail - ((t - r) - w);
            t = r;
            w = m * P3;
            r = t - w;
            w = m * P3Tail - ((t - r) - w);
            const double h = r - w;
            head[i] = h;
            tail[i] = (r - h) - w;
            quadrant[i] = q;
            anyOdd |= q & 1u;
            allOdd &= q;
        }
        double* const to = out + first;
        if (anyOdd == 0)
            for (int i = 0; i < n; ++i)
                to[i] = SignOfQuadrant(SineKernel(head[i], tail[i]), quadrant[i]);
        else if ((allOdd & 1u) != 0)
            for (int i = 0; i < n; ++i)
                to[i] = SignOfQuadrant(CosineKernel(head[i], tail[i]), quadrant[i]);
        else
            for (int i = 0; i < n; ++i)
            {
                const double sine = SineKernel(head[i], tail[i]);
                const double cosine = CosineKernel(head[i], tail[i]);
                const std::uint64_t mask = 0u - (quadrant[i] & 1u);
                const std::uint64_t picked = (__builtin_bit_cast(std::uint64_t, cosine) & mask) |
                                             (__builtin_bit_cast(std::uint64_t, sine) & ~mask);
                to[i] = SignOfQuadrant(__builtin_bit_cast(double, picked), quadrant[i]);
            }
        if (outside != 0)
            for (int i = 0; i < n; ++i)
                if (!SineInside(kept[i]))
                    to[i] = ::sin(kept[i]);
    }
}
} // namespace MWideSineDetail
} // namespace DRIFT_WIDE_NAMESPACE

using namespace DRIFT_WIDE_NAMESPACE;

void DRIFT_WIDE_NAME(MArray_NegI_Double)(double* v, int n)
{
    MapDoubleValues(
        v, n, [](auto x) { return -x; }, static_cast<const double*>(v));
}

void DRIFT_WIDE_NAME(MArray_CopyIncreasing_Double)(double* d, int n, double start, double step)
{
    MapDouble(d, n,
              [=](auto index)
              {
                  using V = decltype(IndexLanes(index));
                  return V(start) + IndexLanes(index) * V(step);
              });
}

void DRIFT_WIDE_NAME(MArray_Limit_Double)(double* d, const double* s, int n, double low, double high)
{
    // The processor's minimum and maximum in the portable build's order:
    // a NaN source meets the upper bound first and takes it.
    MapDoubleValues(
        d, n,
        [=](auto x)
        {
            using V = decltype(x);
            return Max(Min(x, V(high)), V(low));
        },
        s);
}

void DRIFT_WIDE_NAME(MArray_AddThenMultiply_Double)(double* d, const double* s, int n, double add, double factor)
{
    MapDoubleValues(
        d, n,
        [=](auto x)
        {
            using V = decltype(x);
            return (x + V(add)) * V(factor);
        },
        s);
}

void DRIFT_WIDE_NAME(MArray_MultiplyThenAdd_Double)(double* d, const double* s, int n, double factor, double add)
{
    MapDoubleValues(
        d, n,
        [=](auto x)
        {
            using V = decltype(x);
            return MulAdd(x, V(factor), V(add));
        },
        s);
}

void DRIFT_WIDE_NAME(MArray_Normalize_Double)(double* d, const double* s, int n)
{
    MapVectors(d, s, n, [](auto xy) { return NormalizeVectors(xy); });
}

void DRIFT_WIDE_NAME(MArray_Perpendicular_Double)(double* d, const double* s, int n)
{
    MapVectors(d, s, n, [](auto xy) { return TurnVectors(xy); });
}

void DRIFT_WIDE_NAME(MArray_Sqr3_Double)(double* d, const double* s, int n)
{
    MapDoubleValues(
        d, n, [](auto x) { return (x * x) * x; }, s);
}

void DRIFT_WIDE_NAME(MArray_Sqr4_Double)(double* d, const double* s, int n)
{
    MapDoubleValues(
        d, n, [](auto x) { return (x * x) * (x * x); }, s);
}

void DRIFT_WIDE_NAME(MArray_Sin_Double)(double* d, const double* s, int n)
{
    DRIFT_WIDE_NAMESPACE::MWideSineDetail::Sine(d, s, n);
}
