#include "transient/MTransientMBPlugin.h"

#include "transient/MTransientPlugin.h"

MTransientMBPlugin::MTransientMBPlugin(MPluginCreateParams& params) : MAudioPluginMB(params)
{
    InitializePluginID("MTransientMB", "Dynamics");
    name2 = MStringT<60>("MMultiBandTransient");
    name3 = name2;
    // Each band sees this identifier as its parent's when it is initialised
    // and declares the band form of its parameters.
    CreateBandPlugins<MTransientPluginBasic>(6, 0);
    lfoCount = 4;
    defaultBandCount = 1;
    // A feature bit that only hosting code reads; the transient shapers keep
    // it clear.
    featureFlags &= ~(1u << 3);
    // The host number the base gives its output gain.
    outputGainTag = 1;
    multibandFlags = static_cast<std::uint16_t>(multibandFlags | FlagBit12);
    // The first sixteen multiparameters are offered to the host.
    multiParametersOfferedToHost = 16;
    requestedMultiParameterCount = 64;
}

MTransientMBPlugin::~MTransientMBPlugin() = default;

MAudioPlugin& MTransientMBPluginInterface(MPluginCreateParams& params)
{
    // A constructor that throws leaves nothing allocated behind: the base
    // part destroys the bands made so far.
    return *new MTransientMBPlugin(params);
}
