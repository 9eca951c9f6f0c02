/*
 * Two oscillator nodes share the parameter reading, the random draws and the sine generation: one
 * scales each channel by its own sine, the other moves signal between channels 0 and 1 with a
 * single sine. Initialize turns the rate into a phase step and settles the depth. Processing runs
 * in chunks of at most ChunkLimit samples through a scratch buffer of sines. The stored phase is
 * read as the block's start and moved on only after the last chunk, which is why every chunk
 * passes its offset to Sines.
 */
#include "reverb_network/nodes/MRSTremolo.h"

#include <algorithm>
#include <cmath>

#include "MAccelerate.h"
#include "reverb_network/MRSScratch.h"
#include "reverb_network/nodes/MRSNodeSupport.h"

namespace MRS
{
using namespace NodeSupport;

namespace
{

// Depth (first value) and rate (second) of both oscillator nodes.
void ReadDepthAndRate(MStringT<60> parameters, double& depth, bool& fixedDepth, double& rate, bool& fixedRate)
{
    depth = std::clamp(parameters.GetDouble(), 0.0, 1.0);
    fixedDepth = true;
    // Without a second value rate and fixedRate keep what they had, so RateOf draws a rate unless
    // an earlier load fixed one.
    if (!DropFirstValue(parameters) || parameters.IsEmpty())
        return;
    rate = std::clamp(parameters.GetDouble(), 0.00001, 20000.0);
    fixedRate = true;
}

// The given rate, or one drawn in [0.1, 10.1) Hz, slow rates more likely.
double RateOf(bool fixedRate, double rate, Settings& settings) noexcept
{
    if (fixedRate)
        return rate;
    // Squaring u crowds the draws towards the low end: u = 0.5 gives 2.6 Hz, not 5.1.
    double const u = settings.RandomUnit();
    return 10.0 * u * u + 0.1;
}

float DepthOf(bool fixedDepth, double depthParameter, Settings& settings) noexcept
{
    return static_cast<float>(fixedDepth ? depthParameter : settings.RandomUnit());
}

// q[i] = sin(phase + (first + i) x step) in single precision.
void Sines(float* q, int count, double phase, double step, int first) noexcept
{
    // Each angle is computed afresh in double precision and narrowed last, so rounding does not
    // build up from sample to sample.
    for (int i = 0; i < count; ++i)
        q[i] = static_cast<float>(phase + static_cast<double>(first + i) * step);
    vvsinf(q, q, &count);
}
} // namespace

void Tremolo::LoadParameters(MStringT<60> parameters)
{
    ReadDepthAndRate(parameters, depthParameter, fixedDepth, rate, fixedRate);
}

void Tremolo::Reset()
{
    for (int i = 0; i < phases.GetCount(); ++i)
        phases[i] = 0.0;
}

void Tremolo::Initialize(int channel, Settings& settings)
{
    double const f = RateOf(fixedRate, rate, settings);
    EnsureEntry(phases, channel);
    EnsureEntry(phaseSteps, channel);
    phaseSteps[channel] = f * TwoPi / settings.sampleRate;
    // All channels share this one depth, so when it is drawn, the channel initialised last sets it
    // for all.
    depth = DepthOf(fixedDepth, depthParameter, settings);
}

void Tremolo::ProcessChannel(int channel, float* in, float* out, int samples)
{
    if (samples <= 0)
        return;
    if (channel < 0 || channel >= phases.GetCount() || channel >= phaseSteps.GetCount())
    {
        PassThrough(in, out, samples);
        return;
    }
    double const phase = phases[channel];
    double const step = phaseSteps[channel];
    // With depth 0.5, h is 0.5 and g is 0.25: the gain is 0.5 at q = -1, 0.75 at q = 0 and 1 at q
    // = 1.
    float const h = 1.0f - depth;
    float const g = 0.5f * depth;
    int const chunk = std::min(samples, ChunkLimit);
    Scratch scratch(chunk);
    float* const q = scratch.Get();
    for (int done = 0; done < samples; done += chunk)
    {
        int const size = std::min(chunk, samples - done);
        Sines(q, size, phase, step, done);
        for (int i = 0; i < size; ++i)
            out[done + i] = ((q[i] + 1.0f) * g + h) * in[done + i];
    }
    // Wrapping keeps the angle small; a growing one would lose precision when Sines narrows it to
    // float.
    phases[channel] = std::fmod(phase + samples * step, TwoPi);
}

void Tremolo::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        ProcessChannel(ch, in[ch], out[ch], samples);
}

void Autopan::LoadParameters(MStringT<60> parameters)
{
    ReadDepthAndRate(parameters, depthParameter, fixedDepth, rate, fixedRate);
}

void Autopan::Reset()
{
    phase = 0.0;
}

void Autopan::Initialize(int channel, Settings& settings)
{
    if (channel != 0)
        return;
    double const f = RateOf(fixedRate, rate, settings);
    phaseStep = f * TwoPi / settings.sampleRate;
    depth = DepthOf(fixedDepth, depthParameter, settings);
}

void Autopan::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    if (channels <= 0 || samples <= 0)
        return;
    // A single channel has no partner to pan into: it is copied and the phase stays where it is.
    if (channels == 1)
    {
        PassThrough(in[0], out[0], samples);
        return;
    }
    for (int ch = 2; ch < channels; ++ch)
        PassThrough(in[ch], out[ch], samples);
    int const chunk = std::min(samples, ChunkLimit);
    Scratch scratch(chunk);
    float* const q = scratch.Get();
    for (int done = 0; done < samples; done += chunk)
    {
        int const size = std::min(chunk, samples - done);
        Sines(q, size, phase, phaseStep, done);
        for (int i = 0; i < size; ++i)
        {
            // Both inputs are read before either output is written, so this loop also works in
            // place.
            float const l = in[0][done + i];
            float const r = in[1][done + i];
            float const u = q[i] * depth;
            // A positive u moves that share of channel 0 into channel 1, a negative one moves |u|
            // of channel 1 into channel 0. For l = 1 and r = 0.2, u = 0.5 gives 0.5 and 0.7, and u
            // = -0.5 gives 1.1 and 0.1; both pairs sum to 1.2.
            if (u >= 0.0f)
            {
                out[0][done + i] = (1.0f - u) * l;
                out[1][done + i] = r + u * l;
            }
            else
            {
                out[0][done + i] = l - u * r;
                out[1][done + i] = (1.0f + u) * r;
            }
        }
    }
    phase = std::fmod(phase + samples * phaseStep, TwoPi);
}
} // namespace MRS
