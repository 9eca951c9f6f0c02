#include "modular/MModuleFactories.h"

#include "dynamics/MVolumePanoramaPlugin.h"
#include "modular/MXXXPlugin.h"
#include "reverb/MVastcavePlugin.h"

// Each effect module's factory joins here when its library is part of the
// build; until then its registry row has no factory. The nested grid types
// are this library's own.
MModuleFactories const& MModuleFactories::Shipped()
{
    static MModuleFactories const factories = []
    {
        MModuleFactories f;
        f.modularBasic = &MXXXPluginBasicInterface;
        f.modularZeroLatencySideChainBasic = &MXXXZeroLatencyPluginWithSideChainBasicInterface;
        f.modular16Basic = &MXXX16PluginBasicInterface;
        f.modular16ZeroLatencyBasic = &MXXX16ZeroLatencyPluginBasicInterface;
        f.modular32Basic = &MXXX32PluginBasicInterface;
        f.modular32ZeroLatencyBasic = &MXXX32ZeroLatencyPluginBasicInterface;
        f.modular = &MXXXPluginInterface;
        f.vastcave = &MVastcavePluginInterface;
        f.volumePanoramaBasic = &MVolumePanoramaPluginBasicInterface;
        return f;
    }();
    return factories;
}
