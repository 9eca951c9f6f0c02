// The portable build of the single-precision array kernels.

#include "kernels/MArrayKernels.h"
#include "kernels/MBlockMath.h"
#include "kernels/MKernelLoops.h"

#include "MAccelerate.h"
#include "MIpp.h"

#include <cmath>
#include <cstddef>

using namespace MSimd;

namespace
{
// The lanes (previous, x0, x1, x2) of x: x shifted up by one lane with
// previous entering lane 0.
MFloat4 ShiftIn(MFloat4 x, float previous)
{
    // The byte shift moves lane k to lane k + 1 and leaves lane 0 zero, which previous then fills.
    // With x = (5, 6, 7, 8) and previous = 4 the result is (4, 5, 6, 7), so x minus it is the
    // difference of neighbours, (1, 1, 1, 1).
    const __m128 shifted = _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(x.v), 4));
    return _mm_move_ss(shifted, _mm_set_ss(previous));
}

// Decimation d[i] = combine(d[i], s[i * factor]); Factor 0 means the
// run-time factor.
template <int Factor, bool Add>
void Unpad(float* d, const float* s, int n, int runtimeFactor)
{
    // A non-zero Factor makes the stride a compile-time constant and runtimeFactor goes unused.
    // The pointer-sized type keeps i * f from overflowing int on long sources.
    const std::ptrdiff_t f = Factor ? Factor : runtimeFactor;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        // All four samples are read before the store, and later steps read at (i + 4) * f or
        // beyond, past everything written so far. That is what lets d be s: with f = 2 and i = 4
        // the reads are s[8], s[10], s[12], s[14] and the writes d[4] to d[7].
        const float* p = s + static_cast<std::ptrdiff_t>(i) * f;
        MFloat4 x = MFloat4::Lanes(p[0], p[f], p[2 * f], p[3 * f]);
        if constexpr (Add)
            x = MFloat4::Load(d + i) + x;
        x.Store(d + i);
    }
    for (; i < n; ++i)
    {
        const float x = s[static_cast<std::ptrdiff_t>(i) * f];
        d[i] = Add ? d[i] + x : x;
    }
}

// Turns common run-time factors into template constants. Each case computes the same values as the
// default, which takes factors such as 3 through Factor 0; the callers have already dealt with
// factors of 1 and less.
template <bool Add>
void UnpadByFactor(float* d, const float* s, int n, int factor)
{
    switch (factor)
    {
    case 2:
        return Unpad<2, Add>(d, s, n, 2);
    case 4:
        return Unpad<4, Add>(d, s, n, 4);
    case 8:
        return Unpad<8, Add>(d, s, n, 8);
    case 16:
        return Unpad<16, Add>(d, s, n, 16);
    case 32:
        return Unpad<32, Add>(d, s, n, 32);
    case 64:
        return Unpad<64, Add>(d, s, n, 64);
    case 128:
        return Unpad<128, Add>(d, s, n, 128);
    case 256:
        return Unpad<256, Add>(d, s, n, 256);
    default:
        return Unpad<0, Add>(d, s, n, factor);
    }
}

// The sum of squares over the channels, before any factor.
void SumSquares(float* d, float** channels, int channelCount, int n)
{
    // n must be positive here, since a negative count would become a huge unsigned length. Both
    // callers return early for that and for a channelCount below 1, so channels[0] exists.
    const vDSP_Length length = static_cast<vDSP_Length>(n);
    // The first channel is read in full before later ones are added, so d may replace it. A later
    // channel sharing memory with d would be overwritten by this line before its turn.
    vDSP_vsq(channels[0], 1, d, 1, length);
    for (int c = 1; c < channelCount; ++c)
        vDSP_vma(channels[c], 1, channels[c], 1, d, 1, d, 1, length);
}
} // namespace

bool MArray_IsAboveThresholdAbs_Float_Default(const float* s, int n, float threshold)
{
    // The ordered comparison is false in a NaN lane, and one set bit in the mask is enough to
    // return. A threshold of 0 or less is met by the first sample that is not a NaN; an empty
    // array gives false.
    const __m128 level = _mm_set1_ps(threshold);
    int i = 0;
    for (; i + 4 <= n; i += 4)
        if (_mm_movemask_ps(_mm_cmpge_ps(Abs(MFloat4::Load(s + i)).v, level)) != 0)
            return true;
    for (; i < n; ++i)
        if (Abs(s[i]) >= threshold)
            return true;
    return false;
}

// Sixteen running maxima in four vectors, so that the loop does not wait on
// each comparison; max(|x|, m) keeps m for a NaN, as the comparison
// magnitude > m of the last samples does. The maximum does not depend on the
// order it is taken in.
float MArray_MaxMagnitudePair_Float_Default(const float* a, const float* b, int n)
{
    // This mask clears the sign bit and keeps the rest, giving |x| without a branch.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 m0 = _mm_setzero_ps();
    __m128 m1 = m0;
    __m128 m2 = m0;
    __m128 m3 = m0;
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        // The running maximum has to be the second operand: _mm_max_ps returns its second operand
        // when either is a NaN. Swapped, a NaN sample would enter m0 and could hide earlier peaks.
        m0 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(a + i), magnitude), m0);
        m1 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(a + i + 4), magnitude), m1);
        m2 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(b + i), magnitude), m2);
        m3 = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(b + i + 4), magnitude), m3);
    }
    __m128 m = _mm_max_ps(_mm_max_ps(m0, m1), _mm_max_ps(m2, m3));
    // Folds four lanes into one, first across halves and then across neighbours: (1, 9, 3, 2)
    // becomes (3, 9, 3, 9), then 9 in every lane.
    m = _mm_max_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm_max_ps(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
    float peak = _mm_cvtss_f32(m);
    // Up to seven samples of each array remain. A comparison with a NaN is false, so peak is kept
    // as in the vector loop.
    for (; i < n; ++i)
    {
        const float x = std::fabs(a[i]);
        peak = x > peak ? x : peak;
        const float y = std::fabs(b[i]);
        peak = y > peak ? y : peak;
    }
    return peak;
}

void MArray_NegI_Float_Default(float* v, int n)
{
    Map(
        v, n, [](auto x) { return FlipSign(x); }, v);
}

void MArray_CopyIncreasing_Float_Default(float* d, int n, double start, double step)
{
    MapIndexed(d, n, [=](auto i) { return RampValue(start, step, i); });
}

void MArray_ModConst_Float_Default(float* d, const float* s, int n, float divisor)
{
    // The remainder takes the sign of the sample, not of the divisor: -5.5 with divisor 2 gives
    // -1.5. A divisor of 0 gives NaN.
    Map(
        d, n, [=](auto x) { return PerLane(x, [=](float e) { return std::fmod(e, divisor); }); }, s);
}

void MArray_SubtractFrom_Float_Default(float* d, const float* s, int n, float value)
{
    Map(
        d, n, [=](auto x) { return value - x; }, s);
}

float MArray_Derivative_Float_Default(float* d, const float* s, int n, float previous)
{
    int i = 0;
    // If the arrays are found to overlap partly, i stays 0 and the scalar loop does all the work
    // one sample at a time.
    if (!PartlyOverlaps(d, s, n))
        for (; i + 4 <= n; i += 4)
        {
            const MFloat4 x = MFloat4::Load(s + i);
            (x - ShiftIn(x, previous)).Store(d + i);
            // The carry comes from the loaded vector, not from s, because the store above has
            // already replaced those samples when d is s. It must also follow the ShiftIn call,
            // which needs the old value.
            previous = x.Lane(3);
        }
    for (; i < n; ++i)
    {
        const float x = s[i];
        d[i] = x - previous;
        previous = x;
    }
    // Passing this result as previous in the next call continues the difference across blocks. For
    // s = (3, 5, 4) and previous = 1, d becomes (2, 2, -1) and 4 is returned.
    return previous;
}

void MArray_MultiplyAdd_Float_Default(float* d, const float* s, int n, float factor)
{
    // d is also the last source, so its old content is the y that the product is added to.
    Map(
        d, n, [=](auto x, auto y) { return x * factor + y; }, s, d);
}

void MArray_Multiply_Float_Default(float* d, const float* s, int n, float factor)
{
    Map(
        d, n, [=](auto x) { return x * factor; }, s);
}

void MArray_Log_Float_Default(float* d, const float* s, int n)
{
    MBlockLogF(d, s, n);
}

void MArray_Exp_Float_Default(float* d, const float* s, int n)
{
    MBlockExpF(d, s, n);
}

void MArray_Mod_Float_Default(float* d, const float* a, const float* b, int n)
{
    Map(
        d, n, [](auto x, auto y) { return PerLane(x, y, [](float e, float f) { return std::fmod(e, f); }); }, a, b);
}

void MArray_MultiplyArraysComplexConjugate_Float_Default(float* d, const float* a, const float* b, int n)
{
    int k = 0;
    // k counts complex values while the overlap test counts floats, hence 2 * n.
    if (!PartlyOverlaps(d, a, 2 * n) && !PartlyOverlaps(d, b, 2 * n))
        for (; k + 2 <= n; k += 2)
        {
            const __m128 x = _mm_loadu_ps(a + 2 * k);
            const __m128 y = _mm_loadu_ps(b + 2 * k);
            // p = (xr yr, xi yi, ...), q = (xr yi, xi yr, ...)
            const __m128 p = _mm_mul_ps(x, y);
            // The shuffle swaps the real and imaginary part within each value of y, which lines up
            // the cross products.
            const __m128 q = _mm_mul_ps(x, _mm_shuffle_ps(y, y, _MM_SHUFFLE(2, 3, 0, 1)));
            // Adding the even and odd lanes of p gives the real parts; odd minus even lanes of q
            // gives the imaginary parts. For a = 1 + 2i and b = 3 + 4i that is 3 + 8 = 11 and 6 -
            // 4 = 2.
            const __m128 re = _mm_add_ps(_mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 0, 2, 0)),
                                         _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 1, 3, 1)));
            const __m128 im = _mm_sub_ps(_mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 1, 3, 1)),
                                         _mm_shuffle_ps(q, q, _MM_SHUFFLE(2, 0, 2, 0)));
            _mm_storeu_ps(d + 2 * k, _mm_unpacklo_ps(re, im));
        }
    for (; k < n; ++k)
    {
        // All four parts are copied first because d may be a or b, and the first write would
        // otherwise change an input of the second.
        const float xr = a[2 * k], xi = a[2 * k + 1];
        const float yr = b[2 * k], yi = b[2 * k + 1];
        d[2 * k] = xr * yr + xi * yi;
        d[2 * k + 1] = xi * yr - xr * yi;
    }
}

void MArray_MatrixMultiply_Float_Default(float* d, const float* a, const float* b, int size)
{
    if (size <= 0)
        return;
    const std::ptrdiff_t m = size;
    // Each element is the dot product of a row of a with a column of b,
    // four products at a time as ((p0 + sum) + (p1 + p2)) + p3, then the
    // remaining ones singly. Four neighbouring columns share one vector.
    auto dot = [&](std::ptrdiff_t r, auto load)
    {
        using Lanes = decltype(load(std::ptrdiff_t{}));
        // Lanes is MFloat4 for a group of four columns and float for a single column, so both run
        // the same code.
        Lanes sum = 0.0f;
        std::ptrdiff_t k = 0;
        for (; k + 4 <= m; k += 4)
        {
            const Lanes p0 = Lanes(a[r * m + k]) * load(k);
            const Lanes p1 = Lanes(a[r * m + k + 1]) * load(k + 1);
            const Lanes p2 = Lanes(a[r * m + k + 2]) * load(k + 2);
            const Lanes p3 = Lanes(a[r * m + k + 3]) * load(k + 3);
            // The grouping decides how the sum rounds. Changing it, or using another one for the
            // single columns, would alter the low bits of the results.
            sum = ((p0 + sum) + (p1 + p2)) + p3;
        }
        for (; k < m; ++k)
            sum = sum + Lanes(a[r * m + k]) * load(k);
        return sum;
    };
    for (std::ptrdiff_t r = 0; r < m; ++r)
    {
        std::ptrdiff_t c = 0;
        // With size 6, columns 0 to 3 are computed together and columns 4 and 5 singly. Results
        // are stored while later elements still need a and b, so d has to be separate memory.
        for (; c + 4 <= m; c += 4)
            dot(r, [&](std::ptrdiff_t k) { return MFloat4::Load(b + k * m + c); }).Store(d + r * m + c);
        for (; c < m; ++c)
            d[r * m + c] = dot(r, [&](std::ptrdiff_t k) { return b[k * m + c]; });
    }
}

void MArray_Mod1_Float_Default(float* d, const float* s, int n)
{
    // Negative input wraps upwards: -0.25 gives -0.25 - (-1) = 0.75. A tiny negative value such as
    // -1e-9 rounds to exactly 1, so the result can reach 1. An infinity gives NaN.
    Map(
        d, n, [](auto x) { return x - PerLane(x, [](float e) { return std::floor(e); }); }, s);
}

void MArray_Sqr4_Float_Default(float* d, const float* s, int n)
{
    Map(
        d, n, [](auto x) { return (x * x) * (x * x); }, s);
}

void MArray_Limit_Float_Default(float* d, const float* s, int n, float low, float high)
{
    // The upper bound is applied first and the lower one last, so low wins if the bounds are
    // crossed: low = 1 and high = 0 give 1 for ordinary samples.
    Map(
        d, n, [=](auto x) { return Max(Min(x, high), low); }, s);
}

void MArray_LimitFinite_Float_Default(float* d, const float* s, int n, float low, float high)
{
    Map(
        d, n,
        [=](auto x)
        {
            using V = decltype(x);
            // The comparison with infinity is false for both infinities and for a NaN, which
            // selects the zero. That zero is not limited: with low = 0.5 and high = 1 a NaN still
            // gives 0.
            return Select(LessThan(Abs(x), V(__builtin_inff())), Max(Min(x, V(high)), V(low)), V(0.0f));
        },
        s);
}

void MArray_LimitFinitePair_Float_Default(float* a, float* b, int n, float low, float high)
{
    MArray_LimitFinite_Float_Default(a, a, n, low, high);
    MArray_LimitFinite_Float_Default(b, b, n, low, high);
}

float MArray_LimitFinitePairPeak_Float_Default(float* a, float* b, int n, float low, float high)
{
    // Limiting has to come first, so that the peak describes the samples left in the arrays and
    // non-finite input counts as 0.
    MArray_LimitFinitePair_Float_Default(a, b, n, low, high);
    return MArray_MaxMagnitudePair_Float_Default(a, b, n);
}

void MArray_AddThenMultiply_Float_Default(float* d, const float* s, int n, float add, float factor)
{
    Map(
        d, n, [=](auto x) { return (x + add) * factor; }, s);
}

void MArray_MultiplyThenAdd_Float_Default(float* d, const float* s, int n, float factor, float add)
{
    Map(
        d, n, [=](auto x) { return x * factor + add; }, s);
}

void MArray_CombineI_Float_Default(float* d, const float* s, int n, float factorD, float factorS)
{
    Map(
        d, n, [=](auto x, auto y) { return x * factorD + y * factorS; }, d, s);
}

void MArray_Derivative2_Float_Default(float* d, const float* s, int n, float& previousRef, float& previousDifferenceRef)
{
    // Work on local copies, since stores through d could alias the float references. They are
    // written back once at the end, unchanged when n is 0 or less.
    float previous = previousRef;
    float previousDifference = previousDifferenceRef;
    int i = 0;
    if (!PartlyOverlaps(d, s, n))
        for (; i + 4 <= n; i += 4)
        {
            const MFloat4 x = MFloat4::Load(s + i);
            // t holds the first differences; shifting t in the same way gives the second ones. For
            // s = (1, 4, 9) with both references 0, t is (1, 3, 5), d is (1, 2, 2), and the
            // references end as 9 and 5.
            const MFloat4 t = x - ShiftIn(x, previous);
            (t - ShiftIn(t, previousDifference)).Store(d + i);
            previous = x.Lane(3);
            previousDifference = t.Lane(3);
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

void MArray_Split_Float_Default(float* d1, float* d2, const float* s, int n)
{
    // An odd last sample is ignored: n = 7 gives three pairs and s[6] is not read.
    const int pairs = n / 2;
    int k = 0;
    for (; k + 4 <= pairs; k += 4)
    {
        const __m128 lo = _mm_loadu_ps(s + 2 * k);
        const __m128 hi = _mm_loadu_ps(s + 2 * k + 4);
        // lo and hi hold four consecutive pairs; lanes 0 and 2 of each are the first members,
        // lanes 1 and 3 the second.
        _mm_storeu_ps(d1 + k, _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(d2 + k, _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    for (; k < pairs; ++k)
    {
        d1[k] = s[2 * k];
        d2[k] = s[2 * k + 1];
    }
}

void MArray_Unpad_Float_Default(float* d, const float* s, int n, int factor)
{
    if (n <= 0 || factor <= 0)
        return;
    // Without decimation this is a plain copy, and there is nothing to do when source and
    // destination are the same array.
    if (factor == 1)
    {
        if (d != s)
            ippsCopy_32f(s, d, n);
        return;
    }
    UnpadByFactor<false>(d, s, n, factor);
}

void MArray_UnpadAdd_Float_Default(float* d, const float* s, int n, int factor)
{
    if (n <= 0 || factor <= 0)
        return;
    if (factor == 1)
    {
        Map(
            d, n, [](auto x, auto y) { return x + y; }, d, s);
        return;
    }
    UnpadByFactor<true>(d, s, n, factor);
}

void MArray_MultiplyIncreasing_Float_Default(float* d, const float* s, int n, double start, double step)
{
    // The gain is computed from the index, not by repeated addition, so rounding errors do not
    // build up along the block. Start 0 and step 0.25 scale the first four samples by 0, 0.25, 0.5
    // and 0.75.
    MapIndexed(
        d, n, [=](auto i, auto x) { return RampValue(start, step, i) * x; }, s);
}

void MArray_MultiplyAddIncreasing_Float_Default(float* d, const float* s, int n, double start, double step)
{
    MapIndexed(
        d, n, [=](auto i, auto x, auto y) { return RampValue(start, step, i) * x + y; }, s, d);
}

void MArray_AddThenMultiplyAndLimit_Float_Default(float* d, const float* s, int n, float add, float factor, float low,
                                                  float high)
{
    Map(
        d, n, [=](auto x) { return Max(Min((x + add) * factor, high), low); }, s);
}

void MArray_Multiply2Dst_Float_Default(float* d1, float* d2, const float* s, int n, float factor)
{
    // The first function computes the shared value, the second merges it with what a destination
    // held. Ignoring the old content here means overwriting.
    MapTwo(
        d1, d2, n, [=](auto x) { return x * factor; }, [](auto, auto t) { return t; }, s);
}

void MArray_Multiply2DstAdd_Float_Default(float* d1, float* d2, const float* s, int n, float factor)
{
    // Each destination adds the product to its own old content, so d1 and d2 may end up different.
    MapTwo(
        d1, d2, n, [=](auto x) { return x * factor; }, [](auto old, auto t) { return old + t; }, s);
}

void MArray_MultiplyArrays2Dst_Float_Default(float* d1, float* d2, const float* a, const float* b, int n)
{
    MapTwo(
        d1, d2, n, [](auto x, auto y) { return x * y; }, [](auto, auto t) { return t; }, a, b);
}

void MArray_MultiplyArrays2DstAdd_Float_Default(float* d1, float* d2, const float* a, const float* b, int n)
{
    MapTwo(
        d1, d2, n, [](auto x, auto y) { return x * y; }, [](auto old, auto t) { return old + t; }, a, b);
}

void MArray_MultiplyArraysMul_Float_Default(float* d, const float* a, const float* b, int n, float factor)
{
    Map(
        d, n, [=](auto x, auto y) { return (x * factor) * y; }, a, b);
}

void MArray_MultiplyArraysMulAdd_Float_Default(float* d, const float* a, const float* b, int n, float factor)
{
    Map(
        d, n, [=](auto x, auto y, auto z) { return (x * factor) * y + z; }, a, b, d);
}

void MArray_Combine_Float_Default(float* d, const float* a, const float* b, int n, float factorA, float factorB)
{
    Map(
        d, n, [=](auto x, auto y) { return x * factorA + y * factorB; }, a, b);
}

void MArray_CombineByArrays_Float_Default(float* d, const float* a, const float* b, int n, const float* weightsA,
                                          const float* weightsB)
{
    Map(
        d, n, [](auto x, auto y, auto wx, auto wy) { return x * wx + y * wy; }, a, b, weightsA, weightsB);
}

void MArray_CombineByArraysI_Float_Default(float* d, const float* s, int n, const float* weightsD,
                                           const float* weightsS)
{
    // d is the first source and pairs with weightsD; swapping the order of the sources would swap
    // the weights.
    Map(
        d, n, [](auto x, auto y, auto wx, auto wy) { return x * wx + y * wy; }, d, s, weightsD, weightsS);
}

void MArray_CombineIncreasing_Float_Default(float* d, const float* a, const float* b, int n, double startA,
                                            double stepA, double startB, double stepB)
{
    // The two ramps are independent. Starts 1 and 0 with steps -0.25 and 0.25 make a crossfade,
    // giving 0.75 * a[1] + 0.25 * b[1] at index 1.
    MapIndexed(
        d, n, [=](auto i, auto x, auto y) { return RampValue(startA, stepA, i) * x + RampValue(startB, stepB, i) * y; },
        a, b);
}

void MArray_DryWet_Float_Default(float* d, const float* dry, const float* wet, int n, const float* mix)
{
    // The mix is not limited to 0..1: dry 2 and wet 6 give 3 at mix 0.25 and 8 at mix 1.5. At mix
    // 1 the result can differ from wet by rounding.
    Map(
        d, n, [](auto x, auto y, auto m) { return (y - x) * m + x; }, dry, wet, mix);
}

void MArray_SumSquares_Float_Default(float* d, float** channels, int channelCount, int n)
{
    // This check has to precede any use of channels[0] and the conversion of n to an unsigned
    // length.
    if (n <= 0 || channelCount <= 0)
        return;
    if (channelCount == 1)
        Map(
            d, n, [](auto x) { return x * x; }, channels[0]);
    else if (channelCount == 2)
        Map(
            d, n, [](auto x, auto y) { return y * y + x * x; }, channels[0], channels[1]);
    else
        SumSquares(d, channels, channelCount, n);
}

void MArray_SumSquaresAndMultiply_Float_Default(float* d, float** channels, int channelCount, int n, float factor)
{
    if (n <= 0 || channelCount <= 0)
        return;
    if (channelCount == 1)
        Map(
            d, n, [=](auto x) { return (x * x) * factor; }, channels[0]);
    else if (channelCount == 2)
        Map(
            d, n, [=](auto x, auto y) { return (y * y + x * x) * factor; }, channels[0], channels[1]);
    else
    {
        SumSquares(d, channels, channelCount, n);
        // The factor is applied once, in place, after all channels are summed. Three channels
        // holding 1, 2 and 2 with factor 2 give 9 * 2 = 18.
        vDSP_vsmul(d, 1, &factor, d, 1, static_cast<vDSP_Length>(n));
    }
}

void MArray_MovingAverage_Float_Default(float* d, const float* s, int n, int window, char clampNegative)
{
    if (n <= 0 || window <= 0)
        return;
    // The window for sample i runs from i - back to i + ahead - 1. Window 5 reaches two samples to
    // each side; window 4 covers two before, the current one and one after.
    const int back = window / 2;
    const int ahead = window - back; // (window + 1) / 2 without overflow
    // Two running sums carry the window: before the current sample and from
    // it on. Where a sample leaves and another enters, their difference is
    // formed in single precision first.
    double before = 0.0;
    float firstSum = 0.0f;
    // At i = 0 the second sum holds the first ahead samples, or all n if the window reaches past
    // the end.
    vDSP_sve(s, 1, &firstSum, static_cast<vDSP_Length>(ahead < n ? ahead : n));
    double from = firstSum;
    for (int i = 0; i < n; ++i)
    {
        // The output is taken before the sums move on to i + 1. For s = (1, 2, 3, 4) and window 3
        // the sums are 3, 6, 9, 7, which scale to 1, 2, 3 and about 2.33.
        d[i] = static_cast<float>(before + from);
        // Written as a subtraction because i + ahead could overflow int for a very large window.
        // Past the end nothing enters, and the current sample just leaves.
        if (ahead < n - i)
            from += static_cast<double>(s[i + ahead] - s[i]);
        else
            from -= static_cast<double>(s[i]);
        // The current sample moves into the earlier part, and s[i - back] drops out once it
        // exists. This late read of s is why d must be separate. For window 1, back is 0 and the
        // difference is 0 for finite samples, so before stays 0.
        if (i >= back)
            before += static_cast<double>(s[i] - s[i - back]);
        else
            before += static_cast<double>(s[i]);
    }
    // The divisor is the full window even at the edges, so missing samples pull the average
    // towards 0.
    const float scale = static_cast<float>(1.0 / window);
    vDSP_vsmul(d, 1, &scale, d, 1, static_cast<vDSP_Length>(n));
    // Rounding in the running sums can leave a slightly negative average even for non-negative
    // input; this option raises values below 0 to 0.
    if (clampNegative)
        ippsThreshold_LT_32f_I(d, n, 0.0f);
}
