/*
 * Shapes samples with one of seven curves or two folders, optionally with a linear part below a
 * threshold or with anti-aliasing. Initialize derives the scales and gains and picks matching
 * routines from a table of template instances; it must run before any processing, which calls
 * through those pointers. Each routine shapes a sample and blends the result with the input
 * according to amount and evenHarmonics, members that the processing methods rewrite. The
 * anti-aliased curves keep their previous step in the caller's state, so each channel needs its
 * own.
 */
#include "saturation/MSaturation.h"

#include <algorithm>
#include <cmath>

#include "MAccelerate.h"
#include "MIpp.h"
#include "kernels/MArrayKernels.h"
#include "kernels/MSaturationKernels.h"
#include "text/MKeywordResolver.h"

const char* const MSaturationMode::Names[10] = {"Soft 1", "Soft 2", "Soft 3",   "Soft 4",   "Clip 1",
                                                "Clip 2", "Clip 3", "Folder 1", "Folder 2", "Disabled"};
MKEYWORD_PARSESTRING(MSaturationMode, 10, MSaturationMode::Disabled)

namespace
{

// One anti-aliasing step: the divided difference of the antiderivative
// between the previous and the current scaled input. When the input moves by
// 1e-10 or less the quotient is the curve itself at the midpoint of the two
// arguments, its limit: holding the previous quotient instead would keep an
// input that stops at a level (or silence after a sample) at the last
// quotient for ever, a constant offset. A step that is not a number (a NaN
// input) keeps the previous quotient. `slope` is the curve, the derivative of
// both antiderivative branches: `inside` for |t| <= `bound`, the straight
// continuation's slope beyond.
template <class Inside, class Outside, class Slope>
inline float AntialiasStep(MSaturationState& state, float x, double k, Inside inside, Outside outside, Slope slope)
{
    const double t = k * static_cast<double>(x);
    // The two branches must meet at |x| = 1, or the jump divided by a small step would come out as
    // a spike. For Soft 1 both give 1 there: 1 - cos(pi/2) and 1.5708 - 0.5708. The outer branch
    // takes |t| because the antiderivative of an odd curve is even.
    const double f = std::fabs(x) <= 1.0f ? inside(t) : outside(std::fabs(t));
    const double step = t - state.previousInput;
    const double distance = std::fabs(step);
    double y = state.previousOutput;
    // The quotient is the mean of the curve over the step. For Soft 3 going from 0 to 0.5, the
    // antiderivative rises from 0 to 0.20833, so y is 0.41667.
    if (distance > 1e-10)
        y = (f - state.previousAntiderivative) / step;
    else if (distance <= 1e-10)
        y = slope(0.5 * (t + state.previousInput));
    // All three values move on together, even after a NaN. The sample after a NaN therefore still
    // has a NaN step and holds the output once more; the one after that is computed normally
    // again.
    state.previousInput = t;
    state.previousAntiderivative = f;
    state.previousOutput = y;
    return static_cast<float>(y);
}

// The curve of a step at m: inside(m) up to |m| = bound, beyond it the
// continuation's slope with the sign of m.
template <class Inside>
inline auto SlopeOf(double bound, double end, Inside inside)
{
    return [=](double m)
    {
        return std::fabs(m) <= bound ? inside(m) : std::copysign(end, m);
    };
}

} // namespace

// ---------------------------------------------------------------------------
// curves

float MSaturationBase::ProcessSoft1_NoState(float x) const
{
    // Initialize sets the scales so that their product is 1 at any threshold below the top, which
    // gives the curve slope 1 at 0. That lets it continue the linear part below the knee without a
    // kink. The other curves also start with slope 1.
    return outputScale * std::sin(inputScale * x);
}

float MSaturationBase::ProcessSoft2_NoState(float x) const
{
    const float t = inputScale * x;
    // The slope 1 - 0.3t - 0.45t^2 reaches 0 at t = 1.1942, which is this curve's input factor, so
    // full scale lands on the peak. The square term is not odd: the plain path has to pass
    // magnitudes and restore the sign itself.
    return outputScale * (t - 0.15f * t * t - 0.15f * t * t * t);
}

float MSaturationBase::ProcessSoft3_NoState(float x) const
{
    // With the output factor 0.5 and no threshold this equals x - x^2 / 2, rising from 0 to 0.5 at
    // x = 1. Like Soft 2 it is meant for magnitudes only.
    const float t = inputScale * x - 1.0f;
    return outputScale * (1.0f - t * t);
}

float MSaturationBase::ProcessSoft4_NoState(float x) const
{
    const float t = inputScale * x;
    // Uses x itself as numerator, so the output scale is not needed; the peak lies at t = 1, where
    // the result is x / 2.
    return x / (1.0f + t * t);
}

float MSaturationBase::ProcessClip1_NoState(float x) const
{
    return outputScale * std::tanh(inputScale * x);
}

float MSaturationBase::ProcessClip2_NoState(float x) const
{
    const float t = inputScale * x;
    const float t2 = t * t;
    return outputScale * (t * (t2 + 27.0f) / (9.0f * t2 + 27.0f));
}

float MSaturationBase::ProcessClip3_NoState(float x) const
{
    return outputScale * std::atan(inputScale * x);
}

// The plain curves take a state they ignore so that they share one pointer type with the
// anti-aliased ones and can fill the same template parameter.
float MSaturationBase::ProcessSoft1(MSaturationState&, float x) const
{
    return ProcessSoft1_NoState(x);
}
float MSaturationBase::ProcessSoft2(MSaturationState&, float x) const
{
    return ProcessSoft2_NoState(x);
}
float MSaturationBase::ProcessSoft3(MSaturationState&, float x) const
{
    return ProcessSoft3_NoState(x);
}
float MSaturationBase::ProcessSoft4(MSaturationState&, float x) const
{
    return ProcessSoft4_NoState(x);
}
float MSaturationBase::ProcessClip1(MSaturationState&, float x) const
{
    return ProcessClip1_NoState(x);
}
float MSaturationBase::ProcessClip2(MSaturationState&, float x) const
{
    return ProcessClip2_NoState(x);
}
float MSaturationBase::ProcessClip3(MSaturationState&, float x) const
{
    return ProcessClip3_NoState(x);
}

// The antiderivatives: inside for |x| <= 1 (t signed), outside the straight
// continuation with the curve's end slope (a = |t|).

float MSaturationBase::ProcessSoft1AA(MSaturationState& state, float x) const
{
    // The factor is the curve's input factor without a threshold; inputScale is not read here,
    // which is why Initialize allows anti-aliasing only when the threshold is practically 0.
    return AntialiasStep(
        state, x, 1.5707963267948966, [](double t) { return 1.0 - std::cos(t); },
        [](double a) { return a - 0.5707963267948966; },
        SlopeOf(1.5707963267948966, 1.0, [](double m) { return std::sin(m); }));
}

float MSaturationBase::ProcessSoft2AA(MSaturationState& state, float x) const
{
    return AntialiasStep(
        state, x, 1.1941918983186133,
        [](double t)
        {
            // The cubic term needs the magnitude to keep the antiderivative even, as t is signed
            // here, unlike in the plain curve. At the bound both branches give about 0.5516.
            const double a = std::fabs(t);
            return 0.5 * t * t - 0.05 * a * a * a - 0.0375 * t * t * t * t;
        },
        [](double a) { return 0.7248232177119183 * a - 0.31394781631824953; },
        SlopeOf(1.1941918983186133, 0.7248232177119183,
                [](double m) { return m - 0.15 * m * std::fabs(m) - 0.15 * m * m * m; }));
}

float MSaturationBase::ProcessSoft3AA(MSaturationState& state, float x) const
{
    return AntialiasStep(
        state, x, 1.0, [](double t) { return t * t - std::fabs(t) * t * t * 0.3333333333333333; },
        [](double a) { return a - 0.33333333333333326; },
        SlopeOf(1.0, 1.0, [](double m) { return 2.0 * m - m * std::fabs(m); }));
}

float MSaturationBase::ProcessSoft4AA(MSaturationState& state, float x) const
{
    return AntialiasStep(
        state, x, 1.0, [](double t) { return 0.5 * std::log(1.0 + t * t); },
        [](double a) { return 0.5 * a - 0.15342640972002736; },
        SlopeOf(1.0, 0.5, [](double m) { return m / (1.0 + m * m); }));
}

float MSaturationBase::ProcessClip1AA(MSaturationState& state, float x) const
{
    return AntialiasStep(
        state, x, 3.141592653589793, [](double t) { return std::log(std::cosh(std::fabs(t))); },
        [](double a) { return 0.99627207622075 * a - 0.6795698613736127; },
        SlopeOf(3.141592653589793, 0.99627207622075, [](double m) { return std::tanh(m); }));
}

float MSaturationBase::ProcessClip2AA(MSaturationState& state, float x) const
{
    return AntialiasStep(
        state, x, 3.0,
        [](double t)
        { return t * t * 0.05555555555555555 - 4.394449155 + 1.3333333333333333 * std::log(9.0 * t * t + 27.0); },
        [](double a) { return a - 0.651607518834374; },
        SlopeOf(3.0, 1.0, [](double m) { return m * (m * m + 27.0) / (9.0 * m * m + 27.0); }));
}

float MSaturationBase::ProcessClip3AA(MSaturationState& state, float x) const
{
    return AntialiasStep(
        state, x, 6.283185307179586,
        [](double t)
        {
            const double a = std::fabs(t);
            return a * std::atan(a) - 0.5 * std::log(1.0 + t * t);
        },
        [](double a) { return 1.4129651365067377 * a - 1.8503844667068492; },
        SlopeOf(6.283185307179586, 1.4129651365067377, [](double m) { return std::atan(m); }));
}

float MSaturationBase::Fold(float v)
{
    // A triangle wave with period 2: 0.3 stays 0.3, 1.3 comes back as 0.7, and 2.3 gives 0.3
    // again.
    const float n = std::floor(v);
    const float r = v - n;
    return std::fmod(n, 2.0f) != 0.0f ? 1.0f - r : r;
}

// ---------------------------------------------------------------------------
// the template routines

template <int A, int B, int C, MSaturationBase::SampleRoutine Fn>
float MSaturationBase::ProcessSampleT(MSaturationState& state, float x) const
{
    float s;
    if constexpr (A != 0)
    {
        // The anti-aliased curves are odd and handle signed input, so neither the magnitude nor
        // the ceiling is needed.
        s = (this->*Fn)(state, x) * outputGain;
    }
    else
    {
        const float u = std::fabs(x);
        const float k = threshold;
        const float g = outputGain;
        if constexpr (B == 0 && C == 0)
            s = u >= 1.0f ? ceiling : g * (this->*Fn)(state, u);
        else if constexpr (B != 0 && C == 0)
        {
            // Below the knee the signal is only scaled; from there the curve starts afresh at 0 on
            // top of k. At u = 1 it reaches the ceiling, so the branches join without a step.
            if (u < k)
                s = g * u;
            else if (u >= 1.0f)
                s = ceiling;
            else
                s = g * (k + (this->*Fn)(state, u - k));
        }
        else if constexpr (B == 0)
            s = g * (this->*Fn)(state, u > 1.0f ? Fold(u) : u);
        else
        {
            if (u < k)
                s = g * u;
            else
            {
                float v = u - k;
                // Mirrors the excess at full scale within the range above the knee. With k = 0.5
                // and foldScale 2, u = 1.25 gives v = 0.75, Fold(1.5) = 0.5 and v = 0.25, the same
                // as for u = 0.75.
                if (u > 1.0f)
                    v = Fold(v * foldScale) * (1.0f - k);
                s = g * (k + (this->*Fn)(state, v));
            }
        }
        if (x < 0.0f)
            s = -s;
    }
    const float d = s - x;
    // The squared term has the same sign for both polarities, which is what creates even
    // harmonics. With amount and evenHarmonics at 1, x = 0.8 and s = 0.5 give 0.59, while the
    // mirrored input gives -0.41. Taking the smaller magnitude makes the term vanish where the
    // curve leaves the signal unchanged or outputs 0.
    const float m = std::min(std::fabs(d), std::fabs(s));
    return x + amount * (d + evenHarmonics * (m * m));
}

template <int A, int B, int C, MSaturationBase::SampleRoutine Fn>
void MSaturationBase::ProcessSamplesDirectT(MSaturationState& state, const float* in, float* out, int count) const
{
    // Samples run strictly in order because an anti-aliased step depends on the one before; each
    // input is read before its output is written, so in and out may be the same buffer.
    for (int i = 0; i < count; ++i)
        out[i] = ProcessSampleT<A, B, C, Fn>(state, in[i]);
}

float MSaturationBase::ProcessSampleDisabled(MSaturationState&, float x) const
{
    return x;
}

void MSaturationBase::ProcessSamplesDisabled(MSaturationState&, const float* in, float* out, int count) const
{
    if (in != out && count > 0)
        ippsMove_32f(in, out, count);
}

// The pass-through as a free function, since vectorRoutine receives the object as an argument. It
// ignores amount and evenHarmonics.
void MSaturationProcessSamplesDisabled(const MSaturation&, MSaturationState&, const float* in, float* out, int count)
{
    if (in != out && count > 0)
        ippsMove_32f(in, out, count);
}

// ---------------------------------------------------------------------------
// configuration

namespace
{

using SampleRoutine = MSaturationBase::SampleRoutine;
using BlockRoutine = MSaturationBase::BlockRoutine;

// The routines of one curve for every (anti-aliasing, knee, fold) flag set.
struct SaturationCurveRoutines
{
    float inputFactor;  // c_in, multiplied into the input scale (1: left alone)
    float outputFactor; // c_out, multiplied into the output scale (1: left alone)
    float (MSaturationBase::*noState)(float) const;
    SampleRoutine plain;
    SampleRoutine antialiased;
    // Indexed by anti-aliasing, knee and fold, in that order, as Initialize does.
    SampleRoutine sample[2][2][2];
    BlockRoutine direct[2][2][2];
};

template <int A, int B, int C, SampleRoutine Plain, SampleRoutine Antialiased>
constexpr SampleRoutine SampleOf()
{
    // The flag also selects the curve: the anti-aliased one is bound only where A is set, so a
    // table entry cannot pair a flag with the wrong curve.
    return &MSaturationBase::ProcessSampleT < A, B, C, A != 0 ? Antialiased : Plain > ;
}

template <int A, int B, int C, SampleRoutine Plain, SampleRoutine Antialiased>
constexpr BlockRoutine DirectOf()
{
    return &MSaturationBase::ProcessSamplesDirectT < A, B, C, A != 0 ? Antialiased : Plain > ;
}

template <SampleRoutine Plain, SampleRoutine Antialiased>
constexpr SaturationCurveRoutines MakeCurve(float inputFactor, float outputFactor,
                                            float (MSaturationBase::*noState)(float) const)
{
    // The null entries stand for anti-aliasing with folding. Initialize never selects them,
    // because it turns anti-aliasing off for the folders.
    return SaturationCurveRoutines{
        inputFactor,
        outputFactor,
        noState,
        Plain,
        Antialiased,
        {{{SampleOf<0, 0, 0, Plain, Antialiased>(), SampleOf<0, 0, 1, Plain, Antialiased>()},
          {SampleOf<0, 1, 0, Plain, Antialiased>(), SampleOf<0, 1, 1, Plain, Antialiased>()}},
         {{SampleOf<1, 0, 0, Plain, Antialiased>(), nullptr}, {SampleOf<1, 1, 0, Plain, Antialiased>(), nullptr}}},
        {{{DirectOf<0, 0, 0, Plain, Antialiased>(), DirectOf<0, 0, 1, Plain, Antialiased>()},
          {DirectOf<0, 1, 0, Plain, Antialiased>(), DirectOf<0, 1, 1, Plain, Antialiased>()}},
         {{DirectOf<1, 0, 0, Plain, Antialiased>(), nullptr}, {DirectOf<1, 1, 0, Plain, Antialiased>(), nullptr}}}};
}

// Indexed by curve: the modes 0..6; the folders use curves 1 and 6.
const SaturationCurveRoutines SaturationCurves[7] = {
    MakeCurve<&MSaturationBase::ProcessSoft1, &MSaturationBase::ProcessSoft1AA>(1.5707964f, 0.63661975f,
                                                                                &MSaturationBase::ProcessSoft1_NoState),
    MakeCurve<&MSaturationBase::ProcessSoft2, &MSaturationBase::ProcessSoft2AA>(1.1941919f, 0.83738637f,
                                                                                &MSaturationBase::ProcessSoft2_NoState),
    MakeCurve<&MSaturationBase::ProcessSoft3, &MSaturationBase::ProcessSoft3AA>(1.0f, 0.5f,
                                                                                &MSaturationBase::ProcessSoft3_NoState),
    MakeCurve<&MSaturationBase::ProcessSoft4, &MSaturationBase::ProcessSoft4AA>(1.0f, 1.0f,
                                                                                &MSaturationBase::ProcessSoft4_NoState),
    MakeCurve<&MSaturationBase::ProcessClip1, &MSaturationBase::ProcessClip1AA>(3.1415927f, 0.31830987f,
                                                                                &MSaturationBase::ProcessClip1_NoState),
    MakeCurve<&MSaturationBase::ProcessClip2, &MSaturationBase::ProcessClip2AA>(3.0f, 0.33333334f,
                                                                                &MSaturationBase::ProcessClip2_NoState),
    MakeCurve<&MSaturationBase::ProcessClip3, &MSaturationBase::ProcessClip3AA>(6.2831855f, 0.15915494f,
                                                                                &MSaturationBase::ProcessClip3_NoState),
};

} // namespace

void MSaturation::Initialize(int newType, double newThreshold, char newNormalise, char antialias)
{
    // The global switch is read only here, so a change takes effect at an object's next
    // Initialize, where the differing flag defeats the early return.
    const char active = antialias != 0 && newThreshold <= 1e-8 && newType < 7 &&
                                SaturationAntialiasing.load(std::memory_order_relaxed) != 0
                            ? 1
                            : 0;
    const char norm = newNormalise != 0 ? 1 : 0;
    // The comparison below uses the value rounded to float. A threshold of 0.1 differs from its
    // float by about 1.5e-9, so comparing with the double would see a change on every call.
    const float storedThreshold = static_cast<float>(newThreshold);
    // An object that was never configured has no routines yet, whatever its
    // fields say.
    if (sampleRoutine != nullptr && newType == type && active == antialiasing && norm == normalise &&
        std::fabs(static_cast<double>(threshold) - static_cast<double>(storedThreshold)) < 1e-10)
        return;

    type = newType;
    threshold = storedThreshold;
    antialiasing = active;
    normalise = norm;

    if (newThreshold <= 1e-8)
    {
        inputScale = outputScale = foldScale = 1.0f;
    }
    else
    {
        // Maps the range above the threshold onto 0 to 1: a threshold of 0.5 gives d = 2 and an
        // output scale of 0.5. Close to 1 the factor is fixed at 1 to avoid dividing by zero.
        const float d = newThreshold >= 0.9999999999 ? 1.0f : static_cast<float>(1.0 / (1.0 - newThreshold));
        inputScale = d;
        foldScale = std::min(100000.0f, d);
        outputScale = static_cast<float>(1.0 - newThreshold);
    }

    if (newType < 0 || newType > 8)
    {
        // Modes outside 0 to 8 copy the input. All three pointers are set, so the processing
        // methods need no test for this case.
        sampleRoutine = curveRoutine = &MSaturationBase::ProcessSampleDisabled;
        directRoutine = &MSaturationBase::ProcessSamplesDisabled;
        vectorRoutine = &MSaturationProcessSamplesDisabled;
        outputGain = ceiling = endValue = 1.0f;
        return;
    }

    const int fold = newType == MSaturationMode::Folder1 || newType == MSaturationMode::Folder2 ? 1 : 0;
    const int knee = newThreshold > 1e-8 ? 1 : 0;
    const SaturationCurveRoutines& curve =
        SaturationCurves[newType == MSaturationMode::Folder1   ? MSaturationMode::Soft2
                         : newType == MSaturationMode::Folder2 ? MSaturationMode::Clip3
                                                               : newType];
    // The curve's factors go on top of the threshold scaling, and both must be in place before
    // endValue is computed, as the curve reads them.
    inputScale *= curve.inputFactor;
    outputScale *= curve.outputFactor;

    curveRoutine = active != 0 ? curve.antialiased : curve.plain;
    sampleRoutine = curve.sample[int(active)][knee][fold];
    directRoutine = curve.direct[int(active)][knee][fold];
    vectorRoutine = MGetSaturationProcessSamplesFnPtr(active, char(knee), char(fold), newType);

    outputGain = ceiling = 1.0f;
    // The curve's value at full scale. For Clip 1 with threshold 0.5 it is 0.15915 * tanh(pi),
    // about 0.1586, so the ceiling is 0.6586 without normalisation; with it, the output gain is 1
    // / 0.6586, about 1.518, and the ceiling stays 1.
    endValue = (this->*curve.noState)(static_cast<float>(1.0 - newThreshold));
    if (norm != 0)
        outputGain = 1.0f / (threshold + endValue);
    else
        ceiling = threshold + endValue;
    // The anti-aliased curve is the unscaled p; the output scale brings it to
    // the level of the plain curve, normalised or not.
    if (active != 0)
        outputGain *= outputScale;
}

// ---------------------------------------------------------------------------
// processing

void MSaturation::ProcessSamples(MSaturationState& state, const float* in, float* out, int count, double newAmount,
                                 double amountStep)
{
    // A constant amount lets the block routine do the work. A ramp has to go sample by sample,
    // because the routines read the amount from the member.
    if (std::fabs(amountStep) < 1e-10)
    {
        amount = static_cast<float>(newAmount);
        vectorRoutine(*this, state, in, out, count);
        return;
    }
    // The ramp is accumulated in double and rounded per sample, which keeps small steps from
    // getting lost. Afterwards amount holds the last sample's value.
    double a = newAmount;
    for (int i = 0; i < count; ++i)
    {
        amount = static_cast<float>(a);
        out[i] = (this->*sampleRoutine)(state, in[i]);
        a += amountStep;
    }
}

void MSaturation::ProcessChannels(MSaturationState* states, float** in, float** out, int count, int channels, char ramp,
                                  double newAmount, double amountStep, double inputGain, double inputGainStep,
                                  double newEvenHarmonics, double evenHarmonicsStep)
{
    if (ramp != 0)
    {
        if (count <= 0 || channels <= 0)
            return;
        // Each channel restarts the three ramps from their initial values, so all channels get the
        // same course.
        for (int ch = 0; ch < channels; ++ch)
        {
            double a = newAmount;
            double g = inputGain;
            double e = newEvenHarmonics;
            const float* src = in[ch];
            float* dst = out[ch];
            for (int i = 0; i < count; ++i)
            {
                amount = static_cast<float>(a);
                evenHarmonics = static_cast<float>(e);
                const float x = static_cast<float>(g) * src[i];
                dst[i] = (this->*sampleRoutine)(states[ch], x);
                a += amountStep;
                g += inputGainStep;
                e += evenHarmonicsStep;
            }
        }
        return;
    }

    // Without ramp, amountStep and evenHarmonicsStep have no effect; only the input gain can still
    // move within the block.
    amount = static_cast<float>(newAmount);
    evenHarmonics = static_cast<float>(newEvenHarmonics);
    for (int ch = 0; ch < channels; ++ch)
    {
        // The gained input is written to the output first and then shaped there in place, so the
        // input buffer stays untouched unless it is also the output. A gain of 1 needs only a
        // copy, or nothing when both are the same buffer.
        if (std::fabs(inputGainStep) >= 1e-10)
            MArray_MultiplyIncreasing_FloatPtr(out[ch], in[ch], count, inputGain, inputGainStep);
        else if (std::fabs(inputGain - 1.0) >= 1e-10)
        {
            const float gain = static_cast<float>(inputGain);
            if (count > 0)
                vDSP_vsmul(in[ch], 1, &gain, out[ch], 1, static_cast<vDSP_Length>(count));
        }
        else if (in[ch] != out[ch] && count > 0)
            ippsMove_32f(in[ch], out[ch], count);
        vectorRoutine(*this, states[ch], out[ch], out[ch], count);
    }
}
