// The wide builds of the families of MStereoKernels.h, one source for both
// (MWideBuild.h). Plain loops 8 lanes wide over the sample pairs; each
// output is a sum of two products, one rounded and one fused, and the
// coefficients are formed with fused steps, so the results may differ from
// the portable build's in the last bits. The constant-power scale of the
// steady width comes from the reciprocal square-root estimate refined once.

#include "kernels/MStereoKernels.h"
#include "kernels/wide/MWideBuild.h"
#include "kernels/wide/MWideLoops.h"

#include "MIpp.h"

#include <type_traits>

DRIFT_WIDE_GROUP(MStereoKernels)

namespace DRIFT_WIDE_NAMESPACE
{
namespace
{
#include "kernels/MKernelScalars.inc"
} // namespace

// Helpers of this source only (a name of their own, for unity batches).
namespace MWideStereoDetail
{
template <typename V>
struct Pair
{
    V left;
    V right;
};

// The four coefficients of a mix: outL = inL * ll + inR * rl,
// outR = inL * lr + inR * rr, the second product of each rounded and the
// first fused.
template <typename V>
struct Matrix
{
    V ll, rl, lr, rr;

    Pair<V> Apply(V l, V r) const { return {MulAdd(l, ll, r * rl), MulAdd(l, lr, r * rr)}; }
};

// The panorama matrix of gain g and position p, chosen per element (per
// lane): p >= 0 (false for NaN) fades the left input out of the left output
// into the right one, p < 0 the mirror image. g (1 - p) and g (1 + p) are
// each one fused step.
inline Matrix<float> PanMatrix(float g, float p)
{
    if (p >= 0.0f)
        return {NegMulAdd(p, g, g), 0.0f, p * g, g};
    return {g, -g * p, 0.0f, MulAdd(p, g, g)};
}
template <typename V>
requires(!std::is_same_v<V, float>) inline Matrix<V> PanMatrix(V g, V p)
{
    const V right = GreaterEqual(p, V(0.0f));
    const V zero(0.0f);
    return {Select(right, NegMulAdd(p, g, g), g), Select(right, zero, -g * p), Select(right, p * g, zero),
            Select(right, g, MulAdd(p, g, g))};
}

// The pan-law factor 1 + (law - 1) |p|, one fused step.
template <typename V>
V LawFactor(V law, V p)
{
    return MulAdd(law - V(1.0f), Abs(p), V(1.0f));
}

template <typename V>
Matrix<V> Broadcast(const Matrix<float>& c)
{
    return {V(c.ll), V(c.rl), V(c.lr), V(c.rr)};
}

Matrix<float> Scaled(const Matrix<float>& c, float t)
{
    return {c.ll * t, c.rl * t, c.lr * t, c.rr * t};
}

// The constant-power scale 0.5 / sqrt(0.5 w^2 + 0.5): N formed in one fused
// step, y the reciprocal square-root estimate of N, one Newton step halved:
// 0.25 y (3 - N y^2).
float EqualPowerScale(float w)
{
    const float n = MulAdd(0.5f * w, w, 0.5f);
    const float y = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(n)));
    return (0.25f * y) * NegMulAdd(n, y * y, 3.0f);
}

// The loop over the pairs: (outL, outR)[i] = mix(index, l, r) with l and r
// the inputs, each first multiplied by gain[i] when Gain, and added to the
// outputs when Add: old + (the mix), or, for a mix that carries a factor
// (Scaled: mix returns the sums and the factor t), old + t * sums fused.
// Every block loads all its inputs before it stores, so the outputs may be
// the inputs, crossed or not; where an output overlaps an input or the
// other output shifted against it, the pairs go one by one.
template <bool Add, bool Gain, typename Op>
void PairLoop(float* outL, float* outR, const float* inL, const float* inR, int n, const float* gain, const Op& mix)
{
    auto element = [&](auto index, auto l, auto r, auto g, auto oldL, auto oldR)
    {
        if constexpr (Gain)
        {
            l = l * g;
            r = r * g;
        }
        auto out = mix(index, l, r);
        if constexpr (Add)
        {
            out.left = oldL + out.left;
            out.right = oldR + out.right;
        }
        return out;
    };
    auto step = [&](auto lanes, int i)
    {
        using V = decltype(lanes);
        const V g = Gain ? V::Load(gain + i) : V(1.0f);
        const V oldL = Add ? V::Load(outL + i) : V(0.0f);
        const V oldR = Add ? V::Load(outR + i) : V(0.0f);
        const auto out = element(MWideIndex<V>{i}, V::Load(inL + i), V::Load(inR + i), g, oldL, oldR);
        out.left.Store(outL + i);
        out.right.Store(outR + i);
    };
    const bool shifted = MWidePartlyOverlaps(outL, inL, n) || MWidePartlyOverlaps(outL, inR, n) ||
                         MWidePartlyOverlaps(outR, inL, n) || MWidePartlyOverlaps(outR, inR, n) ||
                         MWidePartlyOverlaps(outL, outR, n) ||
                         (Gain && (MWidePartlyOverlaps(outL, gain, n) || MWidePartlyOverlaps(outR, gain, n)));
    int i = 0;
    if (!shifted)
    {
        for (; n - i >= 16; i += 16)
        {
            step(MVec8F(0.0f), i);
            step(MVec8F(0.0f), i + 8);
        }
        for (; n - i >= 8; i += 8)
            step(MVec8F(0.0f), i);
        if (n - i >= 4)
        {
            step(MVec4F(0.0f), i);
            i += 4;
        }
    }
    for (; i < n; ++i)
    {
        const auto out = element(i, inL[i], inR[i], Gain ? gain[i] : 1.0f, Add ? outL[i] : 0.0f, Add ? outR[i] : 0.0f);
        outL[i] = out.left;
        outR[i] = out.right;
    }
}

// One loop for each combination of the add flag and the gain array.
template <typename Op>
void PairLoop(float* outL, float* outR, const float* inL, const float* inR, int n, char add, const float* gain,
              const Op& mix)
{
    if (n <= 0)
        return;
    if (add)
    {
        if (gain)
            PairLoop<true, true>(outL, outR, inL, inR, n, gain, mix);
        else
            PairLoop<true, false>(outL, outR, inL, inR, n, gain, mix);
    }
    else if (gain)
        PairLoop<false, true>(outL, outR, inL, inR, n, gain, mix);
    else
        PairLoop<false, false>(outL, outR, inL, inR, n, gain, mix);
}

// A mix with the same coefficients for every pair.
void SteadyMix(float* outL, float* outR, const float* inL, const float* inR, int n, char add, const float* gain,
               const Matrix<float>& c)
{
    const Matrix<float> single = c;
    const Matrix<MVec8F> wide = Broadcast<MVec8F>(c);
    const Matrix<MVec4F> half = Broadcast<MVec4F>(c);
    PairLoop(outL, outR, inL, inR, n, add, gain,
             [&](auto, auto l, auto r)
             {
                 using V = decltype(l);
                 if constexpr (std::is_same_v<V, float>)
                     return single.Apply(l, r);
                 else if constexpr (std::is_same_v<V, MVec8F>)
                     return wide.Apply(l, r);
                 else
                     return half.Apply(l, r);
             });
}

// The width coefficients of the interpolated width in double precision,
// each rounded to float, as the portable build forms them: without constant
// power A = c * 0.5 + 0.5, B = 0.5 - c * 0.5; with it
// G = float(0.5 / sqrt(c * c * 0.5 + 0.5)), A = (c + 1) G, B = (1 - c) G.
struct WidthCoefficients
{
    double a, b;
};
inline WidthCoefficients WidthPair(double c, bool constantPower)
{
    if (!constantPower)
        return {RoundToFloat(c * 0.5 + 0.5), RoundToFloat(0.5 - c * 0.5)};
    const double g = RoundToFloat(0.5 / __builtin_sqrt(c * c * 0.5 + 0.5));
    return {RoundToFloat((c + 1.0) * g), RoundToFloat((1.0 - c) * g)};
}
// Four neighbouring pairs in double lanes, as floats.
inline Pair<MVec4F> WidthPairs(__m256d c, bool constantPower)
{
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d one = _mm256_set1_pd(1.0);
    if (!constantPower)
        return {_mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(c, half), half)),
                _mm256_cvtpd_ps(_mm256_sub_pd(half, _mm256_mul_pd(c, half)))};
    const __m256d root = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(c, c), half), half));
    const __m256d g = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_div_pd(half, root)));
    return {_mm256_cvtpd_ps(_mm256_mul_pd(_mm256_add_pd(c, one), g)),
            _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_sub_pd(one, c), g))};
}
// The ramp start + i * step of four elements from first on, in double.
inline __m256d DoubleRamp(double start, double step, int first)
{
    const __m256d index = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(first)), _mm256_setr_pd(0.0, 1.0, 2.0, 3.0));
    return _mm256_add_pd(_mm256_set1_pd(start), _mm256_mul_pd(index, _mm256_set1_pd(step)));
}

// Copies of the two channels where the outputs differ from the inputs. The
// right input is read before the left output overwrites it, so outputs that
// cross over onto the inputs keep both channels (exchanged through
// registers when both cross).
void CopyPair(float* outL, float* outR, const float* inL, const float* inR, int n)
{
    if (outL == inR && outR == inL && outL != outR)
    {
        int i = 0;
        for (; n - i >= 8; i += 8)
        {
            const MVec8F l = MVec8F::Load(inL + i);
            const MVec8F r = MVec8F::Load(inR + i);
            l.Store(outL + i);
            r.Store(outR + i);
        }
        for (; i < n; ++i)
        {
            const float l = inL[i];
            const float r = inR[i];
            outL[i] = l;
            outR[i] = r;
        }
        return;
    }
    if (outL == inR)
    {
        if (outR != inR)
            ippsCopy_32f(inR, outR, n);
        if (outL != inL)
            ippsCopy_32f(inL, outL, n);
        return;
    }
    if (outL != inL)
        ippsCopy_32f(inL, outL, n);
    if (outR != inR)
        ippsCopy_32f(inR, outR, n);
}
} // namespace MWideStereoDetail
} // namespace DRIFT_WIDE_NAMESPACE

using namespace DRIFT_WIDE_NAMESPACE;

void DRIFT_WIDE_NAME(MArray_LRtoMS_Float)(float* mid, float* side, const float* left, const float* right, int n)
{
    MWideStereoDetail::PairLoop(mid, side, left, right, n, 0, nullptr,
                                [](auto, auto l, auto r)
                                {
                                    using V = decltype(l);
                                    return MWideStereoDetail::Pair<V>{(l + r) * V(0.5f), (l - r) * V(0.5f)};
                                });
}

void DRIFT_WIDE_NAME(MArray_MStoLR_Float)(float* left, float* right, const float* mid, const float* side, int n)
{
    MWideStereoDetail::PairLoop(left, right, mid, side, n, 0, nullptr,
                                [](auto, auto m, auto s)
                                {
                                    using V = decltype(m);
                                    return MWideStereoDetail::Pair<V>{m + s, m - s};
                                });
}

void DRIFT_WIDE_NAME(MArray_Panorama_Float)(float* outL, float* outR, const float* inL, const float* inR, int n,
                                            float g, float p, char add, const float* gainArray)
{
    MWideStereoDetail::SteadyMix(outL, outR, inL, inR, n, add, gainArray, MWideStereoDetail::PanMatrix(g, p));
}

void DRIFT_WIDE_NAME(MArray_PanoramaIncreasing_Float)(float* outL, float* outR, const float* inL, const float* inR,
                                                      int n, float gStart, float gStep, float pStart, float pStep,
                                                      char add, const float* gainArray)
{
    MWideStereoDetail::PairLoop(outL, outR, inL, inR, n, add, gainArray,
                                [=](auto i, auto l, auto r)
                                {
                                    return MWideStereoDetail::PanMatrix(MWideFloatRamp(gStart, gStep, i),
                                                                        MWideFloatRamp(pStart, pStep, i))
                                        .Apply(l, r);
                                });
}

void DRIFT_WIDE_NAME(MArray_PanoramaLaw_Float)(float* outL, float* outR, const float* inL, const float* inR, int n,
                                               float g, float p, float law, char add, const float* gainArray)
{
    const MWideStereoDetail::Matrix<float> c =
        MWideStereoDetail::Scaled(MWideStereoDetail::PanMatrix(g, p), MWideStereoDetail::LawFactor(law, p));
    MWideStereoDetail::SteadyMix(outL, outR, inL, inR, n, add, gainArray, c);
}

void DRIFT_WIDE_NAME(MArray_PanoramaLawIncreasing_Float)(float* outL, float* outR, const float* inL, const float* inR,
                                                         int n, float gStart, float gStep, float pStart, float pStep,
                                                         float lawStart, float lawStep, char add,
                                                         const float* gainArray)
{
    // The ramped law scales each output's sum of products by its factor;
    // with the add flag that product is fused into the sum with the old
    // output.
    auto loop = [&](auto accumulate)
    {
        constexpr bool adding = decltype(accumulate)::value;
        MWideStereoDetail::PairLoop(
            outL, outR, inL, inR, n, 0, gainArray,
            [&](auto i, auto l, auto r)
            {
                using V = decltype(l);
                const V p = MWideFloatRamp(pStart, pStep, i);
                const V t = MWideStereoDetail::LawFactor(MWideFloatRamp(lawStart, lawStep, i), p);
                const auto sums = MWideStereoDetail::PanMatrix(MWideFloatRamp(gStart, gStep, i), p).Apply(l, r);
                if constexpr (!adding)
                    return MWideStereoDetail::Pair<V>{sums.left * t, sums.right * t};
                else
                {
                    V oldL, oldR;
                    if constexpr (std::is_same_v<V, float>)
                    {
                        oldL = outL[i];
                        oldR = outR[i];
                    }
                    else
                    {
                        oldL = V::Load(outL + i.first);
                        oldR = V::Load(outR + i.first);
                    }
                    return MWideStereoDetail::Pair<V>{MulAdd(sums.left, t, oldL), MulAdd(sums.right, t, oldR)};
                }
            });
    };
    if (add)
        loop(std::true_type{});
    else
        loop(std::false_type{});
}

void DRIFT_WIDE_NAME(MArray_PanoramaWidening_Float)(float* outL, float* outR, const float* inL, const float* inR, int n,
                                                    float g, float p, float width, char add, const float* gainArray)
{
    // The width matrix at constant power, then the panorama matrix; their
    // product is formed once.
    const float k = MWideStereoDetail::EqualPowerScale(width);
    const float a = MulAdd(width, k, k);
    const float b = NegMulAdd(width, k, k);
    const MWideStereoDetail::Matrix<float> pan = MWideStereoDetail::PanMatrix(g, p);
    const MWideStereoDetail::Matrix<float> both{MulAdd(pan.ll, a, pan.rl * b), MulAdd(pan.ll, b, pan.rl * a),
                                                MulAdd(pan.lr, a, pan.rr * b), MulAdd(pan.lr, b, pan.rr * a)};
    MWideStereoDetail::SteadyMix(outL, outR, inL, inR, n, add, gainArray, both);
}

void DRIFT_WIDE_NAME(MArray_StereoControl_Float)(float* outL, float* outR, const float* inL, const float* inR, int n,
                                                 float c, char constantPower)
{
    if (n <= 0)
        return;
    // Unity (and NaN) passes the pair through unchanged.
    if (!(__builtin_fabs(static_cast<double>(c - 1.0f)) >= 1e-10))
    {
        MWideStereoDetail::CopyPair(outL, outR, inL, inR, n);
        return;
    }
    const float k = constantPower ? MWideStereoDetail::EqualPowerScale(c) : 0.5f;
    const float a = MulAdd(c, k, k);
    const float b = NegMulAdd(c, k, k);
    MWideStereoDetail::SteadyMix(outL, outR, inL, inR, n, 0, nullptr, MWideStereoDetail::Matrix<float>{a, b, b, a});
}

void DRIFT_WIDE_NAME(MArray_StereoControlInterpolated_Float)(float* outL, float* outR, const float* inL,
                                                             const float* inR, int n, double cStart, double cStep,
                                                             char constantPower)
{
    const bool equalPower = constantPower != 0;
    MWideStereoDetail::PairLoop(
        outL, outR, inL, inR, n, 0, nullptr,
        [=](auto i, auto l, auto r)
        {
            using V = decltype(l);
            if constexpr (std::is_same_v<V, float>)
            {
                const auto w = MWideStereoDetail::WidthPair(cStart + static_cast<double>(i) * cStep, equalPower);
                const float a = static_cast<float>(w.a), b = static_cast<float>(w.b);
                return MWideStereoDetail::Matrix<float>{a, b, b, a}.Apply(l, r);
            }
            else if constexpr (std::is_same_v<V, MVec4F>)
            {
                const auto w =
                    MWideStereoDetail::WidthPairs(MWideStereoDetail::DoubleRamp(cStart, cStep, i.first), equalPower);
                return MWideStereoDetail::Matrix<MVec4F>{w.left, w.right, w.right, w.left}.Apply(l, r);
            }
            else
            {
                const auto low =
                    MWideStereoDetail::WidthPairs(MWideStereoDetail::DoubleRamp(cStart, cStep, i.first), equalPower);
                const auto high = MWideStereoDetail::WidthPairs(
                    MWideStereoDetail::DoubleRamp(cStart, cStep, i.first + 4), equalPower);
                const MVec8F a = _mm256_set_m128(high.left.v, low.left.v);
                const MVec8F b = _mm256_set_m128(high.right.v, low.right.v);
                return MWideStereoDetail::Matrix<MVec8F>{a, b, b, a}.Apply(l, r);
            }
        });
}
