// The wide builds of the families of MArrayKernels.h, one source for both
// (MWideBuild.h). Plain element loops 8 lanes wide (MWideLoops.h); a product
// that meets a sum is one fused step, in the lanes and in single elements
// alike, so these builds may differ from the portable one in the last bits
// (more where terms cancel). Everything else (limits, ramps, differences,
// decimation, remainders, the moving average) gives the portable bits.

#include "kernels/MArrayKernels.h"
#include "kernels/wide/MWideBuild.h"
#include "kernels/wide/MWideLoops.h"

#include "MIpp.h"

#include <math.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

DRIFT_WIDE_GROUP(MArrayKernels)

namespace DRIFT_WIDE_NAMESPACE
{
// The block logarithm and exponential: the portable build's evaluations,
// compiled here four doubles to a vector (the same operations, so the
// same bits).
namespace MBlockMathDetail
{
#include "kernels/MBlockMathEvaluations.inc"
} // namespace MBlockMathDetail

// Helpers of this source only (a name of their own, for unity batches).
// Inline, so that the compiler may inline them into the loops in every
// build: where position-independent code lets another module interpose a
// function of external linkage (the sanitizer trees' builds), it never
// inlines one, and a call per block (with its register spills) made some
// families slower than the portable build.
namespace MWideArrayDetail
{
// The lanes (before[7], x[0], ..., x[6]): x moved up one lane, the last
// lane of the block before entering lane 0.
inline MVec8F ShiftInFrom(MVec8F x, MVec8F before)
{
    const __m256i up = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
    return _mm256_blend_ps(_mm256_permutevar8x32_ps(x.v, up), _mm256_permutevar8x32_ps(before.v, up), 1);
}

inline float LastLane(MVec8F x)
{
    return _mm256_cvtss_f32(_mm256_permutevar8x32_ps(x.v, _mm256_set1_epi32(7)));
}

// Lanes 0, 2, 4, ... (even) or 1, 3, 5, ... (odd) of the 16 floats at p.
inline MVec8F EvenLanes(const float* p)
{
    const __m256 low = _mm256_loadu_ps(p);
    const __m256 high = _mm256_loadu_ps(p + 8);
    const __m256 words = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(words), _MM_SHUFFLE(3, 1, 2, 0)));
}
inline MVec8F OddLanes(const float* p)
{
    const __m256 low = _mm256_loadu_ps(p);
    const __m256 high = _mm256_loadu_ps(p + 8);
    const __m256 words = _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
    return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(words), _MM_SHUFFLE(3, 1, 2, 0)));
}

// Lanes 0, 4, 8, ..., 28 of the 32 floats at p.
inline MVec8F EveryFourthLane(const float* p)
{
    const __m256 a = _mm256_loadu_ps(p);
    const __m256 b = _mm256_loadu_ps(p + 8);
    const __m256 c = _mm256_loadu_ps(p + 16);
    const __m256 e = _mm256_loadu_ps(p + 24);
    // Per 128-bit half: a0 a0 b0 b0 and c0 c0 e0 e0, then a0 b0 c0 e0.
    const __m256 ab = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 0, 0));
    const __m256 ce = _mm256_shuffle_ps(c, e, _MM_SHUFFLE(0, 0, 0, 0));
    const __m256 mixed = _mm256_shuffle_ps(ab, ce, _MM_SHUFFLE(2, 0, 2, 0));
    return _mm256_permutevar8x32_ps(mixed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// Lanes 0, f, 2f, ..., 7f of p, element by element (no gather).
inline MVec8F StridedLanes(const float* p, std::ptrdiff_t f)
{
    return _mm256_setr_ps(p[0], p[f], p[2 * f], p[3 * f], p[4 * f], p[5 * f], p[6 * f], p[7 * f]);
}

// Decimation d[i] = s[i * factor] (Add: d[i] += ...) for factors of 2 and
// more. The shuffled paths run while their whole loads stay inside the
// (count - 1) * factor + 1 source elements.
template <bool Add>
void Decimate(float* d, const float* s, int count, int factor)
{
    const std::ptrdiff_t f = factor;
    int i = 0;
    auto put = [&](MVec8F x)
    {
        if constexpr (Add)
            x = MVec8F::Load(d + i) + x;
        x.Store(d + i);
    };
    if (factor == 2)
        for (; count - i > 8; i += 8)
            put(EvenLanes(s + 2 * static_cast<std::ptrdiff_t>(i)));
    else if (factor == 4)
        for (; count - i > 8; i += 8)
            put(EveryFourthLane(s + 4 * static_cast<std::ptrdiff_t>(i)));
    else
        for (; count - i >= 8; i += 8)
            put(StridedLanes(s + f * i, f));
    for (; i < count; ++i)
    {
        const float x = s[f * i];
        d[i] = Add ? d[i] + x : x;
    }
}

// One sum of squares over the channels per element (lanes or a single
// element at position at), channel 0 first and every further square fused
// into the sum.
template <typename V>
V SquareSum(float* const* channels, int channelCount, int at)
{
    auto load = [&](int c)
    {
        if constexpr (std::is_same_v<V, float>)
            return channels[c][at];
        else
            return V::Load(channels[c] + at);
    };
    const V x = load(0);
    V sum = x * x;
    for (int c = 1; c < channelCount; ++c)
    {
        const V y = load(c);
        sum = MulAdd(y, y, sum);
    }
    return sum;
}

// d[i] = the sum of squares, times factor when scale. Each element reads
// every channel before d[i] is written, so d may be channel 0. Four
// registers a turn, each its own chain of fused steps over the channels.
inline void SumOfSquares(float* d, float* const* channels, int channelCount, int count, bool scale, float factor)
{
    int i = 0;
    for (; count - i >= 32; i += 32)
    {
        MVec8F sums[4];
        for (int r = 0; r < 4; ++r)
        {
            const MVec8F x = MVec8F::Load(channels[0] + i + 8 * r);
            sums[r] = x * x;
        }
        for (int c = 1; c < channelCount; ++c)
            for (int r = 0; r < 4; ++r)
            {
                const MVec8F y = MVec8F::Load(channels[c] + i + 8 * r);
                sums[r] = MulAdd(y, y, sums[r]);
            }
        for (int r = 0; r < 4; ++r)
            (scale ? sums[r] * MVec8F(factor) : sums[r]).Store(d + i + 8 * r);
    }
    for (; count - i >= 8; i += 8)
    {
        const MVec8F sum = SquareSum<MVec8F>(channels, channelCount, i);
        (scale ? sum * MVec8F(factor) : sum).Store(d + i);
    }
    if (count - i >= 4)
    {
        const MVec4F sum = SquareSum<MVec4F>(channels, channelCount, i);
        (scale ? sum * MVec4F(factor) : sum).Store(d + i);
        i += 4;
    }
    for (; i < count; ++i)
    {
        const float sum = SquareSum<float>(channels, channelCount, i);
        d[i] = scale ? sum * factor : sum;
    }
}

// One turn of four vectors: s[0..31] limited to [bottom, top] (a sample
// that is not finite to 0) into d, every load before the stores so that d
// may be s. The limited vectors stay for a caller that measures them.
struct LimitedTurn
{
    MVec8F r0, r1, r2, r3;
};

[[gnu::always_inline]] inline LimitedTurn LimitFiniteTurn(float* d, const float* s, MVec8F top, MVec8F bottom)
{
    auto limit = [&](MVec8F x)
    {
        return Max(Min(x, top), bottom) & IsFinite(x);
    };
    const LimitedTurn r{limit(MVec8F::Load(s)), limit(MVec8F::Load(s + 8)), limit(MVec8F::Load(s + 16)),
                        limit(MVec8F::Load(s + 24))};
    r.r0.Store(d);
    r.r1.Store(d + 8);
    r.r2.Store(d + 16);
    r.r3.Store(d + 24);
    return r;
}

// The finite limit of n elements (every module's output passes through
// it, a block of a few dozen samples at a time): a loop of its own keeps
// the set-up around the lanes short. The finite mask is all ones or all
// zeros per lane, so it clears a non-finite lane's limited value by
// itself; the last elements (fewer than 8) take masked lanes, which give
// each element the value of the element path.
inline void LimitFinite(float* d, const float* s, int n, float low, float high)
{
    if (MWidePartlyOverlaps(d, s, n))
    {
        for (int i = 0; i < n; ++i)
        {
            const float x = s[i];
            d[i] = __builtin_isfinite(x) ? Max(Min(x, high), low) : 0.0f;
        }
        return;
    }
    const MVec8F top(high), bottom(low);
    auto limit = [&](MVec8F x)
    {
        return Max(Min(x, top), bottom) & IsFinite(x);
    };
    // A count of elements left and the next of each array: the loops need
    // no index arithmetic between them.
    int left = n;
    for (; left >= 32; left -= 32, s += 32, d += 32)
        LimitFiniteTurn(d, s, top, bottom);
    for (; left >= 8; left -= 8, s += 8, d += 8)
        limit(MVec8F::Load(s)).Store(d);
    if (left > 0)
    {
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(left), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        _mm256_maskstore_ps(d, lanes, limit(MVec8F(_mm256_maskload_ps(s, lanes))).v);
    }
}

// LimitFinitePeakInPlace's turn of four vectors: 32 elements.
[[gnu::always_inline]] inline void LimitFinitePeak32InPlace(float* d, float low, float high, __m256& p0, __m256& p1)
{
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    const LimitedTurn r = LimitFiniteTurn(d, d, MVec8F(high), MVec8F(low));
    p0 = _mm256_max_ps(_mm256_and_ps(r.r0.v, magnitude), p0);
    p1 = _mm256_max_ps(_mm256_and_ps(r.r1.v, magnitude), p1);
    p0 = _mm256_max_ps(_mm256_and_ps(r.r2.v, magnitude), p0);
    p1 = _mm256_max_ps(_mm256_and_ps(r.r3.v, magnitude), p1);
}

// LimitFinite of one array in place whose limited vectors join the running
// maxima of their magnitudes as they are stored: a limited sample is never
// a NaN and the maximum does not depend on the order it is taken in, so
// the peak is the one a scan of the limited array finds. The lanes past
// the end join as +0, which leaves maxima that start at +0.
[[gnu::always_inline]] inline void LimitFinitePeakInPlace(float* d, int n, float low, float high, __m256& p0,
                                                          __m256& p1)
{
    const MVec8F top(high), bottom(low);
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    auto limit = [&](MVec8F x)
    {
        return Max(Min(x, top), bottom) & IsFinite(x);
    };
    int left = n;
    for (; left >= 32; left -= 32, d += 32)
        LimitFinitePeak32InPlace(d, low, high, p0, p1);
    for (; left >= 8; left -= 8, d += 8)
    {
        const MVec8F r = limit(MVec8F::Load(d));
        r.Store(d);
        p0 = _mm256_max_ps(_mm256_and_ps(r.v, magnitude), p0);
    }
    if (left > 0)
    {
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(left), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256 r = limit(MVec8F(_mm256_maskload_ps(d, lanes))).v;
        _mm256_maskstore_ps(d, lanes, r);
        p1 = _mm256_max_ps(_mm256_and_ps(_mm256_and_ps(r, _mm256_castsi256_ps(lanes)), magnitude), p1);
    }
}
} // namespace MWideArrayDetail
} // namespace DRIFT_WIDE_NAMESPACE

using namespace DRIFT_WIDE_NAMESPACE;

bool DRIFT_WIDE_NAME(MArray_IsAboveThresholdAbs_Float)(const float* s, int n, float threshold)
{
    const MVec8F level(threshold);
    int i = 0;
    for (; n - i >= 32; i += 32)
    {
        const MVec8F hits =
            GreaterEqual(Abs(MVec8F::Load(s + i)), level) | GreaterEqual(Abs(MVec8F::Load(s + i + 8)), level) |
            GreaterEqual(Abs(MVec8F::Load(s + i + 16)), level) | GreaterEqual(Abs(MVec8F::Load(s + i + 24)), level);
        if (Any(hits))
            return true;
    }
    for (; n - i >= 8; i += 8)
        if (Any(GreaterEqual(Abs(MVec8F::Load(s + i)), level)))
            return true;
    for (; i < n; ++i)
        if (Abs(s[i]) >= threshold)
            return true;
    return false;
}

// As the portable build, eight lanes wide: sixteen samples of each array at
// a time in four running maxima, then eight, then the last ones.
float DRIFT_WIDE_NAME(MArray_MaxMagnitudePair_Float)(const float* a, const float* b, int n)
{
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
    __m256 m0 = _mm256_setzero_ps();
    __m256 m1 = m0;
    __m256 m2 = m0;
    __m256 m3 = m0;
    auto sixteen = [&](int at)
    {
        m0 = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(a + at), magnitude), m0);
        m1 = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(a + at + 8), magnitude), m1);
        m2 = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(b + at), magnitude), m2);
        m3 = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(b + at + 8), magnitude), m3);
    };
    auto lanes = [&]
    {
        const __m256 wide = _mm256_max_ps(_mm256_max_ps(m0, m1), _mm256_max_ps(m2, m3));
        __m128 m = _mm_max_ps(_mm256_castps256_ps128(wide), _mm256_extractf128_ps(wide, 1));
        m = _mm_max_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
        m = _mm_max_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
        return _mm_cvtss_f32(m);
    };
    // The usual short host block: the loop's two turns without its set-up
    // and the tests of the shorter steps.
    if (n == 32)
    {
        sixteen(0);
        sixteen(16);
        return lanes();
    }
    int i = 0;
    for (; n - i >= 16; i += 16)
        sixteen(i);
    if (n - i >= 8)
    {
        m0 = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(a + i), magnitude), m0);
        m2 = _mm256_max_ps(_mm256_and_ps(_mm256_loadu_ps(b + i), magnitude), m2);
        i += 8;
    }
    float peak = lanes();
    for (; i < n; ++i)
    {
        const float x = Abs(a[i]);
        peak = x > peak ? x : peak;
        const float y = Abs(b[i]);
        peak = y > peak ? y : peak;
    }
    return peak;
}

void DRIFT_WIDE_NAME(MArray_NegI_Float)(float* v, int n)
{
    MWideMap(
        v, n, [](auto x) { return -x; }, v);
}

void DRIFT_WIDE_NAME(MArray_CopyIncreasing_Float)(float* d, int n, double start, double step)
{
    MWideMapIndexed(d, n, [=](auto i) { return MWideRamp(start, step, i); });
}

void DRIFT_WIDE_NAME(MArray_ModConst_Float)(float* d, const float* s, int n, float divisor)
{
    for (int i = 0; i < n; ++i)
        d[i] = ::fmodf(s[i], divisor);
}

void DRIFT_WIDE_NAME(MArray_SubtractFrom_Float)(float* d, const float* s, int n, float value)
{
    MWideMap(
        d, n,
        [=](auto x)
        {
            using V = decltype(x);
            return V(value) - x;
        },
        s);
}

float DRIFT_WIDE_NAME(MArray_Derivative_Float)(float* d, const float* s, int n, float previous)
{
    int i = 0;
    if (!MWidePartlyOverlaps(d, s, n) && n >= 8)
    {
        MVec8F before(previous);
        for (; n - i >= 8; i += 8)
        {
            const MVec8F x = MVec8F::Load(s + i);
            (x - MWideArrayDetail::ShiftInFrom(x, before)).Store(d + i);
            before = x;
        }
        previous = MWideArrayDetail::LastLane(before);
    }
    for (; i < n; ++i)
    {
        const float x = s[i];
        d[i] = x - previous;
        previous = x;
    }
    return previous;
}

void DRIFT_WIDE_NAME(MArray_MultiplyAdd_Float)(float* d, const float* s, int n, float factor)
{
    MWideMap(
        d, n,
        [=](auto x, auto y)
        {
            using V = decltype(x);
            return MulAdd(x, V(factor), y);
        },
        s, d);
}

void DRIFT_WIDE_NAME(MArray_Multiply_Float)(float* d, const float* s, int n, float factor)
{
    MWideMap(
        d, n,
        [=](auto x)
        {
            using V = decltype(x);
            return x * V(factor);
        },
        s);
}

void DRIFT_WIDE_NAME(MArray_Log_Float)(float* d, const float* s, int n)
{
    DRIFT_WIDE_NAMESPACE::MBlockMathDetail::BlockLogF(d, s, n);
}

void DRIFT_WIDE_NAME(MArray_Exp_Float)(float* d, const float* s, int n)
{
    DRIFT_WIDE_NAMESPACE::MBlockMathDetail::BlockExpF(d, s, n);
}

void DRIFT_WIDE_NAME(MArray_Mod_Float)(float* d, const float* a, const float* b, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = ::fmodf(a[i], b[i]);
}

void DRIFT_WIDE_NAME(MArray_MultiplyArraysComplexConjugate_Float)(float* d, const float* a, const float* b, int n)
{
    int k = 0;
    if (!MWidePartlyOverlaps(d, a, 2 * n) && !MWidePartlyOverlaps(d, b, 2 * n))
        for (; n - k >= 4; k += 4)
        {
            // x = (xr, xi, ...), y = (yr, yi, ...): the real lanes xr yr + xi yi,
            // the imaginary ones xi yr - xr yi, the second products fused.
            const __m256 x = _mm256_loadu_ps(a + 2 * k);
            const __m256 y = _mm256_loadu_ps(b + 2 * k);
            const __m256 swapped = _mm256_permute_ps(x, _MM_SHUFFLE(2, 3, 0, 1));
            const __m256 cross = _mm256_mul_ps(swapped, _mm256_movehdup_ps(y));
            _mm256_storeu_ps(d + 2 * k, _mm256_fmsubadd_ps(x, _mm256_moveldup_ps(y), cross));
        }
    for (; k < n; ++k)
    {
        const float xr = a[2 * k], xi = a[2 * k + 1];
        const float yr = b[2 * k], yi = b[2 * k + 1];
        d[2 * k] = MulAdd(xr, yr, xi * yi);
        d[2 * k + 1] = MulSub(xi, yr, xr * yi);
    }
}

void DRIFT_WIDE_NAME(MArray_MatrixMultiply_Float)(float* d, const float* a, const float* b, int size)
{
    if (size <= 0)
        return;
    const std::ptrdiff_t m = size;
    // Each element is one running sum over k in ascending order, every
    // product fused into it; eight or four neighbouring columns share a
    // vector.
    for (std::ptrdiff_t r = 0; r < m; ++r)
    {
        const float* row = a + r * m;
        std::ptrdiff_t c = 0;
        for (; m - c >= 8; c += 8)
        {
            MVec8F sum(0.0f);
            for (std::ptrdiff_t k = 0; k < m; ++k)
                sum = MulAdd(MVec8F(row[k]), MVec8F::Load(b + k * m + c), sum);
            sum.Store(d + r * m + c);
        }
        if (m - c >= 4)
        {
            MVec4F sum(0.0f);
            for (std::ptrdiff_t k = 0; k < m; ++k)
                sum = MulAdd(MVec4F(row[k]), MVec4F::Load(b + k * m + c), sum);
            sum.Store(d + r * m + c);
            c += 4;
        }
        for (; c < m; ++c)
        {
            float sum = 0.0f;
            for (std::ptrdiff_t k = 0; k < m; ++k)
                sum = MulAdd(row[k], b[k * m + c], sum);
            d[r * m + c] = sum;
        }
    }
}

void DRIFT_WIDE_NAME(MArray_Mod1_Float)(float* d, const float* s, int n)
{
    MWideMap(
        d, n,
        [](auto x)
        {
            if constexpr (std::is_same_v<decltype(x), float>)
                return x - ::floorf(x);
            else
                return x - Floor(x);
        },
        s);
}

void DRIFT_WIDE_NAME(MArray_Sqr4_Float)(float* d, const float* s, int n)
{
    MWideMap(
        d, n, [](auto x) { return (x * x) * (x * x); }, s);
}

void DRIFT_WIDE_NAME(MArray_Limit_Float)(float* d, const float* s, int n, float low, float high)
{
    MWideMap(
        d, n,
        [=](auto x)
        {
            using V = decltype(x);
            return Max(Min(x, V(high)), V(low));
        },
        s);
}

void DRIFT_WIDE_NAME(MArray_LimitFinite_Float)(float* d, const float* s, int n, float low, float high)
{
    MWideArrayDetail::LimitFinite(d, s, n, low, high);
}

// A stereo output's two channels in one call, one after the other (their
// lanes side by side under one set-up took more instructions, not fewer).
// The usual short host block takes one turn of four vectors of each array
// alone.
void DRIFT_WIDE_NAME(MArray_LimitFinitePair_Float)(float* a, float* b, int n, float low, float high)
{
    if (n == 32)
    {
        const MVec8F top(high), bottom(low);
        MWideArrayDetail::LimitFiniteTurn(a, a, top, bottom);
        MWideArrayDetail::LimitFiniteTurn(b, b, top, bottom);
        return;
    }
    MWideArrayDetail::LimitFinite(a, a, n, low, high);
    MWideArrayDetail::LimitFinite(b, b, n, low, high);
}

// The pair's limits and its peak in one pass over each array, a before b.
// The usual short host block (every module's stereo output, 32 samples)
// takes the four vectors of each array without the loops' set-up and the
// tests of the shorter steps; its maxima are the loop's.
float DRIFT_WIDE_NAME(MArray_LimitFinitePairPeak_Float)(float* a, float* b, int n, float low, float high)
{
    __m256 p0 = _mm256_setzero_ps();
    __m256 p1 = p0;
    if (n == 32)
    {
        MWideArrayDetail::LimitFinitePeak32InPlace(a, low, high, p0, p1);
        MWideArrayDetail::LimitFinitePeak32InPlace(b, low, high, p0, p1);
    }
    else
    {
        MWideArrayDetail::LimitFinitePeakInPlace(a, n, low, high, p0, p1);
        MWideArrayDetail::LimitFinitePeakInPlace(b, n, low, high, p0, p1);
    }
    const __m256 wide = _mm256_max_ps(p0, p1);
    __m128 m = _mm_max_ps(_mm256_castps256_ps128(wide), _mm256_extractf128_ps(wide, 1));
    m = _mm_max_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm_max_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtss_f32(m);
}

void DRIFT_WIDE_NAME(MArray_AddThenMultiply_Float)(float* d, const float* s, int n, float add, float factor)
{
    MWideMap(
        d, n,
        [=](auto x)
        {
            using V = decltype(x);
            return (x + V(add)) * V(factor);
        },
        s);
}

void DRIFT_WIDE_NAME(MArray_MultiplyThenAdd_Float)(float* d, const float* s, int n, float factor, float add)
{
    MWideMap(
        d, n,
        [=](auto x)
        {
            using V = decltype(x);
            return MulAdd(x, V(factor), V(add));
        },
        s);
}

void DRIFT_WIDE_NAME(MArray_CombineI_Float)(float* d, const float* s, int n, float factorD, float factorS)
{
    MWideMap(
        d, n,
        [=](auto x, auto y)
        {
            using V = decltype(x);
            return MulAdd(y, V(factorS), x * V(factorD));
        },
        d, s);
}

void DRIFT_WIDE_NAME(MArray_Derivative2_Float)(float* d, const float* s, int n, float& previousRef,
                                               float& previousDifferenceRef)
{
    float previous = previousRef;
    float previousDifference = previousDifferenceRef;
    int i = 0;
    if (!MWidePartlyOverlaps(d, s, n) && n >= 8)
    {
        MVec8F before(previous);
        MVec8F differenceBefore(previousDifference);
        for (; n - i >= 8; i += 8)
        {
            const MVec8F x = MVec8F::Load(s + i);
            const MVec8F t = x - MWideArrayDetail::ShiftInFrom(x, before);
            (t - MWideArrayDetail::ShiftInFrom(t, differenceBefore)).Store(d + i);
            before = x;
            differenceBefore = t;
        }
        previous = MWideArrayDetail::LastLane(before);
        previousDifference = MWideArrayDetail::LastLane(differenceBefore);
    }
    for (; i < n; ++i)
    {
        const float x = s[i];
        const float t = x - previous;
        d[i] = t - previousDifference;
        previous = x;
        previousDifference = t;
    }
    previousRef = previous;
    previousDifferenceRef = previousDifference;
}

void DRIFT_WIDE_NAME(MArray_Split_Float)(float* d1, float* d2, const float* s, int n)
{
    const int pairs = n / 2;
    int k = 0;
    for (; pairs - k >= 8; k += 8)
    {
        MWideArrayDetail::EvenLanes(s + 2 * k).Store(d1 + k);
        MWideArrayDetail::OddLanes(s + 2 * k).Store(d2 + k);
    }
    for (; k < pairs; ++k)
    {
        d1[k] = s[2 * k];
        d2[k] = s[2 * k + 1];
    }
}

void DRIFT_WIDE_NAME(MArray_Unpad_Float)(float* d, const float* s, int n, int factor)
{
    if (n <= 0 || factor <= 0)
        return;
    if (factor == 1)
    {
        if (d != s)
            ippsCopy_32f(s, d, n);
        return;
    }
    MWideArrayDetail::Decimate<false>(d, s, n, factor);
}

void DRIFT_WIDE_NAME(MArray_UnpadAdd_Float)(float* d, const float* s, int n, int factor)
{
    if (n <= 0 || factor <= 0)
        return;
    if (factor == 1)
    {
        MWideMap(
            d, n, [](auto x, auto y) { return x + y; }, d, s);
        return;
    }
    MWideArrayDetail::Decimate<true>(d, s, n, factor);
}

void DRIFT_WIDE_NAME(MArray_MultiplyIncreasing_Float)(float* d, const float* s, int n, double start, double step)
{
    MWideMapIndexed(
        d, n, [=](auto i, auto x) { return MWideRamp(start, step, i) * x; }, s);
}

void DRIFT_WIDE_NAME(MArray_MultiplyAddIncreasing_Float)(float* d, const float* s, int n, double start, double step)
{
    MWideMapIndexed(
        d, n, [=](auto i, auto x, auto y) { return MulAdd(MWideRamp(start, step, i), x, y); }, s, d);
}

void DRIFT_WIDE_NAME(MArray_AddThenMultiplyAndLimit_Float)(float* d, const float* s, int n, float add, float factor,
                                                           float low, float high)
{
    MWideMap(
        d, n,
        [=](auto x)
        {
            using V = decltype(x);
            return Max(Min((x + V(add)) * V(factor), V(high)), V(low));
        },
        s);
}

void DRIFT_WIDE_NAME(MArray_Multiply2Dst_Float)(float* d1, float* d2, const float* s, int n, float factor)
{
    MWideMapTwo<false>(
        d1, d2, n,
        [=](auto x)
        {
            using V = decltype(x);
            return x * V(factor);
        },
        s);
}

void DRIFT_WIDE_NAME(MArray_Multiply2DstAdd_Float)(float* d1, float* d2, const float* s, int n, float factor)
{
    MWideMapTwo<true>(
        d1, d2, n,
        [=](auto old, auto x)
        {
            using V = decltype(x);
            return MulAdd(x, V(factor), old);
        },
        s);
}

void DRIFT_WIDE_NAME(MArray_MultiplyArrays2Dst_Float)(float* d1, float* d2, const float* a, const float* b, int n)
{
    MWideMapTwo<false>(
        d1, d2, n, [](auto x, auto y) { return x * y; }, a, b);
}

void DRIFT_WIDE_NAME(MArray_MultiplyArrays2DstAdd_Float)(float* d1, float* d2, const float* a, const float* b, int n)
{
    MWideMapTwo<true>(
        d1, d2, n, [](auto old, auto x, auto y) { return MulAdd(x, y, old); }, a, b);
}

void DRIFT_WIDE_NAME(MArray_MultiplyArraysMul_Float)(float* d, const float* a, const float* b, int n, float factor)
{
    MWideMap(
        d, n,
        [=](auto x, auto y)
        {
            using V = decltype(x);
            return (x * V(factor)) * y;
        },
        a, b);
}

void DRIFT_WIDE_NAME(MArray_MultiplyArraysMulAdd_Float)(float* d, const float* a, const float* b, int n, float factor)
{
    MWideMap(
        d, n,
        [=](auto x, auto y, auto z)
        {
            using V = decltype(x);
            return MulAdd(x * V(factor), y, z);
        },
        a, b, d);
}

void DRIFT_WIDE_NAME(MArray_Combine_Float)(float* d, const float* a, const float* b, int n, float factorA,
                                           float factorB)
{
    MWideMap(
        d, n,
        [=](auto x, auto y)
        {
            using V = decltype(x);
            return MulAdd(y, V(factorB), x * V(factorA));
        },
        a, b);
}

void DRIFT_WIDE_NAME(MArray_CombineByArrays_Float)(float* d, const float* a, const float* b, int n,
                                                   const float* weightsA, const float* weightsB)
{
    MWideMap(
        d, n, [](auto x, auto y, auto wx, auto wy) { return MulAdd(y, wy, x * wx); }, a, b, weightsA, weightsB);
}

void DRIFT_WIDE_NAME(MArray_CombineByArraysI_Float)(float* d, const float* s, int n, const float* weightsD,
                                                    const float* weightsS)
{
    MWideMap(
        d, n, [](auto x, auto y, auto wx, auto wy) { return MulAdd(y, wy, x * wx); }, d, s, weightsD, weightsS);
}

void DRIFT_WIDE_NAME(MArray_CombineIncreasing_Float)(float* d, const float* a, const float* b, int n, double startA,
                                                     double stepA, double startB, double stepB)
{
    MWideMapIndexed(
        d, n,
        [=](auto i, auto x, auto y) { return MulAdd(MWideRamp(startB, stepB, i), y, MWideRamp(startA, stepA, i) * x); },
        a, b);
}

void DRIFT_WIDE_NAME(MArray_DryWet_Float)(float* d, const float* dry, const float* wet, int n, const float* mix)
{
    MWideMap(
        d, n, [](auto x, auto y, auto m) { return MulAdd(y - x, m, x); }, dry, wet, mix);
}

void DRIFT_WIDE_NAME(MArray_SumSquares_Float)(float* d, float** channels, int channelCount, int n)
{
    if (n <= 0 || channelCount <= 0)
        return;
    MWideArrayDetail::SumOfSquares(d, channels, channelCount, n, false, 1.0f);
}

void DRIFT_WIDE_NAME(MArray_SumSquaresAndMultiply_Float)(float* d, float** channels, int channelCount, int n,
                                                         float factor)
{
    if (n <= 0 || channelCount <= 0)
        return;
    MWideArrayDetail::SumOfSquares(d, channels, channelCount, n, true, factor);
}

void DRIFT_WIDE_NAME(MArray_MovingAverage_Float)(float* d, const float* s, int n, int window, char clampNegative)
{
    if (n <= 0 || window <= 0)
        return;
    const int back = window / 2;
    const int ahead = window - back;
    // The portable build's running sums, in its order: one sum before the
    // current sample and one from it on, in double precision; where a sample
    // leaves and another enters, their difference is formed in single
    // precision first. The first sum adds the samples one by one in single
    // precision.
    float firstSum = 0.0f;
    for (int k = 0, last = ahead < n ? ahead : n; k < last; ++k)
        firstSum += s[k];
    double before = 0.0;
    double from = firstSum;
    for (int i = 0; i < n; ++i)
    {
        d[i] = static_cast<float>(before + from);
        if (ahead < n - i)
            from += static_cast<double>(s[i + ahead] - s[i]);
        else
            from -= static_cast<double>(s[i]);
        if (i >= back)
            before += static_cast<double>(s[i] - s[i - back]);
        else
            before += static_cast<double>(s[i]);
    }
    const float scale = static_cast<float>(1.0 / window);
    const bool clamp = clampNegative != 0;
    MWideMap(
        d, n,
        [=](auto x)
        {
            using V = decltype(x);
            const V y = x * V(scale);
            if constexpr (std::is_same_v<V, float>)
                return clamp && y < 0.0f ? 0.0f : y;
            else
                return clamp ? Select(Less(y, V(0.0f)), V(0.0f), y) : y;
        },
        d);
}
