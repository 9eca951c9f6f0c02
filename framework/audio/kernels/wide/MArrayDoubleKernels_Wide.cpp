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

// The block sine's steps as the portable build takes them, in loops the
// compiler runs four lanes wide.
namespace MWideSineDetail
{
constexpr int Pass = 64;
constexpr double RoundShift = 6755399441055744.0;
#include "kernels/MBlockSineEvaluation.inc"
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
    DRIFT_WIDE_NAMESPACE::MWideSineDetail::SineOfArray(d, s, n);
}
