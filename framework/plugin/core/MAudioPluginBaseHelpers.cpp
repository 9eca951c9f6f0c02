// The block helpers of MAudioPluginBase: gain, dry/wet, mix, panorama and
// width applied to a block of the module's channels.

#include "core/MAudioPluginBase.h"

#include <algorithm>
#include <cmath>

#include "MAccelerate.h"
#include "MIpp.h"
#include "kernels/MArrayKernels.h"
#include "kernels/MStereoKernels.h"
#include "parameters/MParameterDouble.h"
#include "values/MValuePanorama.h"
#include "values/MValuePercents.h"
#include "values/MValuePrevIn.h"

namespace
{

// Applies gain, dry/wet, mix, pan and width to one block of the module's channels. A stage
// compares its parameter's processing value with the previous one: a move becomes a ramp over the
// block, a steady value takes a constant kernel, and a neutral value skips what work it can.
// Ramping also stores the current value as the previous one, so a second call with the same
// parameter in the same block would find it steady. An empty block returns before any parameter is
// read, which leaves a pending move for the next block.
constexpr double Moved = 1e-10;
constexpr float HalfPi = 1.57079637f;

// The start and step of a value ramp over count samples: from the previous
// value to the processing value when it moved (the previous value then
// follows), else steady at the processing value. True when it ramps.
template <class P>
bool ValueRamp(P& parameter, int count, double& start, double& step)
{
    double const current = parameter.GetProcessingValue();
    double const previous = parameter.GetPreviousValue();
    if (std::fabs(current - previous) >= Moved && count > 0)
    {
        start = previous;
        // Previous 0.2, current 0.6 and count 4 give a step of 0.1 and the samples 0.2, 0.3, 0.4,
        // 0.5; the target itself is first reached by the next block, so the blocks join without a
        // repeated value.
        step = (current - previous) / count;
        // Without this the next block would start the same ramp again from the old value.
        parameter.SetPreviousValue(current);
        return true;
    }
    start = current;
    step = 0.0;
    return false;
}

// The two gains of the mix for a value x in 0..2, with the equal-power
// factor when asked.
inline void MixGains(float x, bool equalPower, float& previous, float& output)
{
    // At x = 0 only the previous signal is heard, at 1 both are at full gain, at 2 only the
    // output; x = 0.5 gives gains 1 and 0.5.
    previous = std::min(2.0f - x, 1.0f);
    output = std::min(x, 1.0f);
    if (equalPower)
    {
        float const t = std::fabs(x - 1.0f);
        // k runs linearly from 0.7071 in the middle (t = 0) to 1 at either end (t = 1), so the
        // ends are the same with or without equal power. For x = 0.5, k is about 0.854 and the
        // gains become 0.854 and 0.427.
        float const k = 0.70710677f - t * 0.70710677f + t;
        previous *= k;
        output *= k;
    }
}

} // namespace

void MAudioPluginBase::CopySourceToDestination(float** source, float** destination, int count)
{
    if (count <= 0)
        return;
    for (int c = 0; c < dspChannels; ++c)
        if (source[c] != destination[c])
            ippsCopy_32f(source[c], destination[c], count);
}

void MAudioPluginBase::ZeroDestination(float** destination, int count)
{
    if (count <= 0)
        return;
    for (int c = 0; c < dspChannels; ++c)
        vDSP_vclr(destination[c], 1, static_cast<vDSP_Length>(count));
}

void MAudioPluginBase::MultiplyDestination(float** destination, int count, float factor)
{
    if (count <= 0)
        return;
    for (int c = 0; c < dspChannels; ++c)
        vDSP_vsmul(destination[c], 1, &factor, destination[c], 1, static_cast<vDSP_Length>(count));
}

void MAudioPluginBase::ProcessGainSingleChannel(float const* source, float* destination, int count, double start,
                                                double step, char add)
{
    if (count <= 0)
        return;
    // Start and step reach the kernels in single precision.
    float const s = static_cast<float>(start);
    float const i = static_cast<float>(step);
    if (!add)
    {
        // The ramp is tested first, since a start of 1 is no unity gain while a step follows. The
        // tests use the rounded values: a start of 1.00000001 is exactly 1 as a float and becomes
        // a plain copy.
        if (std::fabs(i) >= 1e-10f)
            MArray_MultiplyIncreasing_FloatPtr(destination, source, count, s, i);
        else if (std::fabs(s - 1.0f) >= 1e-10f)
            vDSP_vsmul(source, 1, &s, destination, 1, static_cast<vDSP_Length>(count));
        else if (source != destination)
            ippsCopy_32f(source, destination, count);
        return;
    }
    // When adding, the gain that needs no work is 0, not 1: a unity gain must still be summed into
    // the destination.
    if (std::fabs(i) >= 1e-10f)
        MArray_MultiplyAddIncreasing_FloatPtr(destination, source, count, s, i);
    else if (std::fabs(s) >= 1e-10f)
        MArray_MultiplyAdd_FloatPtr(destination, source, count, s);
}

void MAudioPluginBase::ProcessGain(MParameterDoubleBase& gain, float** channels, int count, double scale)
{
    ProcessGain(gain, channels, channels, count, scale, 0);
}

void MAudioPluginBase::ProcessGain(MParameterDoubleBase& gain, float** source, float** destination, int count,
                                   double scale, char add)
{
    if (count <= 0)
        return;
    double start = 0.0;
    double step = 0.0;
    // Asked once, outside the loop, so that the channels share one start and step.
    gain.ProcessGainParameter(count, start, step, scale);
    for (int c = 0; c < dspChannels; ++c)
        ProcessGainSingleChannel(source[c], destination[c], count, start, step, add);
}

void MAudioPluginBase::ProcessDryWet(MParameterDoubleT<MValuePercents, double>& amount, float** dry, float** wet,
                                     int count, char equalPower)
{
    if (count <= 0)
        return;
    double start = 0.0;
    double step = 0.0;
    if (ValueRamp(amount, count, start, step))
    {
        // The gain ramps in pieces on the stack, so a long host block needs
        // no more stack than a short one; the gains are those of one ramp.
        constexpr int Piece = 256;
        float wetGain[Piece];
        float dryGain[Piece];
        for (int done = 0; done < count; done += Piece)
        {
            // The last piece may be short: 600 samples run as 256, 256 and 88.
            int const n = std::min(Piece, count - done);
            for (int k = 0; k < n; ++k)
            {
                // Computed from the position in the whole block rather than summed up, so rounding
                // does not build up and the pieces join exactly.
                double const v = start + (done + k) * step;
                // With equal power wetGain holds the angle for now, and dryGain stays unset until
                // the sine and cosine below fill both.
                if (equalPower)
                    wetGain[k] = static_cast<float>(v) * HalfPi;
                else
                {
                    wetGain[k] = static_cast<float>(v);
                    dryGain[k] = static_cast<float>(1.0 - v);
                }
            }
            if (equalPower)
            {
                // wetGain is about to receive the sines, so the angles are moved to an array of
                // their own.
                float angles[Piece];
                std::copy_n(wetGain, n, angles);
                vvsincosf(wetGain, dryGain, angles, &n);
            }
            for (int c = 0; c < dspChannels; ++c)
                MArray_CombineByArraysI_FloatPtr(wet[c] + done, dry[c] + done, n, wetGain, dryGain);
        }
        return;
    }
    double const v = start;
    // Fully wet needs no work because the result is left in wet. Fully dry has no such shortcut:
    // the dry signal must still replace the wet one.
    if (std::fabs(v - 1.0) < Moved)
        return;
    float a = static_cast<float>(v);
    float b = static_cast<float>(1.0 - v);
    if (equalPower)
    {
        // Sine and cosine of one angle keep the sum of the squared gains at 1: v = 0.5 gives about
        // 0.707 for both.
        float const angle = static_cast<float>(v * HalfPi);
        a = std::sin(angle);
        b = std::cos(angle);
    }
    for (int c = 0; c < dspChannels; ++c)
        MArray_CombineI_FloatPtr(wet[c], dry[c], count, a, b);
}

void MAudioPluginBase::ProcessMix(MParameterDoubleT<MValuePrevOut, double>& mix, float** output, float** previous,
                                  int count, char equalPower)
{
    if (count <= 0)
        return;
    double start = 0.0;
    double step = 0.0;
    if (ValueRamp(mix, count, start, step))
    {
        for (int c = 0; c < dspChannels; ++c)
        {
            float* p = previous[c];
            float const* o = output[c];
            // Each channel restarts at the block's first position, so they all follow the same
            // ramp.
            double x = start;
            for (int k = 0; k < count; ++k, x += step)
            {
                float gp;
                float go;
                MixGains(static_cast<float>(x), equalPower != 0, gp, go);
                // The result replaces the previous signal; output is only read.
                p[k] = gp * p[k] + go * o[k];
            }
        }
        return;
    }
    // Position 0 means the previous signal alone, which already lies in the result buffer; this
    // holds for equal power too, as k is 1 there.
    if (std::fabs(start) < Moved)
        return;
    float gp;
    float go;
    MixGains(static_cast<float>(start), equalPower != 0, gp, go);
    for (int c = 0; c < dspChannels; ++c)
        MArray_CombineI_FloatPtr(previous[c], output[c], count, gp, go);
}

void MAudioPluginBase::ProcessPan(MParameterDoubleT<MValuePanorama, double>& pan, float* left, float* right,
                                  float* leftOut, float* rightOut, int count, char add)
{
    if (count <= 0)
        return;
    double const current = pan.GetProcessingValue();
    double const previous = pan.GetPreviousValue();
    double const d = current - previous;
    if (std::fabs(d) >= Moved)
    {
        double const p0 = std::clamp(previous, -1.0, 1.0);
        pan.SetPreviousValue(current);
        // The move is cut to the room left before the limit: from 0.8 to 1.5 the whole change is
        // min(0.2, 0.7) = 0.2, spread over count samples. The ramp therefore stays within -1..1
        // even for values beyond it.
        double const increment = (d > 0 ? std::min(1.0 - p0, d) : std::max(-1.0 - p0, d)) / count;
        MArray_PanoramaIncreasing_FloatPtr(leftOut, rightOut, left, right, count, 1.0f, 0.0f,
                                           static_cast<float>(p0), static_cast<float>(increment), add, nullptr);
        return;
    }
    double const p = std::clamp(current, -1.0, 1.0);
    if (std::fabs(p) >= Moved)
    {
        MArray_Panorama_FloatPtr(leftOut, rightOut, left, right, count, 1.0f, static_cast<float>(p), add, nullptr);
        return;
    }
    // A centred pan is a unity gain: in place it leaves the channels alone, and with add it still
    // sums them.
    ProcessGainSingleChannel(left, leftOut, count, 1.0, 0.0, add);
    ProcessGainSingleChannel(right, rightOut, count, 1.0, 0.0, add);
}

void MAudioPluginBase::ProcessWidening(MParameterDoubleT<MValueWidening, double>& width, float** channels, int count,
                                       char normalise)
{
    // Width needs a pair; returning here also leaves the parameter's previous value as it was.
    // Channels after the second are not touched.
    if (dspChannels < 2 || count <= 0)
        return;
    double start = 0.0;
    double step = 0.0;
    float* left = channels[0];
    float* right = channels[1];
    if (ValueRamp(width, count, start, step))
    {
        // The parameter is neutral at 0 and the kernel at 1, hence the added 1. The step is a
        // difference and needs no shift: -0.25 to 0.25 runs as 0.75 to 1.25.
        MArray_StereoControlInterpolated_FloatPtr(left, right, left, right, count, start + 1.0, step, normalise);
        return;
    }
    if (std::fabs(start) >= Moved)
        MArray_StereoControl_FloatPtr(left, right, left, right, count, static_cast<float>(start + 1.0), normalise);
}
