// The wide builds of the saturation block routines and their selector, one
// source for both (MWideBuild.h); MSaturationKernels.h says what every
// routine computes, and the portable build is the reference for the rules
// (the ceiling, the fold, the anti-aliased gain and the output formula).
//
// Plain routines: one core per (knee, fold, analog term, curve), walked by
// MVectorize1to1 (8 lanes, 4 lanes, single samples); the lanes compute every
// branch and blend by masks. The analog term is chosen once per block. The
// output is x + w (d + a min(|d|, |y|)^2) as two fused steps, in the lanes
// and singly alike, so that an infinite input gives what the portable build
// gives. "Soft 1" takes the lane sine in the lanes and sinf singly, "Soft 4"
// and "Clip 2" the refined reciprocal in the lanes and an exact division
// singly, "Clip 1" the lane tanh and tanhf, "Clip 3" the lane atan and atanf.
//
// Anti-aliased routines: scalar double per sample as in the portable build,
// the closed forms and the continuation with fused steps, the output stage
// in the portable build's unfused steps, the state carried from block to
// block; a step of 1e-10 or less takes the curve at the
// midpoint of the two arguments (the quotient's limit), a NaN step keeps the
// quotient before it.

#include "kernels/MSaturationKernels.h"
#include "kernels/wide/MWideBuild.h"
#include "kernels/wide/MWideDrivers.h"
#include "kernels/wide/MWideMath.h"

#include <math.h>

#include <cstdint>
#include <type_traits>

DRIFT_WIDE_GROUP(MSaturationKernels)

namespace DRIFT_WIDE_NAMESPACE
{
namespace
{
// Comparisons for single samples (a bool) and lanes (a mask) alike.
inline bool SatLess(float a, float b)
{
    return a < b;
}
template <MWideFloatVector V>
inline V SatLess(V a, V b)
{
    return Less(a, b);
}
inline bool SatAtLeast(float a, float b)
{
    return a >= b;
}
template <MWideFloatVector V>
inline V SatAtLeast(V a, V b)
{
    return GreaterEqual(a, b);
}

// The triangle wave between 0 and 1 of period 2 for v >= 0, as the portable
// build folds: the fraction of v for an even integer part, one minus it for
// an odd one; 0 from 2^31 on (every float there is even), not a number for an
// infinite or NaN v.
inline float SatTriangle(float v)
{
    const std::int32_t whole = Truncate(v);
    const float fraction = v - static_cast<float>(whole);
    const float wave = (whole & 1) != 0 ? 1.0f - fraction : fraction;
    return v >= 2147483648.0f ? v - v : wave;
}
template <MWideFloatVector V>
inline V SatTriangle(V v)
{
    using I = typename V::Int;
    const I whole = Truncate(v);
    const V fraction = v - V::FromInt(whole);
    const V odd = V::Mask(Equal(whole & I(1), I(1)));
    const V wave = Select(odd, V(1.0f) - fraction, fraction);
    return Select(GreaterEqual(v, V(2147483648.0f)), v - v, wave);
}

// The parameters of a plain routine: the copy of the shaper's leading fields
// taken at the start of the call, and the gain times the output scale.
struct MSaturationParameters
{
    float amount, threshold, evenHarmonics, outputGain, ceiling, inputScale, outputScale, foldScale, gainScale;

    explicit MSaturationParameters(const MSaturation& s)
        : amount(s.amount), threshold(s.threshold), evenHarmonics(s.evenHarmonics), outputGain(s.outputGain),
          ceiling(s.ceiling), inputScale(s.inputScale), outputScale(s.outputScale), foldScale(s.foldScale),
          gainScale(s.outputGain * s.outputScale)
    {
    }
};

// The curve processors. Plain(d) is the level without the knee, g S p(I d)
// ("Soft 4": g d / (1 + (I d)^2)); Knee(d) the level above the threshold,
// g (h + S p(I d)). V is MVec8F, MVec4F or float.
struct MSaturationProcessSamplesSoft1_Processor
{
    template <class V>
    static V Sine(V s)
    {
        if constexpr (std::is_same_v<V, float>)
            return ::sinf(s);
        else
            return Sin(s);
    }
    template <class V>
    static V Plain(V d, const MSaturationParameters& c)
    {
        const V p = Sine(V(c.inputScale) * d);
        if constexpr (std::is_same_v<V, float>)
            return (p * c.outputScale) * c.outputGain;
        else
            return V(c.gainScale) * p;
    }
    template <class V>
    static V Knee(V d, const MSaturationParameters& c)
    {
        return V(c.outputGain) * MulAdd(Sine(V(c.inputScale) * d), V(c.outputScale), V(c.threshold));
    }
};

struct MSaturationProcessSamplesSoft2_Processor
{
    // s - 0.15 s^2 - 0.15 s^3 for s = I d.
    template <class V>
    static V Cubic(V d, const MSaturationParameters& c)
    {
        const V s = V(c.inputScale) * d;
        if constexpr (std::is_same_v<V, float>)
        {
            const float q = (s * s) * 0.15f;
            return s + NegMulAdd(s, q, -q);
        }
        else
        {
            const V q = (s * s) * V(-0.15f);
            return MulAdd(s, q, q + s);
        }
    }
    template <class V>
    static V Plain(V d, const MSaturationParameters& c)
    {
        return Cubic(d, c) * V(c.gainScale);
    }
    template <class V>
    static V Knee(V d, const MSaturationParameters& c)
    {
        return V(c.outputGain) * MulAdd(Cubic(d, c), V(c.outputScale), V(c.threshold));
    }
};

struct MSaturationProcessSamplesSoft3_Processor
{
    // 1 - v^2 with v = I d - 1.
    template <class V>
    static V Plain(V d, const MSaturationParameters& c)
    {
        const V v = MulSub(V(c.inputScale), d, V(1.0f));
        const V g(c.gainScale);
        return MulAdd(-(v * v), g, g);
    }
    template <class V>
    static V Knee(V d, const MSaturationParameters& c)
    {
        const V v = MulSub(V(c.inputScale), d, V(1.0f));
        return V(c.outputGain) * MulAdd(-MulSub(v, v, V(1.0f)), V(c.outputScale), V(c.threshold));
    }
};

struct MSaturationProcessSamplesSoft4_Processor
{
    // 1 + (I d)^2; the lanes divide by the refined reciprocal (operator/ of
    // the vectors), single samples exactly.
    template <class V>
    static V Denominator(V d, const MSaturationParameters& c)
    {
        const V t = V(c.inputScale) * d;
        return MulAdd(t, t, V(1.0f));
    }
    template <class V>
    static V Plain(V d, const MSaturationParameters& c)
    {
        return (V(c.outputGain) * d) / Denominator(d, c);
    }
    template <class V>
    static V Knee(V d, const MSaturationParameters& c)
    {
        return V(c.outputGain) * (d / Denominator(d, c) + V(c.threshold));
    }
};

// The clipping curves. "Clip 1" takes the lane tanh in the lanes and tanhf
// singly, "Clip 3" the lane atan and atanf, "Clip 2" (the rational
// t (t^2 + 27) / (9 t^2 + 27)) the packed division in the lanes and an exact
// division singly.
struct MSaturationProcessSamplesClip1_Processor
{
    template <class V>
    static V Plain(V d, const MSaturationParameters& c)
    {
        const V p = Tanh(V(c.inputScale) * d);
        if constexpr (std::is_same_v<V, float>)
            return (p * c.outputScale) * c.outputGain;
        else
            return V(c.gainScale) * p;
    }
    template <class V>
    static V Knee(V d, const MSaturationParameters& c)
    {
        return V(c.outputGain) * MulAdd(Tanh(V(c.inputScale) * d), V(c.outputScale), V(c.threshold));
    }
};

struct MSaturationProcessSamplesClip2_Processor
{
    template <class V>
    static V Rational(V d, const MSaturationParameters& c)
    {
        const V t = V(c.inputScale) * d;
        const V t2 = t * t;
        return (t * (t2 + V(27.0f))) / MulAdd(V(9.0f), t2, V(27.0f));
    }
    template <class V>
    static V Plain(V d, const MSaturationParameters& c)
    {
        const V p = Rational(d, c);
        if constexpr (std::is_same_v<V, float>)
            return (p * c.outputScale) * c.outputGain;
        else
            return V(c.gainScale) * p;
    }
    template <class V>
    static V Knee(V d, const MSaturationParameters& c)
    {
        return V(c.outputGain) * MulAdd(Rational(d, c), V(c.outputScale), V(c.threshold));
    }
};

struct MSaturationProcessSamplesClip3_Processor
{
    template <class V>
    static V Plain(V d, const MSaturationParameters& c)
    {
        const V p = Atan(V(c.inputScale) * d);
        if constexpr (std::is_same_v<V, float>)
            return (p * c.outputScale) * c.outputGain;
        else
            return V(c.gainScale) * p;
    }
    template <class V>
    static V Knee(V d, const MSaturationParameters& c)
    {
        return V(c.outputGain) * MulAdd(Atan(V(c.inputScale) * d), V(c.outputScale), V(c.threshold));
    }
};

// The per-sample rule of the plain routines (MSaturationKernels.h) on 8
// lanes, 4 lanes or one sample.
template <bool Knee, bool Fold, bool Analog, class Curve>
struct MSaturationProcessSamples_Core
{
    MSaturationParameters c;

    explicit MSaturationProcessSamples_Core(const MSaturation& saturation) : c(saturation) {}

    template <class V>
    V Shape(V x) const
    {
        const V u = Abs(x);
        const V one(1.0f);
        V s;
        if constexpr (!Knee && !Fold)
            s = Select(SatAtLeast(u, one), V(c.ceiling), Curve::Plain(u, c));
        else if constexpr (Knee && !Fold)
        {
            const V h(c.threshold);
            s = Select(SatLess(u, h), V(c.outputGain) * u,
                       Select(SatAtLeast(u, one), V(c.ceiling), Curve::Knee(u - h, c)));
        }
        else if constexpr (!Knee)
            s = Curve::Plain(Select(SatLess(one, u), SatTriangle(u), u), c);
        else
        {
            const V h(c.threshold);
            const V v = u - h;
            const V folded = SatTriangle(v * V(c.foldScale)) * (one - h);
            s = Select(SatLess(u, h), V(c.outputGain) * u, Curve::Knee(Select(SatLess(one, u), folded, v), c));
        }
        s = Select(SatLess(x, V(0.0f)), -s, s);
        const V e = s - x;
        if constexpr (Analog)
        {
            const V m = Min(Abs(s), Abs(e));
            return MulAdd(MulAdd(m * m, V(c.evenHarmonics), e), V(c.amount), x);
        }
        else
            return MulAdd(e, V(c.amount), x);
    }

    MVec8F operator()(MVec8F x) const { return Shape(x); }
    MVec4F operator()(MVec4F x) const { return Shape(x); }
    float operator()(float x) const { return Shape(x); }
};

template <bool Knee, bool Fold, class Curve>
void MSaturationProcessSamplesT(const MSaturation& saturation, MSaturationState&, const float* in, float* out,
                                int count)
{
    if (count <= 0)
        return;
    if (saturation.evenHarmonics > 1e-8f)
    {
        MSaturationProcessSamples_Core<Knee, Fold, true, Curve> core(saturation);
        MVectorize1to1<float, 16>(core, out, in, count);
    }
    else
    {
        MSaturationProcessSamples_Core<Knee, Fold, false, Curve> core(saturation);
        MVectorize1to1<float, 16>(core, out, in, count);
    }
}

// The anti-aliased curves in double: the input factor K, the antiderivative
// inside (|x| <= 1) and its straight continuation outside (of a = |t|), and
// the curve itself (the derivative of both), inside up to |m| = K.
struct MSaturationSoft1_Antialiased
{
    static constexpr double K = 1.5707963267948966;
    static double Inside(double t) { return 1.0 - ::cos(t); }
    static double Outside(double a) { return a - 0.5707963267948966; }
    static double Slope(double m) { return Abs(m) <= K ? ::sin(m) : CopySign(1.0, m); }
};

struct MSaturationSoft2_Antialiased
{
    static constexpr double K = 1.1941918983186133;
    static double Inside(double t)
    {
        const double t2 = t * t;
        return t2 * MulAdd(Abs(t), -0.05, MulAdd(t2, -0.0375, 0.5));
    }
    static double Outside(double a) { return MulAdd(0.7248232177119183, a, -0.31394781631824953); }
    static double Slope(double m)
    {
        if (!(Abs(m) <= K))
            return CopySign(0.7248232177119183, m);
        return m * MulAdd(-0.15, m * m, MulAdd(-0.15, Abs(m), 1.0));
    }
};

struct MSaturationSoft3_Antialiased
{
    static constexpr double K = 1.0;
    static double Inside(double t)
    {
        const double t2 = t * t;
        return MulAdd(-0.3333333333333333 * Abs(t), t2, t2);
    }
    static double Outside(double a) { return a - 0.33333333333333326; }
    static double Slope(double m) { return Abs(m) <= 1.0 ? m * (2.0 - Abs(m)) : CopySign(1.0, m); }
};

struct MSaturationSoft4_Antialiased
{
    static constexpr double K = 1.0;
    static double Inside(double t) { return 0.5 * ::log(MulAdd(t, t, 1.0)); }
    static double Outside(double a) { return MulAdd(0.5, a, -0.15342640972002736); }
    static double Slope(double m) { return Abs(m) <= 1.0 ? m / MulAdd(m, m, 1.0) : CopySign(0.5, m); }
};

// "Clip 1": ln cosh, continued with the slope tanh(pi) beyond |x| = 1.
struct MSaturationClip1_Antialiased
{
    static constexpr double K = 3.141592653589793;
    static double Inside(double t) { return ::log(::cosh(Abs(t))); }
    static double Outside(double a) { return MulAdd(0.99627207622075, a, -0.6795698613736127); }
    static double Slope(double m) { return Abs(m) <= K ? ::tanh(m) : CopySign(0.99627207622075, m); }
};

// "Clip 2": t^2 / 18 + 4/3 ln(9 t^2 + 27) less its value at 0, continued
// with the slope 1 the curve has at |t| = 3.
struct MSaturationClip2_Antialiased
{
    static constexpr double K = 3.0;
    static double Inside(double t)
    {
        const double t2 = t * t;
        return MulAdd(t2, 0.05555555555555555, MulAdd(1.3333333333333333, ::log(MulAdd(9.0, t2, 27.0)), -4.394449155));
    }
    static double Outside(double a) { return a - 0.651607518834374; }
    static double Slope(double m)
    {
        if (!(Abs(m) <= K))
            return CopySign(1.0, m);
        const double m2 = m * m;
        return m * (m2 + 27.0) / MulAdd(9.0, m2, 27.0);
    }
};

// "Clip 3": |t| atan|t| - ln(1 + t^2) / 2, continued with the slope
// atan(2 pi) beyond |x| = 1.
struct MSaturationClip3_Antialiased
{
    static constexpr double K = 6.283185307179586;
    static double Inside(double t)
    {
        const double a = Abs(t);
        return MulAdd(a, ::atan(a), -0.5 * ::log(MulAdd(t, t, 1.0)));
    }
    static double Outside(double a) { return MulAdd(1.4129651365067377, a, -1.8503844667068492); }
    static double Slope(double m) { return Abs(m) <= K ? ::atan(m) : CopySign(1.4129651365067377, m); }
};

template <class Curve>
void MSaturationProcessSamplesAAT(const MSaturation& saturation, MSaturationState& state, const float* in, float* out,
                                  int count)
{
    double previousInput = state.previousInput;
    double previousAntiderivative = state.previousAntiderivative;
    double quotient = state.previousOutput;
    const float gain = saturation.outputGain;
    const float amount = saturation.amount;
    const float even = saturation.evenHarmonics;
    for (int i = 0; i < count; ++i)
    {
        const float x = in[i];
        const double t = Curve::K == 1.0 ? static_cast<double>(x) : Curve::K * static_cast<double>(x);
        const double f = Abs(x) <= 1.0f ? Curve::Inside(t) : Curve::Outside(Abs(t));
        const double step = t - previousInput;
        const double distance = Abs(step);
        if (distance > 1e-10)
            quotient = (f - previousAntiderivative) / step;
        else if (distance <= 1e-10)
            quotient = Curve::Slope(0.5 * (t + previousInput));
        previousInput = t;
        previousAntiderivative = f;
        const float s = static_cast<float>(quotient) * gain;
        const float e = s - x;
        const float m = Min(Abs(s), Abs(e));
        // The portable build's output stage, unfused: a model of the shaper
        // (and a module built on it) that rounds each step in float matches
        // to the bit, where a fused step would differ by a rounding of w d,
        // which the cancellation x + w d can make large beside the result.
        out[i] = x + amount * (e + even * (m * m));
    }
    state.previousInput = previousInput;
    state.previousAntiderivative = previousAntiderivative;
    state.previousOutput = quotient;
}

struct MSaturationCurveRoutines
{
    MSaturationProcessSamplesFn plain[2][2]; // [knee][fold]
    MSaturationProcessSamplesFn antialiased;
};

template <class Curve, class Antialiased>
constexpr MSaturationCurveRoutines MakeSaturationCurve()
{
    return MSaturationCurveRoutines{
        {{&MSaturationProcessSamplesT<false, false, Curve>, &MSaturationProcessSamplesT<false, true, Curve>},
         {&MSaturationProcessSamplesT<true, false, Curve>, &MSaturationProcessSamplesT<true, true, Curve>}},
        &MSaturationProcessSamplesAAT<Antialiased>};
}

// The curves of the modes 0 to 6 ("Folder 1" is curve 1 folded, "Folder 2"
// curve 6).
constexpr int SaturationCurveCount = 7;
constexpr MSaturationCurveRoutines SaturationCurves[SaturationCurveCount] = {
    MakeSaturationCurve<MSaturationProcessSamplesSoft1_Processor, MSaturationSoft1_Antialiased>(),
    MakeSaturationCurve<MSaturationProcessSamplesSoft2_Processor, MSaturationSoft2_Antialiased>(),
    MakeSaturationCurve<MSaturationProcessSamplesSoft3_Processor, MSaturationSoft3_Antialiased>(),
    MakeSaturationCurve<MSaturationProcessSamplesSoft4_Processor, MSaturationSoft4_Antialiased>(),
    MakeSaturationCurve<MSaturationProcessSamplesClip1_Processor, MSaturationClip1_Antialiased>(),
    MakeSaturationCurve<MSaturationProcessSamplesClip2_Processor, MSaturationClip2_Antialiased>(),
    MakeSaturationCurve<MSaturationProcessSamplesClip3_Processor, MSaturationClip3_Antialiased>(),
};
} // namespace
} // namespace DRIFT_WIDE_NAMESPACE

MSaturationProcessSamplesFn DRIFT_WIDE_NAME(MGetSaturationProcessSamplesFn)(char antiAlias, char knee, char folder,
                                                                            int mode)
{
    if (static_cast<unsigned>(mode) > 8u)
        return nullptr;
    const int curve = mode == 7 ? 1 : mode == 8 ? 6 : mode;
    const DRIFT_WIDE_NAMESPACE::MSaturationCurveRoutines& routines = DRIFT_WIDE_NAMESPACE::SaturationCurves[curve];
    if (antiAlias != 0)
        return routines.antialiased;
    return routines.plain[knee != 0 ? 1 : 0][folder != 0 ? 1 : 0];
}

int DRIFT_WIDE_NAME(MSaturationRoutineKind)(MSaturationProcessSamplesFn routine)
{
    if (routine == nullptr)
        return -1;
    for (int curve = 0; curve < DRIFT_WIDE_NAMESPACE::SaturationCurveCount; ++curve)
    {
        const DRIFT_WIDE_NAMESPACE::MSaturationCurveRoutines& routines = DRIFT_WIDE_NAMESPACE::SaturationCurves[curve];
        if (routine == routines.antialiased)
            return curve * 8 + 4;
        for (int knee = 0; knee < 2; ++knee)
            for (int fold = 0; fold < 2; ++fold)
                if (routine == routines.plain[knee][fold])
                    return curve * 8 + knee * 2 + fold;
    }
    return -1;
}
