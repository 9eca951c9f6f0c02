/*
 * Multiplies the signal by one gain, which is either parsed from the parameter text or taken from
 * the channel's coefficients in Initialize. The coefficient counted in UpdateRequirements has to
 * match the one Initialize takes, or later nodes would read shifted values.
 */
#include "reverb_network/nodes/MRSLevel.h"

#include <algorithm>
#include <cmath>

#include "reverb_network/nodes/MRSNodeSupport.h"

namespace MRS
{
using namespace NodeSupport;

void Level::LoadParameters(MStringT<60> parameters)
{
    if (MStringBase::CompareStrings(parameters, 0, MStringT<60>("in"), 0, 0x7fffffff) == 0)
    {
        mode = 1;
        return;
    }
    if (MStringBase::CompareStrings(parameters, 0, MStringT<60>("out"), 0, 0x7fffffff) == 0)
    {
        mode = 2;
        return;
    }
    double const level = std::clamp(parameters.GetDouble(), -100.0, 100.0);
    // The factor is ln(10) / 20, so -20 dB gives exp(-2.3026) = 0.1.
    gain = static_cast<float>(std::exp(level * 0.11512925464970228));
}

void Level::UpdateRequirements(GeneratorSettings const&, Requirements& requirements)
{
    if (mode == 1)
        ++requirements.inputCount;
    else if (mode == 2)
        ++requirements.outputCount;
}

void Level::Initialize(int, Settings& settings)
{
    if (mode == 1)
        gain = TakeInput(settings);
    else if (mode == 2)
        gain = TakeOutput(settings);
}

void Level::ProcessChannel(int, float* in, float* out, int samples)
{
    // The floats next to 1 are about 6e-8 away, so only a gain of exactly 1 skips the
    // multiplication.
    if (std::fabs(gain - 1.0) < 1e-10)
        PassThrough(in, out, samples);
    else
        ScaleFloats(in, out, samples, gain);
}

void Level::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        ProcessChannel(ch, in[ch], out[ch], samples);
}

// Leaves mode at 0, so Initialize keeps this gain.
void LevelC::LoadParameters(MStringT<60> parameters)
{
    gain = std::clamp(static_cast<float>(parameters.GetDouble()), -1.0f, 1.0f);
}
} // namespace MRS
