// The portable build of the saturation block routines and their selector.

#include "kernels/MSaturationKernels.h"

#include <cmath>

#include "kernels/MVectorize.h"

using namespace MSimd;

namespace
{
// a >= b: a bool for one element, a lane mask for vectors (false for NaN).
inline bool AtLeast(float a, float b)
{
    return a >= b;
}
inline MFloat4 AtLeast(MFloat4 a, MFloat4 b)
{
    return _mm_cmpge_ps(a.v, b.v);
}

inline float Negate(float a)
{
    return -a;
}
inline MFloat4 Negate(MFloat4 a)
{
    return FlipSign(a);
}

// The triangle wave between 0 and 1 of period 2 for v >= 0: the fraction of
// v for an even integer part, one minus it for an odd one. At 2^31 and
// beyond every float is an even integer, so the wave is 0 there (not a
// number for an infinite v, like the fraction itself).
template <class V>
inline V Triangle(V v)
{
    const V whole = TruncateToReal(v);
    const V fraction = v - whole;
    const V wave = Select(TruncatesToOdd(v), V(1.0f) - fraction, fraction);
    return Select(AtLeast(v, V(2147483648.0f)), v - v, wave);
}

// The curves, as the shaper's plain curve routines compute them for v >= 0:
// the output scale S times P(I v), with the input scale I ("Soft 4" needs no
// scale: I v / (1 + (I v)^2) times 1 / I is v / (1 + (I v)^2)).
struct MSaturationProcessSamplesSoft1_Processor
{
    template <class V>
    static V Curve(V v, float input, float output)
    {
        return V(output) * PerLane(V(input) * v, [](float t) { return std::sin(t); });
    }
};

struct MSaturationProcessSamplesSoft2_Processor
{
    template <class V>
    static V Curve(V v, float input, float output)
    {
        const V t = V(input) * v;
        return V(output) * (t - V(0.15f) * t * t - V(0.15f) * t * t * t);
    }
};

struct MSaturationProcessSamplesSoft3_Processor
{
    template <class V>
    static V Curve(V v, float input, float output)
    {
        const V t = V(input) * v - V(1.0f);
        return V(output) * (V(1.0f) - t * t);
    }
};

struct MSaturationProcessSamplesSoft4_Processor
{
    template <class V>
    static V Curve(V v, float input, float)
    {
        const V t = V(input) * v;
        return v / (V(1.0f) + t * t);
    }
};

struct MSaturationProcessSamplesClip1_Processor
{
    template <class V>
    static V Curve(V v, float input, float output)
    {
        return V(output) * PerLane(V(input) * v, [](float t) { return std::tanh(t); });
    }
};

struct MSaturationProcessSamplesClip2_Processor
{
    template <class V>
    static V Curve(V v, float input, float output)
    {
        const V t = V(input) * v;
        const V t2 = t * t;
        return V(output) * (t * (t2 + V(27.0f)) / (V(9.0f) * t2 + V(27.0f)));
    }
};

struct MSaturationProcessSamplesClip3_Processor
{
    template <class V>
    static V Curve(V v, float input, float output)
    {
        return V(output) * PerLane(V(input) * v, [](float t) { return std::atan(t); });
    }
};

// The per-sample functor of the plain, knee and folding routines: a copy of
// the shaper's parameters and one formula, on one sample or four.
template <bool Knee, bool Folder, bool Analog, class Processor>
struct MSaturationProcessSamples_Core
{
    float amount, threshold, evenHarmonics, outputGain, ceiling, inputScale, outputScale, foldScale;

    explicit MSaturationProcessSamples_Core(const MSaturation& s)
        : amount(s.amount), threshold(s.threshold), evenHarmonics(s.evenHarmonics), outputGain(s.outputGain),
          ceiling(s.ceiling), inputScale(s.inputScale), outputScale(s.outputScale), foldScale(s.foldScale)
    {
    }

    template <class V>
    V Curve(V v) const
    {
        return Processor::Curve(v, inputScale, outputScale);
    }

    template <class V>
    V Shape(V x) const
    {
        const V u = Abs(x);
        const V g(outputGain);
        V s;
        if constexpr (!Knee && !Folder)
            s = Select(AtLeast(u, V(1.0f)), V(ceiling), g * Curve(u));
        else if constexpr (Knee && !Folder)
        {
            const V k(threshold);
            s = Select(LessThan(u, k), g * u, Select(AtLeast(u, V(1.0f)), V(ceiling), g * (k + Curve(u - k))));
        }
        else if constexpr (!Knee)
            s = g * Curve(Select(LessThan(V(1.0f), u), Triangle(u), u));
        else
        {
            const V k(threshold);
            const V v = u - k;
            const V folded = Triangle(v * V(foldScale)) * (V(1.0f) - k);
            s = Select(LessThan(u, k), g * u, g * (k + Curve(Select(LessThan(V(1.0f), u), folded, v))));
        }
        s = Select(LessThan(x, V(0.0f)), Negate(s), s);
        const V d = s - x;
        if constexpr (Analog)
        {
            const V m = Min(Abs(s), Abs(d));
            return x + V(amount) * (d + V(evenHarmonics) * (m * m));
        }
        else
            return x + V(amount) * d;
    }

    float Process1(float x) const { return Shape(x); }
    MFloat4 Process4(MFloat4 x) const { return Shape(x); }
};

template <bool Knee, bool Folder, class Processor>
void MSaturationProcessSamplesT(const MSaturation& saturation, MSaturationState&, const float* in, float* out,
                                int count)
{
    if (count <= 0)
        return;
    if (saturation.evenHarmonics > 1e-8f)
        MVectorize1to1(MSaturationProcessSamples_Core<Knee, Folder, true, Processor>(saturation), out, in, count);
    else
        MVectorize1to1(MSaturationProcessSamples_Core<Knee, Folder, false, Processor>(saturation), out, in, count);
}

// The block form of one of the shaper's anti-aliased one-sample steps.
template <MSaturationBase::SampleRoutine Step>
void MSaturationProcessSamplesAAT(const MSaturation& saturation, MSaturationState& state, const float* in, float* out,
                                  int count)
{
    for (int i = 0; i < count; ++i)
    {
        const float x = in[i];
        const float s = (saturation.*Step)(state, x) * saturation.outputGain;
        const float d = s - x;
        const float m = Min(Abs(s), Abs(d));
        out[i] = x + saturation.amount * (d + saturation.evenHarmonics * (m * m));
    }
}

struct CurveRoutines
{
    MSaturationProcessSamplesFn plain[2][2]; // [knee][folder]
    MSaturationProcessSamplesFn antialiased;
};

template <class Processor, MSaturationBase::SampleRoutine Step>
constexpr CurveRoutines MakeCurve()
{
    return CurveRoutines{
        {{&MSaturationProcessSamplesT<false, false, Processor>, &MSaturationProcessSamplesT<false, true, Processor>},
         {&MSaturationProcessSamplesT<true, false, Processor>, &MSaturationProcessSamplesT<true, true, Processor>}},
        &MSaturationProcessSamplesAAT<Step>};
}

constexpr CurveRoutines Curves[7] = {
    MakeCurve<MSaturationProcessSamplesSoft1_Processor, &MSaturationBase::ProcessSoft1AA>(),
    MakeCurve<MSaturationProcessSamplesSoft2_Processor, &MSaturationBase::ProcessSoft2AA>(),
    MakeCurve<MSaturationProcessSamplesSoft3_Processor, &MSaturationBase::ProcessSoft3AA>(),
    MakeCurve<MSaturationProcessSamplesSoft4_Processor, &MSaturationBase::ProcessSoft4AA>(),
    MakeCurve<MSaturationProcessSamplesClip1_Processor, &MSaturationBase::ProcessClip1AA>(),
    MakeCurve<MSaturationProcessSamplesClip2_Processor, &MSaturationBase::ProcessClip2AA>(),
    MakeCurve<MSaturationProcessSamplesClip3_Processor, &MSaturationBase::ProcessClip3AA>(),
};
} // namespace

MSaturationProcessSamplesFn MGetSaturationProcessSamplesFn_Default(char antiAlias, char knee, char folder, int mode)
{
    if (mode < 0 || mode > 8)
        return nullptr;
    const CurveRoutines& curve = Curves[mode == 7 ? 1 : mode == 8 ? 6 : mode];
    if (antiAlias != 0)
        return curve.antialiased;
    return curve.plain[knee != 0 ? 1 : 0][folder != 0 ? 1 : 0];
}

int MSaturationRoutineKind_Default(MSaturationProcessSamplesFn routine)
{
    if (routine == nullptr)
        return -1;
    for (int curve = 0; curve < 7; ++curve)
    {
        if (routine == Curves[curve].antialiased)
            return curve * 8 + 4;
        for (int knee = 0; knee < 2; ++knee)
            for (int fold = 0; fold < 2; ++fold)
                if (routine == Curves[curve].plain[knee][fold])
                    return curve * 8 + knee * 2 + fold;
    }
    return -1;
}
