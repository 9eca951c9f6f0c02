#include "reverb/late/MLateGeneratorValues.h"

#include <cmath>

#include "reverb/late/MLateAlgorithmText.h"
#include "reverb/late/MLateGeneratorParameterTable.h"

namespace
{
bool SameReal(double a, double b) noexcept
{
    return std::fabs(a - b) < 1e-10;
}
} // namespace

MLateGeneratorValues MLateGeneratorValues::FromRows(double const* rows, MStringT<60> const& algorithm)
{
    auto const at = [rows](char const* id)
    {
        return rows[MLateParameterTable::Find(id)];
    };
    auto const on = [&at](char const* id)
    {
        return at(id) >= 0.5;
    };
    auto const whole = [&at](char const* id)
    {
        return static_cast<int>(std::lround(at(id)));
    };
    MLateGeneratorValues v;
    v.enabled = on("Late");
    v.algorithm = algorithm;
    v.complexity = whole("ComplexityL");
    v.parameters[0] = at("Param1L");
    v.parameters[1] = at("Param2L");
    v.parameters[2] = at("Param3L");
    v.panic = whole("PanicL");
    v.seed = whole("SeedL");
    v.length = at("LengthL");
    v.size = at("SizeL");
    v.delayMin = at("DelayMinL");
    v.delayMax = at("DelayMaxL");
    v.pitchShift = at("PitchShiftL");
    char const* const focus[3] = {"FocusDelayL", "FocusInL", "FocusOutL"};
    char const* const width[3] = {"WidthDelayL", "WidthInL", "WidthOutL"};
    char const* const order[3] = {"OrderDelayL", "OrderInL", "OrderOutL"};
    for (int k = 0; k < 3; ++k)
    {
        v.focus[k] = at(focus[k]);
        v.width[k] = at(width[k]);
        v.order[k] = whole(order[k]);
    }
    char const* const enabled[2] = {"DampLowEnabledL", "DampHighEnabledL"};
    char const* const gain[2] = {"DampLowL", "DampHighL"};
    char const* const frequency[2] = {"DampLowFL", "DampHighFL"};
    char const* const q[2] = {"DampLowQL", "DampHighQL"};
    char const* const sparse[2] = {"DampLowSparseL", "DampHighSparseL"};
    for (int k = 0; k < 2; ++k)
    {
        v.dampEnabled[k] = on(enabled[k]);
        v.dampGain[k] = at(gain[k]);
        v.dampFrequency[k] = at(frequency[k]);
        v.dampQ[k] = at(q[k]);
        v.dampSparse[k] = whole(sparse[k]);
    }
    v.channelsUnrelated = on("UnrelatedL");
    v.channelSeedsUnrelated = on("UnrelatedSeedL");
    return v;
}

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
