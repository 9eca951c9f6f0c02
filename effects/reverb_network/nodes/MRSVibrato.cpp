/*
 * Runs each channel through its own ring and moves the read point along a sine. Initialize turns
 * the loaded depth and rate into a ring length, a read offset and a phase step, and ProcessChannel
 * then reads and writes the ring sample by sample. Reset discards the rings, so a channel passes
 * through unchanged until Initialize has run again.
 */
#include "reverb_network/nodes/MRSVibrato.h"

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

// The smallest power of two strictly above x.
int PowerOfTwoAbove(long long x) noexcept
{
    long long h = 1;
    while (h <= x)
        h *= 2;
    return static_cast<int>(h);
}
} // namespace

void Vibrato::LoadParameters(MStringT<60> parameters)
{
    // Milliseconds become seconds, held between 0.01 and 10 ms: a value of 25 is taken as 10 ms.
    depth = std::max(std::min(parameters.GetDouble() * 0.001, 0.01), 0.00001);
    if (!DropFirstValue(parameters) || parameters.IsEmpty())
        return;
    rate = std::max(std::min(parameters.GetDouble(), 20000.0), 0.00001);
    fixedRate = true;
}

void Vibrato::Reset()
{
    for (int i = 0; i < lines.GetCount(); ++i)
        lines[i] = MDelayInterpolated<float>();
    for (int i = 0; i < phases.GetCount(); ++i)
        phases[i] = 0.0;
}

int Vibrato::GetDelay(int channel)
{
    // Reports D alone, without the 3 fixed samples, and 0 for a channel without an entry.
    return channel >= 0 && channel < depthSamples.GetCount() ? depthSamples[channel] : 0;
}

void Vibrato::Initialize(int channel, Settings& settings)
{
    EnsureEntry(depthSamples, channel);
    double const exact = std::nearbyint(settings.sampleRate * depth);
    int const d = exact > 0 ? static_cast<int>(exact) : 1; // depth <= 10 ms: no overflow
    depthSamples[channel] = d;

    EnsureObject(lines, channel, MDelayInterpolated<float>());
    MDelayInterpolated<float>& line = lines[channel];
    // The longest delay is 2d + 3 samples, and the interpolation also reads neighbours around it.
    // At 48 kHz and 1 ms, d = 48 gives 2d + 4 = 100 and a ring of 128; the smallest d, 1, gives 8,
    // the least ProcessChannel accepts.
    int const h = PowerOfTwoAbove(2LL * d + 4);
    // The ring is cleared only when this call returns true; otherwise its audio carries on across
    // Initialize.
    if (line.SetCountNoInterpolation(h))
        ClearFloats(line.GetSamples().GetData(), h);
    line.SetReadOffset(h - 3);

    double f = rate;
    if (!fixedRate)
    {
        double const u = settings.RandomUnit();
        // Gives 0.1 to 1.1 Hz with slow rates more likely: u = 0.5 yields 0.35 Hz.
        f = u * u + 0.1;
    }
    EnsureEntry(phases, channel);
    EnsureEntry(phaseSteps, channel);
    phaseSteps[channel] = f * TwoPi / settings.sampleRate;
}

void Vibrato::ProcessChannel(int channel, float* in, float* out, int samples)
{
    if (samples <= 0)
        return;
    // A channel not initialised since Reset has no ring to read.
    if (channel < 0 || channel >= lines.GetCount() || lines[channel].GetDelayLength() < 8 ||
        channel >= phases.GetCount() || channel >= phaseSteps.GetCount())
    {
        PassThrough(in, out, samples);
        return;
    }
    MDelayInterpolated<float>& line = lines[channel];
    double const phase = phases[channel];
    double const step = phaseSteps[channel];
    double const d = depthSamples[channel];
    int const chunk = std::min(samples, ChunkLimit);
    Scratch scratch(chunk);
    float* const q = scratch.Get();
    for (int done = 0; done < samples; done += chunk)
    {
        int size = std::min(chunk, samples - done);
        for (int i = 0; i < size; ++i)
            q[i] = static_cast<float>(phase + static_cast<double>(done + i) * step);
        vvsinf(q, q, &size);
        for (int i = 0; i < size; ++i)
        {
            float const x = in[done + i];
            // The sine less 1 lies in [-2, 0], so the swing only lengthens the delay, by up to 2d
            // samples.
            float const swing = q[i] - 1.0f;
            // The read comes before the write, and swapping them would shift the delay by one
            // sample; x is taken first so that in and out may be the same buffer.
            out[done + i] = line.Get(static_cast<double>(swing) * d);
            line.Write(x);
        }
    }
    phases[channel] = std::fmod(phase + samples * step, TwoPi);
}

void Vibrato::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        ProcessChannel(ch, in[ch], out[ch], samples);
}
} // namespace MRS
