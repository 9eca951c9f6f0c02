#include "reverb/late/MLateGeneratorValues.h"

#include <cmath>

#include "reverb/late/MLateAlgorithmText.h"

namespace
{
bool SameReal(double a, double b) noexcept
{
    return std::fabs(a - b) < 1e-10;
}
} // namespace

bool MLateGeneratorValues::SameCompileInputs(MLateGeneratorValues const& other) const noexcept
{
    return complexity == other.complexity && SameReal(parameters[0], other.parameters[0]) &&
           SameReal(parameters[1], other.parameters[1]) && SameReal(parameters[2], other.parameters[2]) &&
           MLateAlgorithmText::SameText(algorithm, other.algorithm);
}

MRS::GeneratorSettings MakeGeneratorSettings(MLateGeneratorValues const& v, double sampleRate, int channels)
{
    MRS::GeneratorSettings g;
    g.channelsUnrelated = v.channelsUnrelated;
    g.channelSeedsUnrelated = v.channelSeedsUnrelated;
    g.fixed48kHz = false;
    g.complexity = v.complexity;
    g.length = v.length;
    g.sampleRate = sampleRate;
    g.channels = channels;
    g.size = v.size;
    g.seed = v.seed;
    g.delayFocus = -v.focus[0];
    g.inputFocus = -v.focus[1];
    g.outputFocus = -v.focus[2];
    g.delayWidth = v.width[0];
    g.inputWidth = v.width[1];
    g.outputWidth = v.width[2];
    g.delayMin = v.delayMin;
    g.delayMax = v.delayMax;
    g.delayOrder = v.order[0];
    g.inputOrder = v.order[1];
    g.outputOrder = v.order[2];
    for (int k = 0; k < 2; ++k)
    {
        g.dampEnabled[k] = v.dampEnabled[k];
        if (!v.dampEnabled[k])
            continue;
        g.dampFrequency[k] = v.dampFrequency[k];
        g.dampQ[k] = v.dampQ[k];
        g.dampGain[k] = v.dampGain[k];
        g.dampSparse[k] = v.dampSparse[k];
    }
    g.pitchShift = v.pitchShift;
    return g;
}

bool KeepsDelays(MRS::GeneratorSettings const& a, MRS::GeneratorSettings const& b) noexcept
{
    MRS::GeneratorSettings x = a;
    x.length = b.length;
    x.inputFocus = b.inputFocus;
    x.outputFocus = b.outputFocus;
    x.inputWidth = b.inputWidth;
    x.outputWidth = b.outputWidth;
    x.inputOrder = b.inputOrder;
    x.outputOrder = b.outputOrder;
    for (int k = 0; k < 2; ++k)
        if (a.dampEnabled[k] && b.dampEnabled[k])
        {
            x.dampFrequency[k] = b.dampFrequency[k];
            x.dampQ[k] = b.dampQ[k];
            x.dampGain[k] = b.dampGain[k];
        }
    return x.channels == b.channels && x.EqualsForGeneration(b);
}
