#include "dynamics/MSaturatorMBPlugin.h"

#include "dynamics/MSaturatorPlugin.h"

MSaturatorMBPlugin::MSaturatorMBPlugin(MPluginCreateParams& params) : MAudioPluginMB(params)
{
    InitializePluginID("MSaturatorMB", "Distortion");
    // Each band sees this identifier as its parent's and declares the band
    // set of parameters ("GainIn", "Gain").
    CreateBandPlugins<MSaturatorPluginBasic>(6, 0);
    lfoCount = 4;
    requestedMultiParameterCount = 64;
    // The first sixteen multiparameters are offered to the host.
    multiParametersOfferedToHost = 16;
    name2 = MStringT<60>("MMultiBandSaturator");
    name3 = MStringT<60>("MMultiBandSaturator");
}

MSaturatorMBPlugin::~MSaturatorMBPlugin() = default;

MAudioPlugin& MSaturatorMBPluginInterface(MPluginCreateParams& params)
{
    return *new MSaturatorMBPlugin(params);
}
