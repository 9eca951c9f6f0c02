#include "dynamics/MDynamicsMBPlugin.h"

#include <algorithm>

#include "dynamics/MDynamicsPlugin.h"

MDynamicsMBPlugin::MDynamicsMBPlugin(MPluginCreateParams& params) : MAudioPluginMB(params)
{
    InitializePluginID("MDynamicsMB", "Dynamics");
    name2 = MStringT<60>("MMultiBandDynamics");
    CreateBandPlugins<MDynamicsPluginBasic>(6, 0);
    // The base's temporary gain, the alignment of the bands' latencies and
    // one further option of the base.
    multibandFlags = static_cast<std::uint16_t>(multibandFlags | FlagTempGain | FlagLatencyCompensation | FlagBit12);
    lfoCount = 4;
    requestedMultiParameterCount = 64;
}

MDynamicsMBPlugin::~MDynamicsMBPlugin() = default;

MAudioPlugin& MDynamicsMBPluginInterface(MPluginCreateParams& params)
{
    // A constructor that throws leaves nothing allocated behind: the base
    // part destroys the bands made so far.
    return *new MDynamicsMBPlugin(params);
}

double MDynamicsMBPlugin::TemporaryGainCompensation()
{
    if (tempGain.GetProcessingValue() < 0.0)
        return 1.0;
    double sum = 0.0;
    int compressing = 0;
    int const bands = std::min(activeBandCount, GetBandPluginCount());
    for (int b = 0; b < bands; ++b)
    {
        auto& band = static_cast<MDynamicsPlugin&>(GetBandPlugin(b));
        if (!band.processor1Group.IsOn())
            continue;
        sum += band.ratio1.GetProcessingValue();
        ++compressing;
    }
    if (compressing == 0)
        return 1.0;
    return 1.0 / std::max(sum / compressing, 1.0);
}

void MDynamicsMBPlugin::PreProcessAudioInitial(int count)
{
    MAudioPluginMB::PreProcessAudioInitial(count);
    tempGainOutputFactor = TemporaryGainCompensation();
}
