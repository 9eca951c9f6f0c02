#pragma once

#include <atomic>

#include "text/MString.h"

// The saturation modes; MSaturation::Initialize takes the same numbers. Any
// value above 8, and any negative value, is treated as disabled. The folding
// modes use the "Soft 2" and "Clip 3" curves.
struct MSaturationMode
{
    enum Enum
    {
        Soft1 = 0,
        Soft2 = 1,
        Soft3 = 2,
        Soft4 = 3,
        Clip1 = 4,
        Clip2 = 5,
        Clip3 = 6,
        Folder1 = 7,
        Folder2 = 8,
        Disabled = 9
    };
    static constexpr int Count = 10;
    static const char* const Names[Count];
    // An unknown or empty text gives Disabled.
    static Enum ParseString(MStringT<60> const& text);
};

// The running state of one channel: the previous scaled input t, the
// previous antiderivative value F(t) and the previous output value (the
// last quotient). Only the anti-aliased curves read and write it. Zero at
// start; owners zero it when they reset and whenever the configuration
// changes.
struct MSaturationState
{
    double previousInput = 0.0;
    double previousAntiderivative = 0.0;
    double previousOutput = 0.0;
};

class MSaturation;

// A block routine over one channel: reads the saturation object, updates the
// state like the per-sample routine, writes count samples. in and out may be
// the same array.
using MSaturationProcessSamplesFn = void (*)(const MSaturation& saturation, MSaturationState& state, const float* in,
                                             float* out, int count);

// The fields of a saturation and the routines that read them. The field
// order and types are fixed, because the vector block routines read them
// directly:
//
//   amount          weight of the shaped difference (1 shaped, 0 input)
//   threshold       linear amplitude below which the curve is a line (0..1)
//   evenHarmonics   weight of the squared term of the output stage
//   type            mode number (MSaturationMode)
//   antialiasing    1 when the anti-aliased curve runs
//   normalise       1 when the curve's peak is scaled to 1
//   endValue        the scaled curve at the end of its range
//   outputGain, ceiling, inputScale, outputScale, foldScale
//   sampleRoutine   per-sample routine: ProcessSampleT instance
//   curveRoutine    plain or anti-aliasing curve routine
//   directRoutine   scalar block routine: ProcessSamplesDirectT instance
//   vectorRoutine   block routine of the vector kernels
//
// What every routine computes, sample x, all in float unless said:
//
//   u = |x|, k = threshold, g = outputGain, S = outputScale, I = inputScale,
//   c(v) = the plain curve routine at v >= 0, which is S * p(I * v) with the
//   curve p of the mode ("Soft 4": v / (1 + (I * v)^2), S not read).
//   no knee, no fold:   s = ceiling if u >= 1, else g * c(u)
//   knee:               s = g * u if u < k; ceiling if u >= 1;
//                       else g * (k + c(u - k))
//   fold:               if u > 1, u = Fold(u); s = g * c(u)
//   knee and fold:      s = g * u if u < k; else v = u - k, and if u > 1,
//                       v = Fold(v * foldScale) * (1 - k); s = g * (k + c(v))
//   then s takes the sign of x (s = -s for x < 0).
//   Fold(v) = r when floor(v) is even, 1 - r when odd, r = v - floor(v).
//   anti-aliased:       t = K * x in double, F = the antiderivative at t
//                       (inside for |x| <= 1, else the straight continuation);
//                       y = (F - F_prev) / (t - t_prev) when |t - t_prev| >
//                       1e-10, else the curve (the derivative of F) at the
//                       midpoint (t + t_prev) / 2, the quotient's limit (a
//                       NaN step keeps y_prev); the state keeps t, F, y;
//                       s = (float)y * g.
//   output stage:       d = s - x; m = min(|d|, |s|);
//                       result = x + amount * (d + evenHarmonics * (m * m)).
//
// One object and its states belong to one processing context; nothing here
// locks or allocates, so the processing calls may run on the audio thread.
class MSaturationBase
{
public:
    using SampleRoutine = float (MSaturationBase::*)(MSaturationState& state, float x) const;
    using BlockRoutine = void (MSaturationBase::*)(MSaturationState& state, const float* in, float* out,
                                                   int count) const;

    float amount = 1.0f;
    float threshold = 0.0f;
    float evenHarmonics = 0.0f;
    int type = -1; // never a configuration, so the first Initialize always configures
    char antialiasing = 1;
    char normalise = 1;
    float endValue = 1.0f;
    float outputGain = 1.0f;
    float ceiling = 1.0f;
    float inputScale = 1.0f;
    float outputScale = 1.0f;
    float foldScale = 1.0f;
    SampleRoutine sampleRoutine = nullptr;
    SampleRoutine curveRoutine = nullptr;
    BlockRoutine directRoutine = nullptr;
    MSaturationProcessSamplesFn vectorRoutine = nullptr;

    // The scaled curves for x >= 0: outputScale * p(inputScale * x).
    float ProcessSoft1_NoState(float x) const;
    float ProcessSoft2_NoState(float x) const;
    float ProcessSoft3_NoState(float x) const;
    float ProcessSoft4_NoState(float x) const;
    float ProcessClip1_NoState(float x) const;
    float ProcessClip2_NoState(float x) const;
    float ProcessClip3_NoState(float x) const;

    // The same values in the form of a curve routine (the state is unused).
    float ProcessSoft1(MSaturationState& state, float x) const;
    float ProcessSoft2(MSaturationState& state, float x) const;
    float ProcessSoft3(MSaturationState& state, float x) const;
    float ProcessSoft4(MSaturationState& state, float x) const;
    float ProcessClip1(MSaturationState& state, float x) const;
    float ProcessClip2(MSaturationState& state, float x) const;
    float ProcessClip3(MSaturationState& state, float x) const;

    // One anti-aliasing step on the signed input: updates the state and
    // returns y, before the output gain.
    float ProcessSoft1AA(MSaturationState& state, float x) const;
    float ProcessSoft2AA(MSaturationState& state, float x) const;
    float ProcessSoft3AA(MSaturationState& state, float x) const;
    float ProcessSoft4AA(MSaturationState& state, float x) const;
    float ProcessClip1AA(MSaturationState& state, float x) const;
    float ProcessClip2AA(MSaturationState& state, float x) const;
    float ProcessClip3AA(MSaturationState& state, float x) const;

    // The template routines over (anti-aliasing, knee, fold, curve routine).
    // The per-sample routine is the formula above; the direct block routine
    // runs it over a block, with the same state updates.
    template <int A, int B, int C, SampleRoutine Fn>
    float ProcessSampleT(MSaturationState& state, float x) const;
    template <int A, int B, int C, SampleRoutine Fn>
    void ProcessSamplesDirectT(MSaturationState& state, const float* in, float* out, int count) const;

    // Disabled: the input unchanged (the amount and the even harmonics are
    // not applied).
    float ProcessSampleDisabled(MSaturationState& state, float x) const;
    void ProcessSamplesDisabled(MSaturationState& state, const float* in, float* out, int count) const;

    // Fold into 0..1 as a triangle wave of period 2; v >= 0.
    static float Fold(float v);
};

// Copies in to out when they differ and count > 0.
void MSaturationProcessSamplesDisabled(const MSaturation& saturation, MSaturationState& state, const float* in,
                                       float* out, int count);

// The configurable waveshaper: a curve, a threshold below which the signal
// passes linearly, optional normalisation of the peak to 1, optional
// first-order antiderivative anti-aliasing, an amount that blends the shaped
// signal with the input and an even-harmonics term. Owners keep the object
// in place and one MSaturationState per channel, and call Initialize before
// any processing (it is cheap when nothing changed, so it may be called every
// block). Processing calls run on the audio thread and never allocate.
class MSaturation : public MSaturationBase
{
public:
    // Process-wide veto on anti-aliasing (1 allows it); the display settings
    // keep it. Read by Initialize, so a change takes effect at the next call.
    // Whichever way it is set, a saturation has the same level: it only
    // chooses between the anti-aliased and the plain curve.
    static inline std::atomic<char> SaturationAntialiasing{1};

    // Configures the curve, threshold, normalisation and anti-aliasing and
    // binds the routines. Anti-aliasing runs only for threshold <= 1e-8,
    // types 0..6 and the process-wide switch on.
    void Initialize(int type, double threshold, char normalise, char antialias);

    // One channel; the amount ramps by amountStep per sample. A constant
    // amount (|amountStep| < 1e-10) runs the vector block routine.
    void ProcessSamples(MSaturationState& state, const float* in, float* out, int count, double amount,
                        double amountStep);

    // Several channels with an input gain; states[ch] belongs to channel ch;
    // in and out may be the same buffers. With ramp set, amount, input gain
    // and even harmonics ramp per sample; without, the amount and the even
    // harmonics hold for the block and only the input gain may ramp.
    void ProcessChannels(MSaturationState* states, float** in, float** out, int count, int channels, char ramp,
                         double amount, double amountStep, double inputGain, double inputGainStep, double evenHarmonics,
                         double evenHarmonicsStep);

    bool IsAntialiasingActive() const { return antialiasing != 0; }
};
