/*
 * Gives the continuous parameters common to all generators their ranges and defaults at
 * construction, without a plug-in; the groups and the polarity switch are left as their own
 * constructors made them.
 */
#include "reverb/MVastcaveParameters.h"

MVastcaveGeneratorParameters::MVastcaveGeneratorParameters()
{
    constexpr double SqrtHalf = 0.70710678118654757;
    // The filter frequencies are ranged by their base-10 logarithms, here those of 20 and 20000,
    // while the modulation rate takes plain numbers. By default the high-pass sits at the bottom
    // and the low-pass at the top of that range.
    constexpr double Log20 = 1.3010299956639813;
    constexpr double Log20000 = 4.301029995663981;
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

MVastcaveGeneratorParameters::~MVastcaveGeneratorParameters() = default;
