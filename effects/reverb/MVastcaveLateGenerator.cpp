#include "reverb/MVastcaveLateGenerator.h"

#include <algorithm>

namespace
{
constexpr double SqrtHalf = 0.70710678118654757;
constexpr double Log20 = 1.3010299956639813;
constexpr double Log20000 = 4.301029995663981;
} // namespace

MVastcaveLateGenerator::MVastcaveLateGenerator()
{
    // The ranges and defaults of the parameter table, so that an undeclared
    // generator already processes as a declared one would.
    MVastcaveDeclare(predelay, nullptr, "Predelay", "", "", 0.0, 1.0, 0.0);
    MVastcaveDeclare(volume, nullptr, "Volume", "", "", 0.0, 2.0, 1.0);
    MVastcaveDeclare(panorama, nullptr, "Panorama", "", "", -1.0, 1.0, 0.0);
    MVastcaveDeclare(widening, nullptr, "Widening", "", "", -1.0, 2.0, 0.0);
    MVastcaveDeclare(cross, nullptr, "Cross", "", "", 0.0, 2.0, 0.0);
    MVastcaveDeclare(input, nullptr, "Input", "", "", 0.0, 2.0, 0.0);
    MVastcaveDeclare(output, nullptr, "Output", "", "", 0.0, 2.0, 1.0);
    MVastcaveDeclare(modulationDepth, nullptr, "Depth", "", "", 0.0, 1.0, 0.5);
    MVastcaveDeclare(modulationRate, nullptr, "Rate", "", "", 0.01, 10.0, 0.2);
    MVastcaveDeclare(highPassFrequency, nullptr, "Frequency", "", "", Log20, Log20000, Log20);
    MVastcaveDeclare(highPassQ, nullptr, "Q", "", "", 0.05, 100.0, SqrtHalf);
    MVastcaveDeclare(lowPassFrequency, nullptr, "Frequency", "", "", Log20, Log20000, Log20000);
    MVastcaveDeclare(lowPassQ, nullptr, "Q", "", "", 0.05, 100.0, SqrtHalf);
}

MVastcaveLateGenerator::~MVastcaveLateGenerator() = default;

void MVastcaveLateGenerator::ProcessNetwork(float** in, float** out, int count, int channels) noexcept
{
    MRS::Processor* const root = network.get();
    if (root == nullptr)
    {
        for (int c = 0; c < channels; ++c)
            std::fill_n(out[c], count, 0.0f);
        return;
    }
    if (root->multiChannel)
        root->ProcessMultiChannel(in, out, count, channels);
    else
        for (int c = 0; c < channels; ++c)
            root->ProcessChannel(c, in[c], out[c], count);
}
