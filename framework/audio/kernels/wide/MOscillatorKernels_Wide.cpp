// The wide builds of the families of MOscillatorKernels.h, one source for
// both (MWideBuild.h).
//
// The reads are gathers of table points; they are built from loads, never a
// gather instruction: a linear read loads each lane's pair t[k], t[k + 1]
// with one 64-bit load, a cubic read each lane's four points t[k - 1] ..
// t[k + 2] with one 128-bit load, and shuffles them into lanes. Where a
// block wraps its indices (the groups of the position reads and of the cubic
// phase read, index 8191 + 1 reading t[0]), the loads run only when no lane
// of the block is at the wrap; a block with one there loads each point by
// itself. The arithmetic is the portable build's, operation for operation
// (no fused step), so every build gives the same bits: 8-lane blocks, then
// one 4-lane block, then the 0 to 3 single elements, which are the portable
// build's tail of the same length.
//
// The phase reads and the positions keep the 32-bit accumulator in integer
// lanes (lane k at a + k d, wrapping), the positions convert it to double
// exactly (its top bit flipped, as a signed value, plus 2^31).

#include "kernels/MOscillatorKernels.h"
#include "kernels/wide/MWideBuild.h"
#include "kernels/wide/MWideDrivers.h"

#include <cstdint>

DRIFT_WIDE_GROUP(MOscillatorKernels)

namespace DRIFT_WIDE_NAMESPACE
{
namespace
{
constexpr std::int32_t indexMask = MOscillatorInterpolator::TableSize - 1;

#include "kernels/MKernelScalars.inc"

// Lane k of a block: t[index[k]] and t[index[k] + 1], one 64-bit load per lane.
inline void LoadPairs(const float* t, const std::int32_t* index, MVec4F& y0, MVec4F& y1)
{
    auto pair = [t](std::int32_t k0, std::int32_t k1)
    {
        const __m128 low = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(t + k0)));
        return _mm_loadh_pi(low, reinterpret_cast<const __m64*>(t + k1));
    };
    const __m128 p01 = pair(index[0], index[1]);
    const __m128 p23 = pair(index[2], index[3]);
    y0 = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0));
    y1 = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1));
}
inline void LoadPairs(const float* t, const std::int32_t* index, MVec8F& y0, MVec8F& y1)
{
    auto pair = [t](std::int32_t k0, std::int32_t k1)
    {
        const __m128 low = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(t + k0)));
        return _mm_loadh_pi(low, reinterpret_cast<const __m64*>(t + k1));
    };
    const __m256 a = _mm256_set_m128(pair(index[4], index[5]), pair(index[0], index[1]));
    const __m256 b = _mm256_set_m128(pair(index[6], index[7]), pair(index[2], index[3]));
    y0 = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    y1 = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
}

// Lane k of a block: t[index[k] - 1] .. t[index[k] + 2], one 128-bit load
// per lane, transposed.
inline void LoadQuads(const float* t, const std::int32_t* index, MVec4F& ym1, MVec4F& y0, MVec4F& y1, MVec4F& y2)
{
    __m128 r0 = _mm_loadu_ps(t + index[0] - 1);
    __m128 r1 = _mm_loadu_ps(t + index[1] - 1);
    __m128 r2 = _mm_loadu_ps(t + index[2] - 1);
    __m128 r3 = _mm_loadu_ps(t + index[3] - 1);
    const __m128 t0 = _mm_unpacklo_ps(r0, r1);
    const __m128 t1 = _mm_unpackhi_ps(r0, r1);
    const __m128 t2 = _mm_unpacklo_ps(r2, r3);
    const __m128 t3 = _mm_unpackhi_ps(r2, r3);
    ym1 = _mm_movelh_ps(t0, t2);
    y0 = _mm_movehl_ps(t2, t0);
    y1 = _mm_movelh_ps(t1, t3);
    y2 = _mm_movehl_ps(t3, t1);
}
inline void LoadQuads(const float* t, const std::int32_t* index, MVec8F& ym1, MVec8F& y0, MVec8F& y1, MVec8F& y2)
{
    auto row = [t, index](int k)
    {
        return _mm256_set_m128(_mm_loadu_ps(t + index[k + 4] - 1), _mm_loadu_ps(t + index[k] - 1));
    };
    const __m256 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const __m256 t0 = _mm256_unpacklo_ps(r0, r1);
    const __m256 t1 = _mm256_unpackhi_ps(r0, r1);
    const __m256 t2 = _mm256_unpacklo_ps(r2, r3);
    const __m256 t3 = _mm256_unpackhi_ps(r2, r3);
    ym1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    y0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    y1 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    y2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
}

// Lane k: t[(index[k] + offset) mod 8192], one load per lane.
template <typename V>
inline V LoadWrapped(const float* t, const std::int32_t* index, std::int32_t offset)
{
    alignas(32) float lane[V::lanes];
    for (int k = 0; k < V::lanes; ++k)
        lane[k] = t[(index[k] + offset) & indexMask];
    return V::Load(lane);
}

// The linear points of wrapped indices (0 .. 8191): index 8191 reads t[0]
// as its upper neighbour, so a block with a lane there loads point by point.
template <typename V>
inline void LinearWrapped(const float* t, typename V::Int index, V& y0, V& y1)
{
    alignas(32) std::int32_t k[V::lanes];
    index.Store(k);
    if (Any(V::Mask(Equal(index, typename V::Int(indexMask)))))
    {
        y0 = LoadWrapped<V>(t, k, 0);
        y1 = LoadWrapped<V>(t, k, 1);
    }
    else
        LoadPairs(t, k, y0, y1);
}

// The cubic points of wrapped indices: index 0 reads t[8191] below it, 8190
// and 8191 read t[0] (and t[1]) above.
template <typename V>
inline void CubicWrapped(const float* t, typename V::Int index, V& ym1, V& y0, V& y1, V& y2)
{
    using I = typename V::Int;
    alignas(32) std::int32_t k[V::lanes];
    index.Store(k);
    const I inside = AndNot(Greater(I(indexMask - 1), index), Equal(index, I(0)));
    if (!All(V::Mask(inside)))
    {
        ym1 = LoadWrapped<V>(t, k, indexMask);
        y0 = LoadWrapped<V>(t, k, 0);
        y1 = LoadWrapped<V>(t, k, 1);
        y2 = LoadWrapped<V>(t, k, 2);
    }
    else
        LoadQuads(t, k, ym1, y0, y1, y2);
}

// The portable build's interpolation formulas, operation for operation.
template <typename V>
inline V Linear(V y0, V y1, V f)
{
    return (y1 - y0) * f + y0;
}
template <typename V>
inline V CubicGroup(V ym1, V y0, V y1, V y2, V f)
{
    return ((V(0.5f) * f * (V(3.0f) * (y0 - y1) - ym1 + y2) + ((V(2.0f) * y1 + ym1) - V(0.5f) * (V(5.0f) * y0 + y2))) *
                f +
            V(0.5f) * (y1 - ym1)) *
               f +
           y0;
}

// The table coordinate of a block of positions: the wrapped index below
// x = position * 8192 (truncated toward zero; NaN and out-of-range lanes give
// 0x80000000, index 0) and the fraction x - index.
template <typename V>
inline typename V::Int CoordinatesOf(V position, V& fraction)
{
    const V x = position * V(8192.0f);
    const typename V::Int i = Truncate(x);
    fraction = x - V::FromInt(i);
    return i & typename V::Int(indexMask);
}

// A single position: x in double precision, the guarded conversion, the low
// 13 bits of the index (the guards t[-1], t[8192], t[8193] serve the ends).
inline const float* TailPoint(const float* t, float position, float& fraction)
{
    const double x = static_cast<double>(position) * 8192.0;
    const std::int32_t i = Truncate(x);
    fraction = static_cast<float>(x - static_cast<double>(i));
    return t + (static_cast<std::uint32_t>(i) & static_cast<std::uint32_t>(indexMask));
}

struct MOsc_GetFrom01ByIndices_Processor
{
    const float* t;

    template <typename V>
    V Block(V position) const
    {
        V f, y0, y1;
        LinearWrapped(t, CoordinatesOf(position, f), y0, y1);
        return Linear(y0, y1, f);
    }
    MVec8F operator()(MVec8F position) const { return Block(position); }
    MVec4F operator()(MVec4F position) const { return Block(position); }
    float operator()(float position) const
    {
        float f;
        const float* y = TailPoint(t, position, f);
        return (y[1] - y[0]) * f + y[0];
    }
};

struct MOsc_GetFrom01CubicByIndices_Processor
{
    const float* t;

    template <typename V>
    V Block(V position) const
    {
        V f, ym1, y0, y1, y2;
        CubicWrapped(t, CoordinatesOf(position, f), ym1, y0, y1, y2);
        return CubicGroup(ym1, y0, y1, y2, f);
    }
    MVec8F operator()(MVec8F position) const { return Block(position); }
    MVec4F operator()(MVec4F position) const { return Block(position); }
    float operator()(float position) const
    {
        float f;
        const float* y = TailPoint(t, position, f);
        return CubicSingle(y[-1], y[0], y[1], y[2], f);
    }
};

// The accumulators a, a + d, ... of a block's lanes, wrapping.
inline MVec8I Accumulators8(std::uint32_t a, std::uint32_t d)
{
    return _mm256_add_epi32(
        _mm256_set1_epi32(static_cast<std::int32_t>(a)),
        _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(static_cast<std::int32_t>(d))));
}
inline MVec4I Accumulators4(std::uint32_t a, std::uint32_t d)
{
    return _mm_add_epi32(_mm_set1_epi32(static_cast<std::int32_t>(a)),
                         _mm_mullo_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(static_cast<std::int32_t>(d))));
}

// The index (top 13 bits) and fraction (low 19 bits, exact) of accumulator lanes.
template <typename V>
inline typename V::Int IndexOf(typename V::Int accumulator)
{
    return ShiftRightLogical<fractionBits>(accumulator);
}
template <typename V>
inline V FractionOf(typename V::Int accumulator)
{
    return V::FromInt(accumulator & typename V::Int(static_cast<std::int32_t>(fractionMask))) * V(0x1p-19f);
}

// Linear along the phase: index 8191 reads the guard t[8192], so every
// block loads its pairs.
template <typename V>
inline V LinearAlong(const float* t, typename V::Int accumulator)
{
    alignas(32) std::int32_t k[V::lanes];
    IndexOf<V>(accumulator).Store(k);
    V y0, y1;
    LoadPairs(t, k, y0, y1);
    return Linear(y0, y1, FractionOf<V>(accumulator));
}

template <typename V>
inline V CubicAlong(const float* t, typename V::Int accumulator)
{
    V ym1, y0, y1, y2;
    CubicWrapped(t, IndexOf<V>(accumulator), ym1, y0, y1, y2);
    return CubicGroup(ym1, y0, y1, y2, FractionOf<V>(accumulator));
}

// The positions acc / (2^32 - 1) of four accumulator lanes, in double
// precision, rounded once to float.
inline __m128 PositionsOf(MVec4I accumulator)
{
    const __m256d whole = _mm256_add_pd(_mm256_cvtepi32_pd(_mm_xor_si128(accumulator.v, _mm_set1_epi32(INT32_MIN))),
                                        _mm256_set1_pd(2147483648.0));
    return _mm256_cvtpd_ps(_mm256_mul_pd(whole, _mm256_set1_pd(fromAccumulator)));
}
} // namespace
} // namespace DRIFT_WIDE_NAMESPACE

using namespace DRIFT_WIDE_NAMESPACE;

void DRIFT_WIDE_NAME(MOsc_GetFrom01ByIndices)(const MOscillatorInterpolator& interpolator, float* out,
                                              const float* positions, int count)
{
    MOsc_GetFrom01ByIndices_Processor processor{interpolator.table};
    MVectorize1to1<float, 16>(processor, out, positions, count);
}

void DRIFT_WIDE_NAME(MOsc_GetFrom01CubicByIndices)(const MOscillatorInterpolator& interpolator, float* out,
                                                   const float* positions, int count)
{
    MOsc_GetFrom01CubicByIndices_Processor processor{interpolator.table};
    MVectorize1to1<float, 16>(processor, out, positions, count);
}

double DRIFT_WIDE_NAME(MOsc_GeneratePositions)(float* positions, double phase, double phaseStep, int count)
{
    std::uint32_t a = ToAccumulator(phase);
    const std::uint32_t d = ToAccumulator(phaseStep);
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const MVec8I lanes = Accumulators8(a, d);
        _mm_storeu_ps(positions + i, PositionsOf(_mm256_castsi256_si128(lanes.v)));
        _mm_storeu_ps(positions + i + 4, PositionsOf(_mm256_extracti128_si256(lanes.v, 1)));
        a += 8 * d;
    }
    for (; i + 4 <= count; i += 4)
    {
        _mm_storeu_ps(positions + i, PositionsOf(Accumulators4(a, d)));
        a += 4 * d;
    }
    for (; i < count; ++i)
    {
        positions[i] = static_cast<float>(FromAccumulator(a));
        a += d;
    }
    // Only single precision: the phase that comes back is float(a) / 2^32.
    return static_cast<double>(static_cast<float>(a) * 0x1p-32f);
}

double DRIFT_WIDE_NAME(MOsc_GetFrom01)(const MOscillatorInterpolator& interpolator, float* out, double phase,
                                       double phaseStep, int count)
{
    const float* t = interpolator.table;
    std::uint32_t a = ToAccumulator(phase);
    const std::uint32_t d = ToAccumulator(phaseStep);
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        LinearAlong<MVec8F>(t, Accumulators8(a, d)).Store(out + i);
        a += 8 * d;
    }
    if (i + 4 <= count)
    {
        LinearAlong<MVec4F>(t, Accumulators4(a, d)).Store(out + i);
        a += 4 * d;
        i += 4;
    }
    for (; i < count; ++i)
    {
        const float* y = t + (a >> fractionBits);
        out[i] = (y[1] - y[0]) * FractionOf(a) + y[0];
        a += d;
    }
    return FromAccumulator(a);
}

double DRIFT_WIDE_NAME(MOsc_GetFrom01Cubic)(const MOscillatorInterpolator& interpolator, float* out, double phase,
                                            double phaseStep, int count)
{
    const float* t = interpolator.table;
    std::uint32_t a = ToAccumulator(phase);
    const std::uint32_t d = ToAccumulator(phaseStep);
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        CubicAlong<MVec8F>(t, Accumulators8(a, d)).Store(out + i);
        a += 8 * d;
    }
    if (i + 4 <= count)
    {
        CubicAlong<MVec4F>(t, Accumulators4(a, d)).Store(out + i);
        a += 4 * d;
        i += 4;
    }
    for (; i < count; ++i)
    {
        const float* y = t + (a >> fractionBits);
        out[i] = CubicSingle(y[-1], y[0], y[1], y[2], FractionOf(a));
        a += d;
    }
    return FromAccumulator(a);
}
