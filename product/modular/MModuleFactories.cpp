#include "modular/MModuleFactories.h"

#include "dynamics/limiter/DOveveroMBPlugin.h"
#include "dynamics/limiter/DOveveroPlugin.h"
#include "dynamics/MDynamicsMBPlugin.h"
#include "dynamics/MDynamicsPlugin.h"
#include "dynamics/MSaturatorMBPlugin.h"
#include "dynamics/MSaturatorPlugin.h"
#include "dynamics/MVolumePanoramaPlugin.h"
#include "equalizer/MDynamicEqPlugin.h"
#include "modular/MXXXPlugin.h"
#include "reverb/MVastcavePlugin.h"
#include "transient/MTransientMBPlugin.h"
#include "transient/MTransientPlugin.h"

#include "utility/MCrossoverPlugin.h"
#include "utility/MRatioMBPlugin.h"
#include "utility/MRatioPlugin.h"
#include "utility/MRatioSplitterPlugin.h"

#include "utility/MAGCPlugin.h"
#include "utility/MMathPlugin.h"
#include "utility/MMixerPlugin.h"

#include "utility/MGrumboPlugin.h"

// Each effect module's factory joins here when its library is part of the
// build; until then its registry row has no factory. The nested grid types
// are this library's own.
MModuleFactories const& MModuleFactories::Shipped()
{
    static MModuleFactories const factories = []
    {
        MModuleFactories f;
        // The ratio family. The crossover keeps a null factory until its
        // module is built.
        f.ratioBasic = &MRatioPluginBasicInterface;
        f.ratioMB = &MRatioMBPluginInterface;
        f.ratioSplitterBasic = &MRatioSplitterPluginBasicInterface;
        // The mixer, the automatic gain control and the math module.
        f.mixerBasic = &MMixerPluginBasicInterface;
        f.agcBasic = &MAGCPluginBasicInterface;
        f.mathBasic = &MMathPluginBasicInterface;
        f.modularBasic = &MXXXPluginBasicInterface;
        f.modularZeroLatencySideChainBasic = &MXXXZeroLatencyPluginWithSideChainBasicInterface;
        f.modular16Basic = &MXXX16PluginBasicInterface;
        f.modular16ZeroLatencyBasic = &MXXX16ZeroLatencyPluginBasicInterface;
        f.modular32Basic = &MXXX32PluginBasicInterface;
        f.modular32ZeroLatencyBasic = &MXXX32ZeroLatencyPluginBasicInterface;
        f.modular = &MXXXPluginInterface;
        f.vastcave = &MVastcavePluginInterface;
        f.saturatorBasic = &MSaturatorPluginBasicInterface;
        f.saturatorMB = &MSaturatorMBPluginInterface;
        f.volumePanoramaBasic = &MVolumePanoramaPluginBasicInterface;
        f.transientBasic = &MTransientPluginBasicInterface;
        f.transient = &MTransientPluginInterface;
        // The multiband transient shaper.
        f.transientMB = &MTransientMBPluginInterface;
        // The crossover (a building block: its row is no longer null).
        f.crossoverBasic = &MCrossoverPluginBasicInterface;
        // The phat dynamics module (the default patch's ducking stage).
        f.grumboBasic = &MGrumboPluginBasicInterface;
        // The dynamics module, Basic and full, and the multiband dynamics.
        f.dynamicsBasic = &MDynamicsPluginBasicInterface;
        f.dynamics = &MDynamicsPluginInterface;
        f.dynamicsMBLarge = &MDynamicsMBPluginInterface;
        // The automatic dynamic equalizer ("DynamicsEq").
        f.autoDynamicEqBasic = &MAutoDynamicEqPluginBasicInterface;
        // The limiter and the multiband limiter.
        f.limiterBasic = &DOveveroPluginBasicInterface;
        f.limiterMB = &DOveveroMBPluginInterface;
        return f;
    }();
    return factories;
}
