// The portable build of the stereo and panorama kernels.

#include "kernels/MStereoKernels.h"
#include "kernels/MKernelLoops.h"

#include "MIpp.h"

#include <cmath>
#include <cstdint>
#include <emmintrin.h>
#include <type_traits>

using namespace MSimd;

namespace
{
#include "kernels/MKernelScalars.inc"

template <typename T>
struct Stereo
{
    T left;
    T right;
};

// The four coefficients of a stereo mix: outL = inL * ll + inR * rl,
// outR = inL * lr + inR * rr.
template <typename T>
struct Mix
{
    T ll, rl, lr, rr;

    Stereo<T> Apply(T l, T r) const { return {l * ll + r * rl, l * lr + r * rr}; }
};

// The panorama law for gain g and position p. The branch is chosen per
// element (per lane on vectors); p >= 0 is false for NaN.
Mix<float> PanLaw(float g, float p)
{
    if (p >= 0.0f)
        return {(1.0f - p) * g, 0.0f, p * g, g};
    return {g, FlipSign(g) * p, 0.0f, (1.0f + p) * g};
}
Mix<MFloat4> PanLaw(MFloat4 g, MFloat4 p)
{
    const MFloat4 right = _mm_cmpge_ps(p.v, _mm_setzero_ps());
    const MFloat4 zero = 0.0f;
    return {Select(right, (1.0f - p) * g, g), Select(right, zero, FlipSign(g) * p), Select(right, p * g, zero),
            Select(right, g, (1.0f + p) * g)};
}

// The pan-law factor (law - 1) * |p| + 1.
template <typename T>
T LawFactor(T law, T p)
{
    return (law - 1.0f) * Abs(p) + 1.0f;
}

// 0.5 / sqrt(w * w * 0.5 + 0.5), with an exact square root and division: the
// scale that keeps A^2 + B^2 = 1 for A = (1 + w) * k, B = (1 - w) * k.
float EqualPowerScale(float w)
{
    return 0.5f / std::sqrt(w * w * 0.5f + 0.5f);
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
        for (; i + 4 <= n; i += 4)
        {
            const MFloat4 l = MFloat4::Load(inL + i);
            const MFloat4 r = MFloat4::Load(inR + i);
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

// The single-precision ramp value start + i * step.
inline MFloat4 FloatRamp(float start, float step, MLaneIndex<4> index)
{
    const float i = static_cast<float>(index.first);
    return MFloat4(start) + MFloat4::Lanes(i, i + 1.0f, i + 2.0f, i + 3.0f) * step;
}
inline float FloatRamp(float start, float step, int index)
{
    return start + static_cast<float>(index) * step;
}

// The stereo loop: (outL, outR)[i] = mix(index, l, r) with l and r the
// inputs, first multiplied by gain[i] when Gain, and the result added to the
// outputs when Add. Vector steps of four; element by element where an output
// is shifted against an input or the other output.
template <bool Add, bool Gain, typename Op>
void StereoLoop(float* outL, float* outR, const float* inL, const float* inR, int n, const float* gain, Op mix)
{
    int i = 0;
    const bool shifted = PartlyOverlaps(outL, inL, n) || PartlyOverlaps(outL, inR, n) || PartlyOverlaps(outR, inL, n) ||
                         PartlyOverlaps(outR, inR, n) || PartlyOverlaps(outL, outR, n) ||
                         (Gain && (PartlyOverlaps(outL, gain, n) || PartlyOverlaps(outR, gain, n)));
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
    if (!shifted)
        for (; i + 4 <= n; i += 4)
        {
            const MFloat4 g = Gain ? MFloat4::Load(gain + i) : MFloat4(1.0f);
            const MFloat4 oldL = Add ? MFloat4::Load(outL + i) : MFloat4(0.0f);
            const MFloat4 oldR = Add ? MFloat4::Load(outR + i) : MFloat4(0.0f);
            const auto out = element(MLaneIndex<4>{i}, MFloat4::Load(inL + i), MFloat4::Load(inR + i), g, oldL, oldR);
            out.left.Store(outL + i);
            out.right.Store(outR + i);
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
void StereoLoop(float* outL, float* outR, const float* inL, const float* inR, int n, char add, const float* gain,
                Op mix)
{
    if (n <= 0)
        return;
    if (add)
    {
        if (gain)
            StereoLoop<true, true>(outL, outR, inL, inR, n, gain, mix);
        else
            StereoLoop<true, false>(outL, outR, inL, inR, n, gain, mix);
    }
    else if (gain)
        StereoLoop<false, true>(outL, outR, inL, inR, n, gain, mix);
    else
        StereoLoop<false, false>(outL, outR, inL, inR, n, gain, mix);
}

// A steady mix with the same coefficients for every element. The
// coefficients are copied into the loop (as scalars and as broadcast
// vectors), so that stores to the outputs need not reload them.
void SteadyMix(float* outL, float* outR, const float* inL, const float* inR, int n, char add, const float* gain,
               const Mix<float>& c)
{
    const Mix<float> single = c;
    const Mix<MFloat4> lanes{c.ll, c.rl, c.lr, c.rr};
    StereoLoop(outL, outR, inL, inR, n, add, gain,
               [=](auto, auto l, auto r)
               {
                   if constexpr (std::is_same_v<decltype(l), float>)
                       return single.Apply(l, r);
                   else
                       return lanes.Apply(l, r);
               });
}

Mix<float> Scaled(const Mix<float>& c, float t)
{
    return {c.ll * t, c.rl * t, c.lr * t, c.rr * t};
}

// Rounding both lanes to the nearest float (a double alone:
// MKernelScalars.inc).
inline MDouble2 RoundToFloat(MDouble2 x)
{
    return _mm_cvtps_pd(_mm_cvtpd_ps(x.v));
}

// The width coefficients of the interpolated width in double precision,
// rounded to float: A = float(c * 0.5 + 0.5), B = float(0.5 - c * 0.5), or
// with constant power G = float(0.5 / sqrt(c * c * 0.5 + 0.5)),
// A = float((c + 1) * G), B = float((1 - c) * G).
template <typename D>
Stereo<D> WidthPair(D c, bool constantPower)
{
    if (!constantPower)
        return {RoundToFloat(c * 0.5 + 0.5), RoundToFloat(0.5 - c * 0.5)};
    const D g = RoundToFloat(D(0.5) / Sqrt(c * c * 0.5 + 0.5));
    return {RoundToFloat((c + 1.0) * g), RoundToFloat((1.0 - c) * g)};
}
} // namespace

void MArray_LRtoMS_Float_Default(float* mid, float* side, const float* left, const float* right, int n)
{
    StereoLoop(mid, side, left, right, n, 0, nullptr,
               [](auto, auto l, auto r)
               {
                   using T = decltype(l);
                   return Stereo<T>{(l + r) * 0.5f, (l - r) * 0.5f};
               });
}

void MArray_MStoLR_Float_Default(float* left, float* right, const float* mid, const float* side, int n)
{
    StereoLoop(left, right, mid, side, n, 0, nullptr,
               [](auto, auto m, auto s)
               {
                   using T = decltype(m);
                   return Stereo<T>{m + s, m - s};
               });
}

void MArray_Panorama_Float_Default(float* outL, float* outR, const float* inL, const float* inR, int n, float g,
                                   float p, char add, const float* gainArray)
{
    SteadyMix(outL, outR, inL, inR, n, add, gainArray, PanLaw(g, p));
}

void MArray_PanoramaIncreasing_Float_Default(float* outL, float* outR, const float* inL, const float* inR, int n,
                                             float gStart, float gStep, float pStart, float pStep, char add,
                                             const float* gainArray)
{
    StereoLoop(outL, outR, inL, inR, n, add, gainArray,
               [=](auto i, auto l, auto r)
               { return PanLaw(FloatRamp(gStart, gStep, i), FloatRamp(pStart, pStep, i)).Apply(l, r); });
}

void MArray_PanoramaLaw_Float_Default(float* outL, float* outR, const float* inL, const float* inR, int n, float g,
                                      float p, float law, char add, const float* gainArray)
{
    SteadyMix(outL, outR, inL, inR, n, add, gainArray, Scaled(PanLaw(g, p), LawFactor(law, p)));
}

void MArray_PanoramaLawIncreasing_Float_Default(float* outL, float* outR, const float* inL, const float* inR, int n,
                                                float gStart, float gStep, float pStart, float pStep, float lawStart,
                                                float lawStep, char add, const float* gainArray)
{
    // The ramped form scales each output sum by the factor (the steady one
    // folds it into the coefficients).
    StereoLoop(outL, outR, inL, inR, n, add, gainArray,
               [=](auto i, auto l, auto r)
               {
                   const auto p = FloatRamp(pStart, pStep, i);
                   const auto t = LawFactor(FloatRamp(lawStart, lawStep, i), p);
                   auto out = PanLaw(FloatRamp(gStart, gStep, i), p).Apply(l, r);
                   out.left = out.left * t;
                   out.right = out.right * t;
                   return out;
               });
}

void MArray_PanoramaWidening_Float_Default(float* outL, float* outR, const float* inL, const float* inR, int n, float g,
                                           float p, float width, char add, const float* gainArray)
{
    const float k = EqualPowerScale(width);
    const float a = (1.0f + width) * k;
    const float b = (1.0f - width) * k;
    const Mix<float> pan = PanLaw(g, p);
    const Mix<float> both{pan.ll * a + pan.rl * b, pan.ll * b + pan.rl * a, pan.lr * a + pan.rr * b,
                          pan.lr * b + pan.rr * a};
    SteadyMix(outL, outR, inL, inR, n, add, gainArray, both);
}

void MArray_StereoControl_Float_Default(float* outL, float* outR, const float* inL, const float* inR, int n, float c,
                                        char constantPower)
{
    if (n <= 0)
        return;
    // Unity (and NaN) passes the pair through unchanged.
    if (!(std::fabs(static_cast<double>(c - 1.0f)) >= 1e-10))
    {
        CopyPair(outL, outR, inL, inR, n);
        return;
    }
    const float k = constantPower ? EqualPowerScale(c) : 0.5f;
    const float a = (1.0f + c) * k;
    const float b = (1.0f - c) * k;
    SteadyMix(outL, outR, inL, inR, n, 0, nullptr, Mix<float>{a, b, b, a});
}

void MArray_StereoControlInterpolated_Float_Default(float* outL, float* outR, const float* inL, const float* inR, int n,
                                                    double cStart, double cStep, char constantPower)
{
    const bool equalPower = constantPower != 0;
    StereoLoop(outL, outR, inL, inR, n, 0, nullptr,
               [=](auto i, auto l, auto r)
               {
                   if constexpr (std::is_same_v<decltype(i), int>)
                   {
                       const Stereo<double> w = WidthPair(RampValueDouble(cStart, cStep, i), equalPower);
                       const float a = static_cast<float>(w.left), b = static_cast<float>(w.right);
                       return Mix<float>{a, b, b, a}.Apply(l, r);
                   }
                   else
                   {
                       // The coefficients in double lanes of two, each half of the step.
                       const auto low = WidthPair(RampValueDouble(cStart, cStep, MLaneIndex<2>{i.first}), equalPower);
                       const auto high =
                           WidthPair(RampValueDouble(cStart, cStep, MLaneIndex<2>{i.first + 2}), equalPower);
                       const MFloat4 a = ToFloat4(low.left, high.left);
                       const MFloat4 b = ToFloat4(low.right, high.right);
                       return Mix<MFloat4>{a, b, b, a}.Apply(l, r);
                   }
               });
}
