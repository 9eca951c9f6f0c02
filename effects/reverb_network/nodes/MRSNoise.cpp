#include "reverb_network/nodes/MRSNoise.h"

#include "common/MRand.h"

namespace MRS
{
Noise::Noise() : seed(MRandClockSeed()) {}

void Noise::ProcessChannel(int, float*, float* out, int samples)
{
    // The largest draws round up to 1 in single precision: keep them below.
    constexpr float BelowOne = 0.99999994f;
    std::uint64_t state = seed;
    for (int i = 0; i < samples; ++i)
    {
        float const v = static_cast<float>(Settings::UnitOf(Settings::Draw(state)));
        out[i] = v < BelowOne ? v : BelowOne;
    }
    seed = state;
}

void Noise::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        ProcessChannel(ch, in[ch], out[ch], samples);
}
} // namespace MRS
