/*
 * Sets up a multiband plug-in with six Basic ratio modules as bands, four LFOs and two input
 * buses, the second feeding the side chain the bands blend in.
 */
#include "utility/MRatioMBPlugin.h"

#include "utility/MRatioPlugin.h"

MRatioMBPlugin::MRatioMBPlugin(MPluginCreateParams& params) : MAudioPluginMB(params)
{
    InitializePluginID("MRatioMB", "Tools");
    CreateBandPlugins<MRatioPluginBasic>(6, 0);
    lfoCount = 4;
    inputBusCount = 2;
    inputBusesInUse = 2;
}

MRatioMBPlugin::~MRatioMBPlugin() = default;

MAudioPlugin& MRatioMBPluginInterface(MPluginCreateParams& params)
{
    // A constructor that throws leaves nothing allocated behind.
    return *new MRatioMBPlugin(params);
}
