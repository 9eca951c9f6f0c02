#pragma once

// The plain element loops of the wide builds (only wide sources include
// this): the array, stereo and modulation families state their per-element
// formula once, as a generic lambda, and these loops apply it 8 lanes wide,
// four registers per turn, then in single 8-lane blocks, one 4-lane block
// and at last element by element. The lambda sees MVec8F, MVec4F or float
// values; every path evaluates the same formula with the same fused steps,
// so an element's result does not depend on the path that computes it.
//
// Arrays need no alignment. A destination may be the very array of a
// source (every block loads all its inputs before it stores); where a
// destination overlaps a source or the other destination shifted against
// it, the whole call takes the element path, which keeps the results of
// element-by-element evaluation. A count of 0 or less reads and writes
// nothing. Nothing allocates.

#include "kernels/wide/MWideVector.h"

#include <cstdint>

namespace DRIFT_WIDE_NAMESPACE
{

// The elements first .. first + lanes - 1 of a block, for formulas that
// depend on the index (ramps); the element path passes a plain int.
template <typename V>
struct MWideIndex
{
    int first;
};

// Whether two arrays of count elements overlap without being the same.
template <typename A, typename B>
inline bool MWidePartlyOverlaps(const A* a, const B* b, int count)
{
    const auto x = reinterpret_cast<std::uintptr_t>(a);
    const auto y = reinterpret_cast<std::uintptr_t>(b);
    if (x == y || count <= 0)
        return false;
    const std::uintptr_t bytesA = sizeof(A) * static_cast<std::uintptr_t>(count);
    const std::uintptr_t bytesB = sizeof(B) * static_cast<std::uintptr_t>(count);
    return x < y + bytesB && y < x + bytesA;
}

template <typename... Sources>
inline bool MWideAnyPartlyOverlaps([[maybe_unused]] const float* d, [[maybe_unused]] int count,
                                   const Sources*... sources)
{
    return (MWidePartlyOverlaps(d, sources, count) || ...);
}

// d[i] = op(index, sources[i]...).
template <typename Op, typename... Sources>
inline void MWideMapIndexed(float* d, int count, const Op& op, const Sources*... sources)
{
    int i = 0;
    if (!MWideAnyPartlyOverlaps(d, count, sources...))
    {
        // Elements i .. i + 31, four registers.
        const auto four = [&](int at)
        {
            const MVec8F r0 = op(MWideIndex<MVec8F>{at}, MVec8F::Load(sources + at)...);
            const MVec8F r1 = op(MWideIndex<MVec8F>{at + 8}, MVec8F::Load(sources + at + 8)...);
            const MVec8F r2 = op(MWideIndex<MVec8F>{at + 16}, MVec8F::Load(sources + at + 16)...);
            const MVec8F r3 = op(MWideIndex<MVec8F>{at + 24}, MVec8F::Load(sources + at + 24)...);
            r0.Store(d + at);
            r1.Store(d + at + 8);
            r2.Store(d + at + 16);
            r3.Store(d + at + 24);
        };
        // The usual short host block, without the loop's set-up and the
        // tests of the shorter steps.
        if (count == 32)
        {
            four(0);
            return;
        }
        for (; count - i >= 32; i += 32)
            four(i);
        // A block of a multiple of 32 elements ends here.
        if (i == count)
            return;
        for (; count - i >= 8; i += 8)
            op(MWideIndex<MVec8F>{i}, MVec8F::Load(sources + i)...).Store(d + i);
        if (count - i >= 4)
        {
            op(MWideIndex<MVec4F>{i}, MVec4F::Load(sources + i)...).Store(d + i);
            i += 4;
        }
    }
    for (; i < count; ++i)
        d[i] = op(i, sources[i]...);
}

// d[i] = op(sources[i]...).
template <typename Op, typename... Sources>
inline void MWideMap(float* d, int count, const Op& op, const Sources*... sources)
{
    MWideMapIndexed(
        d, count, [&](auto, auto... values) { return op(values...); }, sources...);
}

// Two destinations from the same sources. Accumulate false: t =
// op(sources[i]...) is stored into both d1[i] and d2[i]. Accumulate true:
// d1[i] = op(d1[i], sources[i]...) and d2[i] = op(d2[i], sources[i]...).
// Everything of element i is read before either destination is written;
// d1 and d2 are different arrays, either may be a source.
template <bool Accumulate, typename Op, typename... Sources>
inline void MWideMapTwo(float* d1, float* d2, int count, const Op& op, const Sources*... sources)
{
    int i = 0;
    auto step = [&](auto lanes, int at)
    {
        using V = decltype(lanes);
        if constexpr (Accumulate)
        {
            const V first = op(V::Load(d1 + at), V::Load(sources + at)...);
            const V second = op(V::Load(d2 + at), V::Load(sources + at)...);
            first.Store(d1 + at);
            second.Store(d2 + at);
        }
        else
        {
            const V both = op(V::Load(sources + at)...);
            both.Store(d1 + at);
            both.Store(d2 + at);
        }
    };
    if (!MWideAnyPartlyOverlaps(d1, count, sources...) && !MWideAnyPartlyOverlaps(d2, count, sources...) &&
        !MWidePartlyOverlaps(d1, d2, count))
    {
        for (; count - i >= 16; i += 16)
        {
            step(MVec8F(0.0f), i);
            step(MVec8F(0.0f), i + 8);
        }
        for (; count - i >= 8; i += 8)
            step(MVec8F(0.0f), i);
        if (count - i >= 4)
        {
            step(MVec4F(0.0f), i);
            i += 4;
        }
    }
    for (; i < count; ++i)
    {
        if constexpr (Accumulate)
        {
            const float first = op(d1[i], sources[i]...);
            const float second = op(d2[i], sources[i]...);
            d1[i] = first;
            d2[i] = second;
        }
        else
        {
            const float both = op(sources[i]...);
            d1[i] = both;
            d2[i] = both;
        }
    }
}

// The double-precision ramp start + i * step of the elements of a block,
// each rounded to float, with the product and the sum rounded apart (as the
// portable build forms it); an element alone gets the same value.
inline MVec8F MWideRamp(double start, double step, MWideIndex<MVec8F> index)
{
    const __m256d first = _mm256_set1_pd(static_cast<double>(index.first));
    const __m256d low = _mm256_add_pd(first, _mm256_setr_pd(0.0, 1.0, 2.0, 3.0));
    const __m256d high = _mm256_add_pd(first, _mm256_setr_pd(4.0, 5.0, 6.0, 7.0));
    const __m256d origin = _mm256_set1_pd(start);
    const __m256d slope = _mm256_set1_pd(step);
    const __m128 lowValues = _mm256_cvtpd_ps(_mm256_add_pd(origin, _mm256_mul_pd(low, slope)));
    const __m128 highValues = _mm256_cvtpd_ps(_mm256_add_pd(origin, _mm256_mul_pd(high, slope)));
    return _mm256_set_m128(highValues, lowValues);
}
inline MVec4F MWideRamp(double start, double step, MWideIndex<MVec4F> index)
{
    const __m256d lanes =
        _mm256_add_pd(_mm256_set1_pd(static_cast<double>(index.first)), _mm256_setr_pd(0.0, 1.0, 2.0, 3.0));
    return _mm256_cvtpd_ps(_mm256_add_pd(_mm256_set1_pd(start), _mm256_mul_pd(lanes, _mm256_set1_pd(step))));
}
inline float MWideRamp(double start, double step, int index)
{
    return static_cast<float>(start + static_cast<double>(index) * step);
}

// The single-precision ramp start + i * step, product and sum rounded apart.
inline MVec8F MWideFloatRamp(float start, float step, MWideIndex<MVec8F> index)
{
    const MVec8F lanes = MVec8F(static_cast<float>(index.first)) + MVec8F(_mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7));
    return MVec8F(start) + lanes * MVec8F(step);
}
inline MVec4F MWideFloatRamp(float start, float step, MWideIndex<MVec4F> index)
{
    const MVec4F lanes = MVec4F(static_cast<float>(index.first)) + MVec4F(_mm_setr_ps(0, 1, 2, 3));
    return MVec4F(start) + lanes * MVec4F(step);
}
inline float MWideFloatRamp(float start, float step, int index)
{
    return start + static_cast<float>(index) * step;
}

} // namespace DRIFT_WIDE_NAMESPACE
