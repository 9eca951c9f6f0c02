#pragma once

#include "modular/MPluginDescriptor.h"

// The factories of the shipped module types, one per registry row (two for
// each nested grid type: the normal and the zero-latency form). A module
// whose effect is not part of this build has a null factory here; its
// registry row stays in place without one. Filled once from the effect
// libraries this product links; read-only afterwards.
struct MModuleFactories
{
    MPluginFactory dynamicsBasic = nullptr;
    MPluginFactory dynamics = nullptr;
    MPluginFactory dynamicsMBLarge = nullptr;
    MPluginFactory limiterBasic = nullptr;
    MPluginFactory limiterMB = nullptr;
    MPluginFactory grumboBasic = nullptr;
    MPluginFactory transientBasic = nullptr;
    MPluginFactory transient = nullptr;
    MPluginFactory transientMB = nullptr;
    MPluginFactory autoDynamicEqBasic = nullptr;
    MPluginFactory vastcave = nullptr;
    MPluginFactory saturatorBasic = nullptr;
    MPluginFactory saturatorMB = nullptr;
    MPluginFactory crossoverBasic = nullptr;
    MPluginFactory mixerBasic = nullptr;
    MPluginFactory ratioBasic = nullptr;
    MPluginFactory ratioMB = nullptr;
    MPluginFactory ratioSplitterBasic = nullptr;
    MPluginFactory modularBasic = nullptr;
    MPluginFactory modularZeroLatencySideChainBasic = nullptr;
    MPluginFactory modular16Basic = nullptr;
    MPluginFactory modular16ZeroLatencyBasic = nullptr;
    MPluginFactory modular32Basic = nullptr;
    MPluginFactory modular32ZeroLatencyBasic = nullptr;
    MPluginFactory modular = nullptr;
    MPluginFactory agcBasic = nullptr;
    MPluginFactory mathBasic = nullptr;
    MPluginFactory volumePanoramaBasic = nullptr;

    // The factories of this build.
    static MModuleFactories const& Shipped();
};
