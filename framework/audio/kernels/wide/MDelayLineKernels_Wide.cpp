// The wide builds of the families of MDelayLineKernels.h, one source for
// both (MWideBuild.h). The four-line step runs 8 lanes at a time, the last
// samples as a masked step of 8 (the lanes past the call neither loaded nor
// stored), each lane with the portable build's operations in its order and
// nothing fused: every path gives the portable build's bits. The
// vibrato stores a run of inputs, then reads the run 8 lanes at a time,
// with the portable build's conversions and operations in its order. The
// stretch makes 8 outputs at a time, from consecutive samples where the read
// index rises by one per output, from a window of 8 where it rises by less
// and from a window of 16 otherwise, with the portable build's double
// operations in its order. The tap sum
// and the comb series run tiles of 32 samples as four groups of 8 lanes
// (the comb series 64 as eight where every ring holds that many), every
// tap or stage in turn over a tile, each lane with the portable
// build's products and sums in its order; the tap sum finds every tap's
// start in one pass, reads a block that no tap's read wraps in straight
// from those starts, otherwise runs of tiles that no ring end interrupts
// without moving its reads between them, and a tile that wraps is copied 8
// lanes at a time, masked at each piece's end; in a block that no tap's
// read wraps, each tap asks the caches for its next tile as it reads one.
// The ring of four-line steps runs the step network by network, inlined,
// each network asking for the first samples of its next call's reads.

#include "kernels/MDelayLineKernels.h"
#include "kernels/wide/MWideBuild.h"
#include "kernels/wide/MWideVector.h"

#include <immintrin.h>
#include <string.h>

#include <cstddef>
#include <type_traits>

DRIFT_WIDE_GROUP(MDelayLineKernels)

namespace DRIFT_WIDE_NAMESPACE
{
// Helpers of this source only (a name of their own, for unity batches).
namespace MWideDelayLineDetail
{
// The twelve coefficients in every lane (output, input, feedback).
template <typename V>
struct Gains
{
    V o0, o1, o2, o3, a0, a1, a2, a3, g0, g1, g2, g3;
    explicit Gains(const float* k)
        : o0(k[0]), o1(k[1]), o2(k[2]), o3(k[3]), a0(k[4]), a1(k[5]), a2(k[6]), a3(k[7]), g0(k[8]), g1(k[9]), g2(k[10]),
          g3(k[11])
    {
    }
};

// How the step reaches its samples: all eight lanes at i, or the first
// lanes, the others neither loaded nor stored (masked).
struct AllLanes
{
    MVec8F Load(const float* p, int i) const { return MVec8F::Load(p + i); }
    void Store(MVec8F v, float* p, int i) const { v.Store(p + i); }
};

struct FirstLanes
{
    __m256i mask;

    explicit FirstLanes(int lanes)
        : mask(_mm256_cmpgt_epi32(_mm256_set1_epi32(lanes), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)))
    {
    }
    MVec8F Load(const float* p, int i) const { return MVec8F(_mm256_maskload_ps(p + i, mask)); }
    void Store(MVec8F v, float* p, int i) const { _mm256_maskstore_ps(p + i, mask, v.v); }
};

// Samples i .. i + lanes - 1 of the step, each lane with a single sample's
// operations.
template <typename V, bool Dense, bool Accumulate, class Access>
inline void Step(const Access& access, const Gains<V>& k, float* __restrict out, float* __restrict d0,
                 float* __restrict d1, float* __restrict d2, float* __restrict d3, const float* __restrict s0,
                 const float* __restrict s1, const float* __restrict s2, const float* __restrict s3,
                 const float* __restrict in, int i)
{
    const V v0 = access.Load(s0, i), v1 = access.Load(s1, i), v2 = access.Load(s2, i), v3 = access.Load(s3, i);
    const V sum = (k.o0 * v0 + k.o1 * v1) + (k.o2 * v2 + k.o3 * v3);
    if constexpr (Accumulate)
        access.Store(access.Load(out, i) + sum, out, i);
    else
        access.Store(sum, out, i);
    const V x = access.Load(in, i);
    if constexpr (Dense)
    {
        const V t0 = k.g0 * v0, t1 = k.g1 * v1, t2 = k.g2 * v2, t3 = k.g3 * v3;
        access.Store((t1 - (t0 + t2 + t3)) + k.a0 * x, d0, i);
        access.Store((t2 - (t0 + t1 + t3)) + k.a1 * x, d1, i);
        access.Store((t3 - (t0 + t1 + t2)) + k.a2 * x, d2, i);
        access.Store((t0 - (t1 + t2 + t3)) + k.a3 * x, d3, i);
    }
    else
    {
        access.Store((k.g2 * v2 + k.g1 * v1) + k.a0 * x, d0, i);
        access.Store((-(k.g3 * v3) - k.g0 * v0) + k.a1 * x, d1, i);
        access.Store((-(k.g3 * v3) + k.g0 * v0) + k.a2 * x, d2, i);
        access.Store((k.g1 * v1 - k.g2 * v2) + k.a3 * x, d3, i);
    }
}

// 8 lanes at a time, the last samples as the first lanes of a masked step
// of 8. Inlined into the family's entry: the reverb rings call it once per
// block of 32 samples and more, where a second call's argument copies cost
// a good part of the step.
template <bool Dense, bool Accumulate>
[[gnu::always_inline]] inline void
FourLineStep(float* __restrict out, float* __restrict d0, float* __restrict d1, float* __restrict d2,
             float* __restrict d3, const float* __restrict s0, const float* __restrict s1, const float* __restrict s2,
             const float* __restrict s3, const float* __restrict in, const float* k, int n)
{
    const Gains<MVec8F> g(k);
    const AllLanes all;
    int i = 0;
    for (; n - i >= 8; i += 8)
        Step<MVec8F, Dense, Accumulate>(all, g, out, d0, d1, d2, d3, s0, s1, s2, s3, in, i);
    if (i < n)
        Step<MVec8F, Dense, Accumulate>(FirstLanes(n - i), g, out, d0, d1, d2, d3, s0, s1, s2, s3, in, i);
}

// Copies count samples between arrays that lie apart: up to 32 in line, in
// moves of eight samples without a loop (the last one ending at the piece's
// end, writing some samples a second time with the same values) or one
// masked move, longer pieces through the library's block move. A short
// block's copy through the library took a call and its set-up, and a loop
// of moves would be turned back into that call by the compiler.
inline void CopyApart(float* __restrict to, const float* __restrict from, int count)
{
    if (count > 32)
    {
        ::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(float));
        return;
    }
    if (count >= 8)
    {
        MVec8F::Load(from).Store(to);
        if (count > 16)
        {
            MVec8F::Load(from + 8).Store(to + 8);
            if (count > 24)
                MVec8F::Load(from + 16).Store(to + 16);
        }
        MVec8F::Load(from + count - 8).Store(to + count - 8);
        return;
    }
    if (count > 0)
    {
        const FirstLanes first(count);
        first.Store(first.Load(from, 0), to, 0);
    }
}

// One vibrato read at a (the portable build's arithmetic) from the ring as it
// stands, for a write index of w.
inline float CubicRead(const float* ring, int length, int w, double a)
{
    const int mask = length - 1;
    const int k = static_cast<int>(a);
    const float t = static_cast<float>(a - k);
    const int i = w + length + k;
    const float p0 = ring[(i - 1) & mask];
    const float p1 = ring[i & mask];
    const float p2 = ring[(i + 1) & mask];
    const float p3 = ring[(i + 2) & mask];
    const float c1 = 0.5f * (p2 - p0);
    const float c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
    const float c3 = 0.5f * (p3 - p0) + 1.5f * (p1 - p2);
    return ((c3 * t + c2) * t + c1) * t + p1;
}

// Eight reads j .. j + 7 at positions[j..] + offset, the first for a write
// index of w and each next one index later.
inline void CubicReads8(float* out, const float* ring, int length, int w, const double* positions, __m256d offset)
{
    const __m256d a0 = _mm256_add_pd(_mm256_loadu_pd(positions), offset);
    const __m256d a1 = _mm256_add_pd(_mm256_loadu_pd(positions + 4), offset);
    const __m128i k0 = _mm256_cvttpd_epi32(a0), k1 = _mm256_cvttpd_epi32(a1);
    const __m128 t0 = _mm256_cvtpd_ps(_mm256_sub_pd(a0, _mm256_cvtepi32_pd(k0)));
    const __m128 t1 = _mm256_cvtpd_ps(_mm256_sub_pd(a1, _mm256_cvtepi32_pd(k1)));
    const __m256 t = _mm256_set_m128(t1, t0);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i i =
        _mm256_add_epi32(_mm256_add_epi32(_mm256_set_m128i(k1, k0), lanes), _mm256_set1_epi32(w + length));
    const __m256i i0 = _mm256_and_si256(_mm256_sub_epi32(i, _mm256_set1_epi32(1)), _mm256_set1_epi32(length - 1));
    // Each lane's four samples: where the eight reads start at consecutive
    // indices (a vibrato's whole delay changes far slower than one sample
    // per sample) and none wraps, four loads of eight consecutive samples;
    // else one load per lane where its samples do not wrap, the loads
    // transposed into the four samples' vectors; else one by one (no gather
    // instruction in the kernel families: MWideDrivers.h).
    alignas(32) int at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), i0);
    __m256 p0, p1, p2, p3;
    const __m256i consecutive = _mm256_cmpeq_epi32(i0, _mm256_add_epi32(_mm256_set1_epi32(at[0]), lanes));
    if (at[0] <= length - 11 && _mm256_movemask_ps(_mm256_castsi256_ps(consecutive)) == 0xFF)
    {
        const float* const from = ring + at[0];
        p0 = _mm256_loadu_ps(from);
        p1 = _mm256_loadu_ps(from + 1);
        p2 = _mm256_loadu_ps(from + 2);
        p3 = _mm256_loadu_ps(from + 3);
    }
    else if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(i0, _mm256_set1_epi32(length - 4)))) == 0)
    {
        __m128 q0 = _mm_loadu_ps(ring + at[0]), q1 = _mm_loadu_ps(ring + at[1]), q2 = _mm_loadu_ps(ring + at[2]),
               q3 = _mm_loadu_ps(ring + at[3]);
        __m128 r0 = _mm_loadu_ps(ring + at[4]), r1 = _mm_loadu_ps(ring + at[5]), r2 = _mm_loadu_ps(ring + at[6]),
               r3 = _mm_loadu_ps(ring + at[7]);
        _MM_TRANSPOSE4_PS(q0, q1, q2, q3);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        p0 = _mm256_set_m128(r0, q0);
        p1 = _mm256_set_m128(r1, q1);
        p2 = _mm256_set_m128(r2, q2);
        p3 = _mm256_set_m128(r3, q3);
    }
    else
    {
        alignas(32) float q[4][8];
        const int wrap = length - 1;
        for (int l = 0; l < 8; ++l)
            for (int m = 0; m < 4; ++m)
                q[m][l] = ring[(at[l] + m) & wrap];
        p0 = _mm256_load_ps(q[0]);
        p1 = _mm256_load_ps(q[1]);
        p2 = _mm256_load_ps(q[2]);
        p3 = _mm256_load_ps(q[3]);
    }
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 c1 = _mm256_mul_ps(half, _mm256_sub_ps(p2, p0));
    const __m256 c2 = _mm256_sub_ps(_mm256_add_ps(_mm256_sub_ps(p0, _mm256_mul_ps(_mm256_set1_ps(2.5f), p1)),
                                                  _mm256_mul_ps(_mm256_set1_ps(2.0f), p2)),
                                    _mm256_mul_ps(half, p3));
    const __m256 c3 = _mm256_add_ps(_mm256_mul_ps(half, _mm256_sub_ps(p3, p0)),
                                    _mm256_mul_ps(_mm256_set1_ps(1.5f), _mm256_sub_ps(p1, p2)));
    const __m256 y = _mm256_add_ps(
        _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(c3, t), c2), t), c1), t), p1);
    _mm256_storeu_ps(out, y);
}

// The longest run whose inputs may be stored before its reads: every
// a = positions[j] + offset lies in [run + 1, length - 2), so no read of the
// run reaches a sample stored by a later input of it. 0 where some a lies
// outside [2, length - 2) or is not a number.
inline int StoreAheadRun(const double* positions, double offset, int length, int n)
{
    const __m256d o = _mm256_set1_pd(offset);
    const __m256d low = _mm256_set1_pd(2.0), high = _mm256_set1_pd(length - 2.0);
    __m256d lowest = high;
    __m256d outside = _mm256_setzero_pd();
    int j = 0;
    for (; n - j >= 4; j += 4)
    {
        const __m256d a = _mm256_add_pd(_mm256_loadu_pd(positions + j), o);
        // Ordered comparisons: a NaN is outside.
        outside = _mm256_or_pd(outside, _mm256_cmp_pd(a, low, _CMP_NGE_UQ));
        outside = _mm256_or_pd(outside, _mm256_cmp_pd(a, high, _CMP_NLT_UQ));
        lowest = _mm256_min_pd(lowest, a);
    }
    if (_mm256_movemask_pd(outside) != 0)
        return 0;
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, lowest);
    double least = lanes[0];
    for (int l = 1; l < 4; ++l)
        least = lanes[l] < least ? lanes[l] : least;
    for (; j < n; ++j)
    {
        const double a = positions[j] + offset;
        if (!(a >= 2.0 && a < length - 2.0))
            return 0;
        least = a < least ? a : least;
    }
    return static_cast<int>(least) - 1;
}

// The stretch's read positions and sample reads, 8 outputs at a time.
struct StretchSteps
{
    double span, inverse;
    __m256d spans, inverses;
    int last; // the last old sample: no read goes past it
};

// The blend of the stretch in double for four outputs, rounded to float:
// lower + (upper - lower) * t.
inline __m128 StretchBlend(__m256d lower, __m256d upper, __m256d t)
{
    return _mm256_cvtpd_ps(_mm256_add_pd(lower, _mm256_mul_pd(_mm256_sub_pd(upper, lower), t)));
}

// Outputs base .. base + 7 of the stretch (i0: base .. base + 3 as
// doubles), as the portable build makes them one by one:
// a = (i * span) * inverse, k = trunc(a), then lower + (upper - lower) *
// (a - k) in double, rounded to float. Every read is loaded before the group
// is stored. Where k rises by one from output to output (a change of length
// of a few per cent: all but the groups where the distance between read and
// write moves), the samples k .. k + 8 of the group's first k are read as
// they lie; where it rises by less (a stretch) from the 8 samples from the
// first k on and the 8 after them (within the old samples), by one variable
// permute each; else from the 16 samples from window = min(first k,
// last - 15) on, by variable permutes. False (nothing stored) where the
// reads leave that window or there are fewer than 16 old samples: the
// caller makes the group one output at a time.
inline bool Stretch8(float* p, int base, __m256d i0, const StretchSteps& steps)
{
    const __m256d i1 = _mm256_add_pd(i0, _mm256_set1_pd(4.0));
    const __m256d a0 = _mm256_mul_pd(_mm256_mul_pd(i0, steps.spans), steps.inverses);
    const __m256d a1 = _mm256_mul_pd(_mm256_mul_pd(i1, steps.spans), steps.inverses);
    // The first and last k of the group, from the first and last lanes (k
    // rises with i).
    const int first = _mm_cvttsd_si32(_mm256_castpd256_pd128(a0));
    const __m128d last = _mm256_extractf128_pd(a1, 1);
    const int highest = _mm_cvttsd_si32(_mm_unpackhi_pd(last, last));
    if (highest - first == 7)
    {
        // k = first + lane in every lane: a - k is a - trunc(a) (a >= 0).
        const float* q = p + first;
        const __m256d t0 = _mm256_sub_pd(a0, _mm256_round_pd(a0, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
        const __m256d t1 = _mm256_sub_pd(a1, _mm256_round_pd(a1, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
        const __m256d l0 = _mm256_cvtps_pd(_mm_loadu_ps(q)), l1 = _mm256_cvtps_pd(_mm_loadu_ps(q + 4));
        const __m256d u0 = _mm256_cvtps_pd(_mm_loadu_ps(q + 1)), u1 = _mm256_cvtps_pd(_mm_loadu_ps(q + 5));
        const __m128 y0 = StretchBlend(l0, u0, t0), y1 = StretchBlend(l1, u1, t1);
        _mm_storeu_ps(p + base, y0);
        _mm_storeu_ps(p + base + 4, y1);
        return true;
    }
    if (highest - first < 7 && first + 8 <= steps.last)
    {
        // k rose by less than one per output (a stretch): every read lies in
        // the 8 samples from the first k on, every upper one in the 8 after
        // it, at the same places, so one permute of each makes the group.
        const __m128i k0 = _mm256_cvttpd_epi32(a0), k1 = _mm256_cvttpd_epi32(a1);
        const __m256i lanes = _mm256_sub_epi32(_mm256_set_m128i(k1, k0), _mm256_set1_epi32(first));
        const __m256 lowerSamples = _mm256_permutevar8x32_ps(_mm256_loadu_ps(p + first), lanes);
        const __m256 upperSamples = _mm256_permutevar8x32_ps(_mm256_loadu_ps(p + first + 1), lanes);
        const __m256d t0 = _mm256_sub_pd(a0, _mm256_cvtepi32_pd(k0));
        const __m256d t1 = _mm256_sub_pd(a1, _mm256_cvtepi32_pd(k1));
        const __m128 y0 = StretchBlend(_mm256_cvtps_pd(_mm256_castps256_ps128(lowerSamples)),
                                       _mm256_cvtps_pd(_mm256_castps256_ps128(upperSamples)), t0);
        const __m128 y1 = StretchBlend(_mm256_cvtps_pd(_mm256_extractf128_ps(lowerSamples, 1)),
                                       _mm256_cvtps_pd(_mm256_extractf128_ps(upperSamples, 1)), t1);
        _mm_storeu_ps(p + base, y0);
        _mm_storeu_ps(p + base + 4, y1);
        return true;
    }
    if (steps.last < 15)
        return false;
    const int window = first < steps.last - 15 ? first : steps.last - 15;
    // The last lane's k + 1 is the group's highest read.
    if (highest - window > 14)
        return false;
    const __m128i k0 = _mm256_cvttpd_epi32(a0), k1 = _mm256_cvttpd_epi32(a1);
    const __m256 w0 = _mm256_loadu_ps(p + window), w1 = _mm256_loadu_ps(p + window + 8);
    const __m256i lower = _mm256_sub_epi32(_mm256_set_m128i(k1, k0), _mm256_set1_epi32(window));
    const __m256i upper = _mm256_add_epi32(lower, _mm256_set1_epi32(1));
    const __m256i seven = _mm256_set1_epi32(7);
    // A variable permute reads the low three bits of each index: each half of
    // the window by the same indices, then the half each index lies in.
    const __m256 lowerSamples =
        _mm256_blendv_ps(_mm256_permutevar8x32_ps(w0, lower), _mm256_permutevar8x32_ps(w1, lower),
                         _mm256_castsi256_ps(_mm256_cmpgt_epi32(lower, seven)));
    const __m256 upperSamples =
        _mm256_blendv_ps(_mm256_permutevar8x32_ps(w0, upper), _mm256_permutevar8x32_ps(w1, upper),
                         _mm256_castsi256_ps(_mm256_cmpgt_epi32(upper, seven)));
    const __m256d l0 = _mm256_cvtps_pd(_mm256_castps256_ps128(lowerSamples));
    const __m256d l1 = _mm256_cvtps_pd(_mm256_extractf128_ps(lowerSamples, 1));
    const __m256d u0 = _mm256_cvtps_pd(_mm256_castps256_ps128(upperSamples));
    const __m256d u1 = _mm256_cvtps_pd(_mm256_extractf128_ps(upperSamples, 1));
    const __m256d t0 = _mm256_sub_pd(a0, _mm256_cvtepi32_pd(k0));
    const __m256d t1 = _mm256_sub_pd(a1, _mm256_cvtepi32_pd(k1));
    _mm_storeu_ps(p + base, StretchBlend(l0, u0, t0));
    _mm_storeu_ps(p + base + 4, StretchBlend(l1, u1, t1));
    return true;
}

// One output of the stretch, as the portable build makes it.
inline float StretchAt(const float* p, int i, double span, double inverse)
{
    const double a = static_cast<double>(i) * span * inverse;
    const int k = static_cast<int>(a);
    const double lower = static_cast<double>(p[k]);
    return static_cast<float>(lower + (static_cast<double>(p[k + 1]) - lower) * (a - static_cast<double>(k)));
}
} // namespace MWideDelayLineDetail
} // namespace DRIFT_WIDE_NAMESPACE

using namespace DRIFT_WIDE_NAMESPACE::MWideDelayLineDetail;

void DRIFT_WIDE_NAME(MDelayLines_FourLineStep_Float)(float* out, float* d0, float* d1, float* d2, float* d3,
                                                     const float* s0, const float* s1, const float* s2, const float* s3,
                                                     const float* in, const float* k, int n, char dense,
                                                     char accumulate)
{
    if (n <= 0)
        return;
    if (dense)
    {
        if (accumulate)
            FourLineStep<true, true>(out, d0, d1, d2, d3, s0, s1, s2, s3, in, k, n);
        else
            FourLineStep<true, false>(out, d0, d1, d2, d3, s0, s1, s2, s3, in, k, n);
    }
    else if (accumulate)
        FourLineStep<false, true>(out, d0, d1, d2, d3, s0, s1, s2, s3, in, k, n);
    else
        FourLineStep<false, false>(out, d0, d1, d2, d3, s0, s1, s2, s3, in, k, n);
}

namespace DRIFT_WIDE_NAMESPACE
{
namespace MWideDelayLineDetail
{
// Each network's cursors move on after its step, four pointers in one
// register.
inline void Advance(float** to, const float** from, __m256i bytes)
{
    static_assert(sizeof(float*) == 8, "four pointers fill a register");
    __m256i* const t = reinterpret_cast<__m256i*>(to);
    __m256i* const f = reinterpret_cast<__m256i*>(from);
    _mm256_storeu_si256(t, _mm256_add_epi64(_mm256_loadu_si256(t), bytes));
    _mm256_storeu_si256(f, _mm256_add_epi64(_mm256_loadu_si256(f), bytes));
}

// Asks the caches for the lines that hold p[0] .. p[count - 1] (count > 0):
// a hint, which changes no value. Always inlined: GCC takes a function whose
// only effect is a prefetch for one without effects and drops its calls.
[[gnu::always_inline]] inline void FetchRun(const float* p, int count)
{
    for (int i = 0; i < count; i += 16)
        __builtin_prefetch(p + i);
    __builtin_prefetch(p + count - 1);
}

// How much of each line a network reads its step fetches ahead for the next
// call: the first 32 samples (two or three cache lines). The four reads lie
// far apart, a few lines each at short blocks, too short for the
// processor's own stream detection to start on before they end; past the
// first lines of a longer run it does. Fetching more of each run, or the
// runs the step writes as well, cost more than it saved.
constexpr int FetchedSamples = 32;

// The next call's reads of a network, from its moved cursors (where the
// next chunk of the usual case starts).
[[gnu::always_inline]] inline void FetchReads(const float* const* from, int count)
{
    for (int j = 0; j < 4; ++j)
        FetchRun(from[j], count);
}

// Network b of a ring over count samples: the step, then the first samples
// of the next call's reads asked for, then its cursors moved on. Where the
// count is a constant (Fixed), the next reads lie a constant count on from
// the cursors the step read from, which it still holds: asked for from
// those, the moved cursors need not be taken out of the register that
// moves them. Any other count asks from the moved cursors (an address
// formed per cursor cost more than taking them out).
template <bool Dense, bool Accumulate, bool Fixed>
[[gnu::always_inline]] inline void RingNetwork(float* out, const float* in, float** to, const float** from,
                                               const float* k, int count, int fetched, __m256i bytes)
{
    const float* const s0 = from[0];
    const float* const s1 = from[1];
    const float* const s2 = from[2];
    const float* const s3 = from[3];
    FourLineStep<Dense, Accumulate>(out, to[0], to[1], to[2], to[3], s0, s1, s2, s3, in, k, count);
    if constexpr (Fixed)
    {
        FetchRun(s0 + count, fetched);
        FetchRun(s1 + count, fetched);
        FetchRun(s2 + count, fetched);
        FetchRun(s3 + count, fetched);
        Advance(to, from, bytes);
    }
    else
    {
        Advance(to, from, bytes);
        FetchReads(from, fetched);
    }
}

// Networks b .. blocks - 1 of a ring, the first of them adding where
// Accumulate is set and every later one adding; n is Fixed where that is
// not 0 (the usual chunk of short host blocks, whose steps then run
// without a loop).
template <bool Dense, bool Accumulate, int Fixed>
[[gnu::always_inline]] inline void RingNetworks(float* out, const float* in, float** d, const float** s,
                                                const float* const* k, int b, int blocks, int n)
{
    const int count = Fixed > 0 ? Fixed : n;
    const __m256i bytes = _mm256_set1_epi64x(static_cast<long long>(count) * static_cast<long long>(sizeof(float)));
    const int fetched = count < FetchedSamples ? count : FetchedSamples;
    if (!Accumulate)
    {
        RingNetwork<Dense, false, (Fixed > 0)>(out, in, d, s, k[0], count, fetched, bytes);
        b = 1;
    }
    for (; b < blocks; ++b)
        RingNetwork<Dense, true, (Fixed > 0)>(out, in, d + 4 * b, s + 4 * b, k[b], count, fetched, bytes);
}

// A body of its own for each matrix and first output (reached by a jump):
// in the family's entry together, the four took more instructions.
template <bool Dense, bool Accumulate>
[[gnu::noinline]] void RingOf(float* out, const float* in, float** d, const float** s, const float* const* k,
                              int blocks, int n)
{
    if (n == 32)
        RingNetworks<Dense, Accumulate, 32>(out, in, d, s, k, 0, blocks, n);
    else
        RingNetworks<Dense, Accumulate, 0>(out, in, d, s, k, 0, blocks, n);
}
} // namespace MWideDelayLineDetail
} // namespace DRIFT_WIDE_NAMESPACE

void DRIFT_WIDE_NAME(MDelayLines_FourLineRing_Float)(float* out, const float* in, float** d, const float** s,
                                                     const float* const* k, int blocks, int n, char dense,
                                                     char accumulate)
{
    if (n <= 0 || blocks <= 0)
        return;
    // The first network as the step, then the others adding, each over all
    // of the n samples before the next.
    if (dense)
    {
        if (accumulate)
            RingOf<true, true>(out, in, d, s, k, blocks, n);
        else
            RingOf<true, false>(out, in, d, s, k, blocks, n);
    }
    else if (accumulate)
        RingOf<false, true>(out, in, d, s, k, blocks, n);
    else
        RingOf<false, false>(out, in, d, s, k, blocks, n);
}

void DRIFT_WIDE_NAME(MDelayLines_CubicVibrato_Float)(float* out, const float* in, float* ring, int length,
                                                     int writeIndex, const double* positions, double offset, int n)
{
    if (n <= 0)
        return;
    const int mask = length - 1;
    int w = writeIndex;
    const int run = StoreAheadRun(positions, offset, length, n);
    if (run < 8)
    {
        for (int j = 0; j < n; ++j)
        {
            const float x = in[j];
            out[j] = CubicRead(ring, length, w, positions[j] + offset);
            ring[w] = x;
            w = (w + 1) & mask;
        }
        return;
    }
    const __m256d o = _mm256_set1_pd(offset);
    for (int done = 0; done < n;)
    {
        const int c = n - done < run ? n - done : run;
        // The run's inputs first (out may be in), in at most two pieces of the ring.
        for (int j = 0; j < c;)
        {
            const int at = (w + j) & mask;
            const int piece = c - j < length - at ? c - j : length - at;
            CopyApart(ring + at, in + done + j, piece);
            j += piece;
        }
        int j = 0;
        for (; c - j >= 8; j += 8)
            CubicReads8(out + done + j, ring, length, w + j, positions + done + j, o);
        for (; j < c; ++j)
            out[done + j] = CubicRead(ring, length, w + j, positions[done + j] + offset);
        w = (w + c) & mask;
        done += c;
    }
}

void DRIFT_WIDE_NAME(MDelayLines_Stretch_Float)(float* p, int oldLength, int newLength)
{
    if (newLength < 2 || oldLength == newLength || oldLength <= 0)
        return;
    const int m = newLength - 1;
    if (oldLength == 1)
    {
        for (int i = 1; i < newLength; ++i)
            p[i] = p[0];
        return;
    }
    const double inverse = 1.0 / static_cast<double>(m);
    const double span = static_cast<double>(oldLength - 1);
    const StretchSteps steps{span, inverse, _mm256_set1_pd(span), _mm256_set1_pd(inverse), oldLength - 1};
    const __m256d eight = _mm256_set1_pd(8.0);
    if (oldLength > newLength)
    {
        // Squeezing reads ahead of what it writes: ascending order, a group's
        // reads from its first output's index on.
        int i = 1;
        // Beyond a squeeze by 2 no group's reads fit the window: one by one.
        const int grouped = span > 2.0 * static_cast<double>(m) ? 1 : m;
        __m256d lanes = _mm256_setr_pd(1.0, 2.0, 3.0, 4.0);
        for (; grouped - i >= 8; i += 8, lanes = _mm256_add_pd(lanes, eight))
            if (!Stretch8(p, i, lanes, steps))
                for (int j = i; j < i + 8; ++j)
                    p[j] = StretchAt(p, j, span, inverse);
        for (; i < m; ++i)
            p[i] = StretchAt(p, i, span, inverse);
        p[m] = p[oldLength - 1];
    }
    else
    {
        // Stretching reads behind what it writes: descending order, a group's
        // reads up to its last output's index.
        p[m] = p[oldLength - 1];
        int i = newLength - 2;
        double from = static_cast<double>(i - 7);
        __m256d lanes = _mm256_setr_pd(from, from + 1.0, from + 2.0, from + 3.0);
        for (; i >= 8; i -= 8, lanes = _mm256_sub_pd(lanes, eight))
            if (!Stretch8(p, i - 7, lanes, steps))
                for (int j = i; j > i - 8; --j)
                    p[j] = StretchAt(p, j, span, inverse);
        for (; i >= 1; --i)
            p[i] = StretchAt(p, i, span, inverse);
    }
}

namespace DRIFT_WIDE_NAMESPACE
{
// Helpers of the tap sum and the comb series (a name of their own, for
// unity batches).
namespace MWideTapDetail
{
// The samples the loops take at a time, every tap or stage in turn over
// one tile of four groups of 8 lanes: the tile's sums stay in registers
// across the taps, and each ring is read (and written) once per tile.
constexpr int Tile = 32;
constexpr int TileGroups = Tile / 8;
// The comb series' tile where no ring is shorter.
constexpr int LongTile = 64;

// The first `lanes` (1 to 8) lanes of a mask.
inline __m256i LanesUpTo(int lanes)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(lanes), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// count samples from p to q, 8 at a time: the last group reads only the
// samples left (masked), and writes all 8 lanes, so q holds 7 samples more.
inline void CopyInto(float* q, const float* p, int count)
{
    for (int i = 0; i < count; i += 8)
    {
        const int left = count - i;
        const __m256 v = left >= 8 ? _mm256_loadu_ps(p + i) : _mm256_maskload_ps(p + i, LanesUpTo(left));
        _mm256_storeu_ps(q + i, v);
    }
}

// count samples from p to q, 8 at a time, writing only those (masked).
inline void CopyOut(float* q, const float* p, int count)
{
    for (int i = 0; i < count; i += 8)
    {
        const int left = count - i;
        const __m256 v = _mm256_loadu_ps(p + i);
        if (left >= 8)
            _mm256_storeu_ps(q + i, v);
        else
            _mm256_maskstore_ps(q + i, LanesUpTo(left), v);
    }
}

// The scratch a window is copied into: a tile and the lanes a group of 8
// writes past its end.
constexpr int ScratchSize = Tile + 8;

// Asks the caches for the tile after the one a tap reads from f: 32
// samples, two lines a tile, so a tap that asks at every tile has every
// line of its run asked for, the next call's first tile by the block's last
// (the next call reads on where this one ends). The taps are many runs far
// apart, a few lines each, which the processor's own stream detection does
// not follow. A hint: no value changes.
[[gnu::always_inline]] inline void FetchNextTile(const float* f)
{
    __builtin_prefetch(f + Tile);
    __builtin_prefetch(f + Tile + 16);
}

// The m samples of a ring of length d from index on (m <= d, so they wrap
// at most once): where they lie in the ring when they do not wrap, else a
// copy of them in order in scratch (m + 8 floats: the piece up to the
// ring's end, then the piece from its start).
template <class Sample>
inline Sample* Window(Sample* ring, int d, int index, int m, float* scratch)
{
    const int first = d - index;
    if (first >= m) [[likely]]
        return ring + index;
    CopyInto(scratch, ring + index, first);
    CopyInto(scratch + first, ring, m - first);
    return scratch;
}

// Stores a window that Window copied back to where it came from.
inline void StoreWindow(float* ring, int d, int index, int m, const float* window, const float* scratch)
{
    if (window != scratch) [[likely]]
        return;
    const int first = d - index;
    CopyOut(ring + index, scratch, first);
    CopyOut(ring, scratch + first, m - first);
}

// The index m samples further on in a ring of length d (m <= d).
inline int Advance(int index, int m, int d)
{
    index += m;
    return index >= d ? index - d : index;
}

// The tap sum for a ring shorter than a tile: in pieces within which no
// tap wraps, each summed sample by sample in the same order.
inline void SumTapsInPieces(const float* ring, int d, int taps, const int* start, const float* gains, float* out,
                            int count)
{
    const float* from[MDelayLines_TapLimit];
    for (int at = 0; at < count;)
    {
        int end = count;
        for (int k = 0; k < taps; ++k)
        {
            long long index = static_cast<long long>(start[k]) + at;
            if (index >= d)
                index %= d;
            const long long left = at + (d - index);
            end = left < end ? static_cast<int>(left) : end;
            from[k] = ring + index;
        }
        const int length = end - at;
        float* const to = out + at;
        int i = 0;
        for (; length - i >= 8; i += 8)
        {
            MVec8F sum = MVec8F::Load(from[0] + i) * MVec8F(gains[0]);
            for (int k = 1; k < taps; ++k)
                sum = sum + MVec8F::Load(from[k] + i) * MVec8F(gains[k]);
            sum.Store(to + i);
        }
        for (; i < length; ++i)
        {
            float sum = from[0][i] * gains[0];
            for (int k = 1; k < taps; ++k)
                sum = sum + from[k][i] * gains[k];
            to[i] = sum;
        }
        at = end;
    }
}

// The series over the block, every stage in turn over a tile, so that a
// tile's values stay in registers from stage to stage. No ring is shorter
// than a tile, so every sample a tile reads was written before the tile:
// each sample goes through the same operations in the same order as when
// each stage runs over the whole block before the next. A stage's tile
// lies where it is in the ring, or is copied where the ring wraps within
// it; the stage fetches ahead the tile after. T is the tile (a multiple of
// 8): the series takes the long tile when every ring and the block hold
// one (what each sample goes through does not depend on the tile), which
// visits each ring half as often and gives each stage twice the
// independent work while its values pass on to the next.
template <int T>
inline void CombTiles(float* out, const float* in, float* const* rings, const int* lengths, int* positions,
                      const float* feedbacks, const float* gains, int stages, float firstGain, int n)
{
    float scratch[T + 8];
    // Stage k over its next m samples (m <= length) through body(w): w is
    // where they lie in the ring, or their copy where the ring wraps within
    // them, stored back after; the stage's position moves on by m. The
    // usual case (no wrap) tests nothing after the body.
    auto stage = [&](int k, int m, auto&& body)
    {
        const int length = lengths[k];
        const int index = positions[k];
        const int after = index + m;
        float* const ring = rings[k];
        if (after <= length) [[likely]]
        {
            positions[k] = after == length ? 0 : after;
            float* const w = ring + index;
            for (int ahead = 0; ahead < T; ahead += 16)
                __builtin_prefetch(w + T + ahead, 1);
            body(w);
            return;
        }
        positions[k] = after - length;
        float* const w = Window(ring, length, index, m, scratch);
        body(w);
        StoreWindow(ring, length, index, m, w, scratch);
    };
    int at = 0;
    for (; at + T <= n; at += T)
    {
        MVec8F v[T / 8];
        {
            const MVec8F a(feedbacks[0]), c(firstGain);
            stage(0, T,
                  [&](float* w)
                  {
                      for (int j = 0; j < T / 8; ++j)
                      {
                          const MVec8F t = a * MVec8F::Load(w + 8 * j);
                          (MVec8F::Load(in + at + 8 * j) + t).Store(w + 8 * j);
                          v[j] = t * c;
                      }
                  });
        }
        for (int k = 1; k < stages; ++k)
        {
            const MVec8F a(feedbacks[k]), c(gains[k]);
            stage(k, T,
                  [&](float* w)
                  {
                      for (int j = 0; j < T / 8; ++j)
                      {
                          const MVec8F u = a * MVec8F::Load(w + 8 * j) + v[j];
                          u.Store(w + 8 * j);
                          v[j] = u * c;
                      }
                  });
        }
        for (int j = 0; j < T / 8; ++j)
            v[j].Store(out + at + 8 * j);
    }
    if (at == n)
        return;
    const int m = n - at;
    float v[T];
    for (int k = 0; k < stages; ++k)
    {
        const float a = feedbacks[k];
        if (k == 0)
            stage(k, m,
                  [&](float* w)
                  {
                      for (int i = 0; i < m; ++i)
                      {
                          const float t = a * w[i];
                          w[i] = in[at + i] + t;
                          v[i] = t * firstGain;
                      }
                  });
        else
        {
            const float c = gains[k];
            stage(k, m,
                  [&](float* w)
                  {
                      for (int i = 0; i < m; ++i)
                      {
                          const float u = a * w[i] + v[i];
                          w[i] = u;
                          v[i] = u * c;
                      }
                  });
        }
    }
    for (int i = 0; i < m; ++i)
        out[at + i] = v[i];
}

// The series stage after stage over the block, sample by sample (a ring
// shorter than a tile): the same values, since a stage reads only its own
// ring and the stage before's value of the same sample.
inline void CombStages(float* out, const float* in, float* const* rings, const int* lengths, int* positions,
                       const float* feedbacks, const float* gains, int stages, float firstGain, int n)
{
    for (int k = 0; k < stages; ++k)
    {
        float* const ring = rings[k];
        const int d = lengths[k];
        int p = positions[k];
        const float a = feedbacks[k];
        const float c = gains[k];
        for (int i = 0; i < n; ++i)
        {
            const float w = ring[p];
            if (k == 0)
            {
                const float t = a * w;
                ring[p] = in[i] + t;
                out[i] = t * firstGain;
            }
            else
            {
                const float u = a * w + out[i];
                ring[p] = u;
                out[i] = u * c;
            }
            p = p + 1 == d ? 0 : p + 1;
        }
        positions[k] = p;
    }
}
} // namespace MWideTapDetail
} // namespace DRIFT_WIDE_NAMESPACE

void DRIFT_WIDE_NAME(MDelayLines_TapSum_Float)(float* out, const float* ring, int length, int position,
                                               const int* delays, const float* gains, int taps, int n)
{
    using namespace DRIFT_WIDE_NAMESPACE;
    using namespace DRIFT_WIDE_NAMESPACE::MWideTapDetail;
    if (n <= 0)
        return;
    const int d = length;
    if (taps <= 0 || d <= 0 || ring == nullptr)
    {
        for (int i = 0; i < n; ++i)
            out[i] = 0.0f;
        return;
    }
    taps = taps < MDelayLines_TapLimit ? taps : MDelayLines_TapLimit;
    // Where tap k starts in the ring.
    auto startOf = [&](int k)
    {
        long long at = static_cast<long long>(position) - delays[k] - n;
        if (at < 0)
            at += d;
        if (at < 0 || at >= d)
        {
            at %= d;
            if (at < 0)
                at += d;
        }
        return static_cast<int>(at);
    };
    // Every tap's start at once, and the fewest samples a tap reads before
    // the ring's end. With the position inside the ring, the block no
    // longer than the ring and every delay at most the ring's length (a
    // ring of at most 2^29 samples), position - n - delay lies in
    // [-2 length, length), so the 32-bit lanes hold it and one length added
    // to a negative start gives startOf's index, or a start still negative
    // where the modulo is needed: those few blocks take startOf itself.
    int index[MDelayLines_TapLimit];
    int fewest = d;
    bool inRange = position >= 0 && position < d && n <= d && d <= (1 << 29);
    if (inRange)
    {
        // Eight taps at a time, the last group's lanes past the taps
        // neither loaded nor counted (their starts land in index's spare
        // room, never read); a whole group needs no mask.
        const __m256i length = _mm256_set1_epi32(d);
        const __m256i behind = _mm256_set1_epi32(position - n);
        const __m256i zero = _mm256_setzero_si256();
        __m256i least = length;
        __m256i outside = zero;
        auto group = [&](auto whole, int k)
        {
            constexpr bool Whole = decltype(whole)::value;
            __m256i delay;
            __m256i lanes = zero;
            if constexpr (Whole)
                delay = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(delays + k));
            else
            {
                lanes = LanesUpTo(taps - k);
                delay = _mm256_castps_si256(_mm256_maskload_ps(reinterpret_cast<const float*>(delays + k), lanes));
            }
            __m256i at = _mm256_sub_epi32(behind, delay);
            at = _mm256_add_epi32(at, _mm256_and_si256(_mm256_cmpgt_epi32(zero, at), length));
            // A delay below 0 or above the length, or a start still
            // negative: the sign of length - delay (which cannot overflow
            // for a delay of at least 0), of the delay or of the start.
            __m256i bad = _mm256_or_si256(_mm256_or_si256(_mm256_sub_epi32(length, delay), delay), at);
            if constexpr (!Whole)
                bad = _mm256_and_si256(bad, lanes);
            outside = _mm256_or_si256(outside, bad);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(index + k), at);
            // The lanes past the taps count as the whole length.
            least = _mm256_min_epi32(least, _mm256_sub_epi32(length, Whole ? at : _mm256_and_si256(at, lanes)));
        };
        int k = 0;
        for (; taps - k >= 8; k += 8)
            group(std::true_type{}, k);
        if (k < taps)
            group(std::false_type{}, k);
        // The least of the eight lanes (none above the length).
        least = _mm256_min_epi32(least, _mm256_permute2x128_si256(least, least, 1));
        least = _mm256_min_epi32(least, _mm256_shuffle_epi32(least, _MM_SHUFFLE(1, 0, 3, 2)));
        least = _mm256_min_epi32(least, _mm256_shuffle_epi32(least, _MM_SHUFFLE(2, 3, 0, 1)));
        fewest = _mm256_cvtsi256_si32(least);
        inRange = _mm256_movemask_ps(_mm256_castsi256_ps(outside)) == 0;
    }
    if (!inRange)
    {
        fewest = d;
        for (int k = 0; k < taps; ++k)
        {
            index[k] = startOf(k);
            const int left = d - index[k];
            fewest = left < fewest ? left : fewest;
        }
    }
    if (d < Tile)
    {
        SumTapsInPieces(ring, d, taps, index, gains, out, n);
        return;
    }
    // Where each tap's next samples start in the ring (its end where the
    // tap has just reached it).
    const float* from[MDelayLines_TapLimit];
    const float* const end = ring + d;
    float scratch[ScratchSize];
    // One tile of the sum into to: tap k's samples at tile(k), taken in
    // the taps' order (every product and sum rounded on its own).
    auto sumTile = [&](float* to, auto&& tile)
    {
        MVec8F sum[TileGroups];
        {
            const float* const f = tile(0);
            const MVec8F g0(gains[0]);
            for (int j = 0; j < TileGroups; ++j)
                sum[j] = MVec8F::Load(f + 8 * j) * g0;
        }
        for (int k = 1; k < taps; ++k)
        {
            const float* const f = tile(k);
            const MVec8F gk(gains[k]);
            for (int j = 0; j < TileGroups; ++j)
                sum[j] = sum[j] + MVec8F::Load(f + 8 * j) * gk;
        }
        for (int j = 0; j < TileGroups; ++j)
            sum[j].Store(to + 8 * j);
    };
    int at = 0;
    if (fewest >= n)
    {
        // No tap's read reaches the ring's end in this block (a block short
        // against the ring, nearly always): the tiles and the last piece
        // read every tap where it lies.
        for (; at + Tile <= n; at += Tile)
        {
            // Two taps a turn: each lane still adds its taps in order.
            const float* const base = ring + at;
            MVec8F sum[TileGroups];
            {
                const float* const f = base + index[0];
                FetchNextTile(f);
                const MVec8F g0(gains[0]);
                for (int j = 0; j < TileGroups; ++j)
                    sum[j] = MVec8F::Load(f + 8 * j) * g0;
            }
            int k = 1;
            for (; taps - k >= 2; k += 2)
            {
                const float* const f = base + index[k];
                const float* const h = base + index[k + 1];
                FetchNextTile(f);
                FetchNextTile(h);
                const MVec8F gf(gains[k]), gh(gains[k + 1]);
                for (int j = 0; j < TileGroups; ++j)
                    sum[j] = sum[j] + MVec8F::Load(f + 8 * j) * gf;
                for (int j = 0; j < TileGroups; ++j)
                    sum[j] = sum[j] + MVec8F::Load(h + 8 * j) * gh;
            }
            if (k < taps)
            {
                const float* const f = base + index[k];
                FetchNextTile(f);
                const MVec8F gf(gains[k]);
                for (int j = 0; j < TileGroups; ++j)
                    sum[j] = sum[j] + MVec8F::Load(f + 8 * j) * gf;
            }
            for (int j = 0; j < TileGroups; ++j)
                sum[j].Store(out + at + 8 * j);
        }
        if (at < n)
        {
            const int m = n - at;
            float sum[Tile];
            const float* f = ring + index[0] + at;
            for (int i = 0; i < m; ++i)
                sum[i] = f[i] * gains[0];
            for (int k = 1; k < taps; ++k)
            {
                f = ring + index[k] + at;
                const float gk = gains[k];
                for (int i = 0; i < m; ++i)
                    sum[i] = sum[i] + f[i] * gk;
            }
            for (int i = 0; i < m; ++i)
                out[at + i] = sum[i];
        }
        return;
    }
    if (n >= Tile)
    {
        // The first tile from the taps' starts: a tap whose read wraps
        // within it reads a copy.
        auto first = [&](int k) -> const float*
        {
            const int start = index[k];
            if (d - start >= Tile) [[likely]]
            {
                from[k] = ring + start + Tile;
                return ring + start;
            }
            from[k] = ring + Advance(start, Tile, d);
            return Window(ring, d, start, Tile, scratch);
        };
        sumTile(out, first);
        at = Tile;
        if (at == n)
            return;
    }
    else
        for (int k = 0; k < taps; ++k)
            from[k] = ring + index[k];
    while (at + Tile <= n)
    {
        // The tiles that every tap reads before the ring wraps: they lie
        // where the taps' reads start, one after the other.
        long long fewest = n - at;
        for (int k = 0; k < taps; ++k)
        {
            const long long left = end - from[k];
            fewest = left < fewest ? left : fewest;
        }
        const int run = static_cast<int>(fewest / Tile);
        if (run > 0)
        {
            for (int t = 0; t < run; ++t, at += Tile)
            {
                const int o = t * Tile;
                sumTile(out + at, [&](int k) { return from[k] + o; });
            }
            // A block that ends with the run needs the reads no further.
            if (at == n)
                return;
            for (int k = 0; k < taps; ++k)
                from[k] += run * Tile;
            continue;
        }
        // A tap's read wraps within the tile: that tap reads a copy.
        auto next = [&](int k) -> const float*
        {
            const float* const f = from[k];
            const int left = static_cast<int>(end - f);
            if (left >= Tile) [[likely]]
            {
                from[k] = f + Tile;
                return f;
            }
            const int index = left > 0 ? d - left : 0;
            from[k] = ring + Advance(index, Tile, d);
            return Window(ring, d, index, Tile, scratch);
        };
        sumTile(out + at, next);
        at += Tile;
    }
    if (at < n)
    {
        const int m = n - at;
        auto start = [&](int k)
        {
            const int index = static_cast<int>(from[k] - ring);
            return index < d ? index : 0;
        };
        float sum[Tile];
        const float* f = Window(ring, d, start(0), m, scratch);
        for (int i = 0; i < m; ++i)
            sum[i] = f[i] * gains[0];
        for (int k = 1; k < taps; ++k)
        {
            f = Window(ring, d, start(k), m, scratch);
            const float gk = gains[k];
            for (int i = 0; i < m; ++i)
                sum[i] = sum[i] + f[i] * gk;
        }
        for (int i = 0; i < m; ++i)
            out[at + i] = sum[i];
    }
}

void DRIFT_WIDE_NAME(MDelayLines_CombSeries_Float)(float* out, const float* in, float* const* rings, const int* lengths,
                                                   int* positions, const float* feedbacks, const float* gains,
                                                   int stages, float firstGain, int n)
{
    using namespace DRIFT_WIDE_NAMESPACE;
    using namespace DRIFT_WIDE_NAMESPACE::MWideTapDetail;
    if (n <= 0)
        return;
    if (stages <= 0)
    {
        for (int i = 0; i < n; ++i)
            out[i] = 0.0f;
        return;
    }
    stages = stages < MDelayLines_TapLimit ? stages : MDelayLines_TapLimit;
    int shortest = lengths[0];
    for (int k = 1; k < stages; ++k)
        shortest = lengths[k] < shortest ? lengths[k] : shortest;
    if (shortest >= LongTile && n >= LongTile)
        CombTiles<LongTile>(out, in, rings, lengths, positions, feedbacks, gains, stages, firstGain, n);
    else if (shortest >= Tile)
        CombTiles<Tile>(out, in, rings, lengths, positions, feedbacks, gains, stages, firstGain, n);
    else
        CombStages(out, in, rings, lengths, positions, feedbacks, gains, stages, firstGain, n);
}
