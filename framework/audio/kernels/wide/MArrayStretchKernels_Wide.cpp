// The wide builds of the families of MArrayStretchKernels.h, one source for
// both (MWideBuild.h).
//
// The fixed-point ramp runs four 64-bit positions a step with the portable
// build's exact two's-complement sums and look-ahead. The cubic stretch
// makes its positions 1024 at a time on the stack and interpolates them 8
// lanes wide: four contiguous loads where a block's indices are consecutive,
// one load per lane otherwise (no gather instruction). The 32-bit fraction
// becomes a float with one rounding, as the portable build converts it
// (there is no unsigned conversion: its two 16-bit halves convert exactly and
// one fused step joins them), and the spline is evaluated with fused steps,
// the single elements with the same ones.
//
// The spectral slope forms each chunk's ratios as the portable build does
// and takes the gain max(ratio, 1)^k from the lane logarithm and
// exponential (the last 0 to 3 bins of a chunk from the C library's).

#include "kernels/MArrayStretchKernels.h"
#include "kernels/wide/MWideBuild.h"
#include "kernels/wide/MWideDrivers.h"
#include "kernels/wide/MWideMath.h"

#include <cstdint>

DRIFT_WIDE_GROUP(MArrayStretchKernels)

namespace DRIFT_WIDE_NAMESPACE
{
namespace
{
constexpr int stackPositions = 1024;

#include "kernels/MKernelScalars.inc"

// As the portable build: false for a walk before the source or without end.
inline bool StretchPositions(int sourceCount, double start, double step, std::int64_t& startFix, std::int64_t& stepFix,
                             std::int64_t& maximum)
{
    constexpr double limit = 2147483648.0;
    if (!(start >= 0.0 && step > 0.0 && start < limit && step < limit))
        return false;
    startFix = ToFixedPoint(start);
    stepFix = ToFixedPoint(step);
    maximum = static_cast<std::int64_t>(sourceCount) * 4294967296ll;
    const std::int64_t highest = maximum > startFix ? maximum : startFix;
    return stepFix > 0 && stepFix <= INT64_MAX - highest;
}

// The Catmull-Rom spline at t (and t / 2) through ym1, y0, y1, y2, with the
// same fused steps on lanes and single elements.
template <typename V>
inline V CatmullRom(V ym1, V y0, V y1, V y2, V t, V halfT)
{
    const V cubic = MulAdd(V(3.0f), y0 - y1, y2 - ym1);
    const V quadratic = NegMulAdd(V(0.5f), MulAdd(V(5.0f), y0, y2), MulAdd(V(2.0f), y1, ym1));
    const V inner = MulAdd(cubic, halfT, quadratic);
    const V outer = MulAdd(inner, t, V(0.5f) * (y1 - ym1));
    return MulAdd(outer, t, y0);
}

// The fraction words as floats, each rounded once: high * 65536 + low, both
// halves exact and the sum one fused step.
inline MVec8F FractionOf(MVec8I u)
{
    const __m256 high = _mm256_cvtepi32_ps(_mm256_srli_epi32(u.v, 16));
    const __m256 low = _mm256_cvtepi32_ps(_mm256_and_si256(u.v, _mm256_set1_epi32(0xFFFF)));
    return _mm256_fmadd_ps(high, _mm256_set1_ps(65536.0f), low);
}
inline MVec4F FractionOf(MVec4I u)
{
    const __m128 high = _mm_cvtepi32_ps(_mm_srli_epi32(u.v, 16));
    const __m128 low = _mm_cvtepi32_ps(_mm_and_si128(u.v, _mm_set1_epi32(0xFFFF)));
    return _mm_fmadd_ps(high, _mm_set1_ps(65536.0f), low);
}

struct MArray_InterpolateByIndicesCubic_Processor
{
    // One element before the source: base[k] .. base[k + 3] are the four
    // samples around index k.
    const float* base;
    char contiguous;

    template <typename V>
    V Block(const std::int32_t* records) const
    {
        constexpr int lanes = V::lanes;
        const auto fraction = FractionOf(MWideRecordWords(records, 0, MWideStep<V>{}));
        const std::int32_t first = records[1];
        V ym1, y0, y1, y2;
        if (contiguous && records[2 * (lanes - 1) + 1] == first + (lanes - 1))
        {
            const float* y = base + first;
            ym1 = V::Load(y);
            y0 = V::Load(y + 1);
            y1 = V::Load(y + 2);
            y2 = V::Load(y + 3);
        }
        else
        {
            alignas(32) float lane[4][lanes];
            for (int k = 0; k < lanes; ++k)
            {
                const float* y = base + records[2 * k + 1];
                lane[0][k] = y[0];
                lane[1][k] = y[1];
                lane[2][k] = y[2];
                lane[3][k] = y[3];
            }
            ym1 = V::Load(lane[0]);
            y0 = V::Load(lane[1]);
            y1 = V::Load(lane[2]);
            y2 = V::Load(lane[3]);
        }
        return CatmullRom(ym1, y0, y1, y2, fraction * V(0x1p-32f), fraction * V(0x1p-33f));
    }

    MVec8F operator()(MWideStep<MVec8F>, const std::int32_t* records) const { return Block<MVec8F>(records); }
    MVec4F operator()(MWideStep<MVec4F>, const std::int32_t* records) const { return Block<MVec4F>(records); }
    float operator()(MWideStep<float>, const std::int32_t* record) const
    {
        const float* y = base + record[1];
        const float fraction = static_cast<float>(static_cast<std::uint32_t>(record[0]));
        return CatmullRom(y[0], y[1], y[2], y[3], fraction * 0x1p-32f, fraction * 0x1p-33f);
    }
};

// in * max(ratio, 1)^exponent.
struct MArray_SlopeFFT_Processor
{
    float exponent;

    template <typename V>
    V operator()(V in, V ratio) const
    {
        return in * Exp(V(exponent) * Log(Max(ratio, V(1.0f))));
    }
};
} // namespace
} // namespace DRIFT_WIDE_NAMESPACE

using namespace DRIFT_WIDE_NAMESPACE;

void DRIFT_WIDE_NAME(MArray_CopyIncreasingMaxCntInt64_Int64)(std::int64_t* d, int n, std::int64_t start,
                                                             std::int64_t step, std::int64_t maximum, int& written)
{
    if (n <= 0)
    {
        written = n;
        return;
    }
    // Four positions a step, v + k * step in two's complement; the first
    // whose successor exceeds the maximum ends the run (stored, not counted).
    const __m256i steps = _mm256_set1_epi64x(static_cast<std::int64_t>(4ull * static_cast<std::uint64_t>(step)));
    const __m256i limit = _mm256_set1_epi64x(maximum);
    const std::uint64_t s = static_cast<std::uint64_t>(step);
    __m256i v = _mm256_setr_epi64x(start, static_cast<std::int64_t>(static_cast<std::uint64_t>(start) + s),
                                   static_cast<std::int64_t>(static_cast<std::uint64_t>(start) + 2 * s),
                                   static_cast<std::int64_t>(static_cast<std::uint64_t>(start) + 3 * s));
    const __m256i one = _mm256_set1_epi64x(step);
    int i = 0;
    for (; n - i >= 4; i += 4)
    {
        const __m256i beyond = _mm256_cmpgt_epi64(_mm256_add_epi64(v, one), limit);
        const int mask = _mm256_movemask_pd(_mm256_castsi256_pd(beyond));
        if (mask != 0)
            break;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), v);
        v = _mm256_add_epi64(v, steps);
    }
    std::uint64_t next = static_cast<std::uint64_t>(_mm256_extract_epi64(v, 0));
    for (; i < n; ++i)
    {
        d[i] = static_cast<std::int64_t>(next);
        next += s;
        if (static_cast<std::int64_t>(next) > maximum)
        {
            written = i;
            return;
        }
    }
    written = n;
}

void DRIFT_WIDE_NAME(MArrayStretch_CubicFast)(float* d, int n, const float* s, int sourceCount, double start,
                                              double step)
{
    if (n <= 0)
        return;
    std::int64_t startFix = 0, stepFix = 0, maximum = 0;
    int done = 0;
    if (StretchPositions(sourceCount, start, step, startFix, stepFix, maximum))
    {
        alignas(32) std::int64_t positions[stackPositions];
        const MArray_InterpolateByIndicesCubic_Processor processor{s - 1, 1};
        while (done < n)
        {
            const int m = n - done < stackPositions ? n - done : stackPositions;
            int written = 0;
            MArray_CopyIncreasingMaxCntInt64_Int64Ptr(positions, m, startFix, stepFix, maximum, written);
            MVectorizeManualto1<float, 8>(processor, d + done, reinterpret_cast<const std::int32_t*>(positions),
                                          written);
            done += written;
            if (written < m)
                break;
            startFix = static_cast<std::int64_t>(static_cast<std::uint64_t>(startFix) +
                                                 static_cast<std::uint64_t>(stepFix) * static_cast<std::uint64_t>(m));
        }
    }
    for (int k = done; k < n; ++k)
        d[k] = 0.0f;
}

void DRIFT_WIDE_NAME(MArray_SlopeFFT)(float* d, const float* s, int n, double slope, double rate)
{
    if (n <= 0)
        return;
    const MArray_SlopeFFT_Processor processor{static_cast<float>(slope * 0.16609640474436813)};
    const double perIndex = 1.0 / static_cast<double>(40ll * n);
    alignas(64) float ratios[stackPositions];
    for (int first = 0; first < n; first += stackPositions)
    {
        const int m = n - first < stackPositions ? n - first : stackPositions;
        // The ratios from each bin's index in the whole array, in double.
        int k = 0;
        const __m256d scale = _mm256_set1_pd(rate);
        const __m256d per = _mm256_set1_pd(perIndex);
        for (; m - k >= 4; k += 4)
        {
            const __m256d index =
                _mm256_add_pd(_mm256_set1_pd(static_cast<double>(first + k)), _mm256_setr_pd(0.0, 1.0, 2.0, 3.0));
            _mm_storeu_ps(ratios + k, _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_mul_pd(index, scale), per)));
        }
        for (; k < m; ++k)
            ratios[k] = static_cast<float>(static_cast<double>(first + k) * rate * perIndex);
        MVectorize2to1<float, 16>(processor, d + first, s + first, static_cast<const float*>(ratios), m);
    }
}
