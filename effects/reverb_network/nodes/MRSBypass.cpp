/*
 * Runs the child chain or copies its input through, as a flag drawn at channel 0's Initialize
 * decides. Both process methods only read that flag, so all channels switch together.
 */
#include "reverb_network/nodes/MRSBypass.h"

#include <algorithm>

namespace MRS
{
void Bypass::LoadParameters(MStringT<60> parameters)
{
    float const p = static_cast<float>(parameters.GetDouble());
    probability = std::max(std::min(p, 1.0f), 0.0f);
}

void Bypass::Initialize(int channel, Settings& settings)
{
    MultiProcessor::Initialize(channel, settings);
    if (channel != 0)
        return;
    // Drawn after the base Initialize, so its place in the random sequence follows whatever the
    // children drew there.
    bypassed = settings.RandomUnit() <= probability;
    if (bypassed)
        for (Processor* child : processors)
            child->Reset();
}

void Bypass::ProcessChannel(int channel, float* in, float* out, int samples)
{
    if (bypassed)
        PassThrough(in, out, samples);
    else
        MultiProcessor::ProcessChannel(channel, in, out, samples);
}

void Bypass::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    if (!bypassed)
    {
        MultiProcessor::ProcessMultiChannel(in, out, samples, channels);
        return;
    }
    for (int ch = 0; ch < channels; ++ch)
        PassThrough(in[ch], out[ch], samples);
}
} // namespace MRS
