/*
 * Keeps the module types a modular plug-in can place and resolves names to them. FillShipped loads
 * the alias maps and then turns a table of rows into descriptors, with factories taken from the
 * shared shipped set; afterwards the lookups only read. A name is tried against the descriptors
 * first and through the old-name aliases only when that fails, so a current name always wins over
 * an alias. The effect aliases are a separate map that the descriptor lookups never consult.
 */
#include "modular/MModuleRegistry.h"

#include "modular/MModuleFactories.h"

namespace
{

bool Equal(MStringT<60> const& a, MStringT<60> const& b)
{
    return MStringT<60>::CompareStrings(a, 0, b, 0, 0x7FFFFFFF) == 0;
}

} // namespace

MModuleRegistry::MModuleRegistry() = default;

MModuleRegistry::~MModuleRegistry() = default;

MPluginDescriptor& MModuleRegistry::Add(MPluginDescriptor* descriptor)
{
    descriptors.Add(descriptor);
    return *descriptor;
}

MPluginDescriptor& MModuleRegistry::Add(MStringT<60> const& shortName, MStringT<60> const& identifier,
                                        MStringT<60> const& fullName, MStringT<60> const& category,
                                        MPluginFactory factory, int inputs, int outputs)
{
    auto* descriptor =
        new MPluginDescriptor(shortName, identifier, fullName, category, factory, MStringT<60>(), inputs, outputs, 0);
    // Until the list has taken the descriptor, this function holds the only pointer to it, so a
    // throwing append must free it here before the exception goes on.
    try
    {
        return Add(descriptor);
    }
    catch (...)
    {
        delete descriptor;
        throw;
    }
}

void MModuleRegistry::AddAlias(MStringT<60> const& oldName, MStringT<60> const& currentName)
{
    aliases.Add(oldName, currentName);
}

void MModuleRegistry::AddEffectAlias(MStringT<60> const& effectName, MStringT<60> const& moduleType)
{
    effectAliases.Add(effectName, moduleType);
}

MPluginDescriptor* MModuleRegistry::GetPluginDescriptorByID_(MStringT<60> const& name) const
{
    int const count = descriptors.GetCount();
    for (int i = 0; i < count; ++i)
        if (Equal(descriptors[i]->identifier, name))
            return descriptors[i];
    // Short and full names count only after every identifier has failed, so a later row's
    // identifier beats an earlier row's short name. "DynamicEq" is found here, as the full name of
    // the "Dyn Eq" row, whose identifier is "DynamicsEq".
    for (int i = 0; i < count; ++i)
        if (Equal(descriptors[i]->shortName, name) || Equal(descriptors[i]->fullName, name))
            return descriptors[i];
    return nullptr;
}

MPluginDescriptor* MModuleRegistry::GetPluginDescriptorByID(MStringT<60> const& name) const
{
    if (MPluginDescriptor* direct = GetPluginDescriptorByID_(name))
        return direct;
    MStringT<60> current = name;
    // The bound matters for a loop that never returns to the start: with A to B, B to C and C to
    // B, the test against the name never fires and the step count ends the walk. For
    // "AutoDynamicEq" one link gives "DynamicEq", which the direct lookup finds.
    for (int step = 0; step < descriptors.GetCount(); ++step)
    {
        MStringT<60> const* next = aliases.Get(current);
        if (next == nullptr)
            break;
        current = *next;
        if (Equal(current, name))
            break;
        if (MPluginDescriptor* found = GetPluginDescriptorByID_(current))
            return found;
    }
    return nullptr;
}

MStringT<60> const* MModuleRegistry::GetEffectModuleType(MStringT<60> const& effectName) const
{
    return effectAliases.Get(effectName);
}

// Nothing here clears or checks the registry, so a second call would append all rows again.
void MModuleRegistry::FillShipped(bool zeroLatency)
{
    static char const* const oldNames[][2] = {
        {"AutoDynamicEq", "DynamicEq"},
        {"ChannelMatrix", "ChannelMtx"},
        {"FreeformAnalogEq", "FreeformAEq"},
        {"NoiseGenerator", "NoiseGen"},
        {"EqualizerLinearPhase", "EqualizerLP"},
        {"AutoEqualizer", "Equalizer"},
        {"AutoEq", "Equalizer"},
        {"AutoEqualizerLinearPhase", "EqualizerLP"},
        {"AutoEqLP", "EqualizerLP"},
    };
    for (auto const& pair : oldNames)
        AddAlias(pair[0], pair[1]);
    AddEffectAlias("Limiter", "Saturator");
    AddEffectAlias("Filter", "Equalizer");

    MModuleFactories const& f = MModuleFactories::Shipped();
    struct Row
    {
        char const* shortName;
        char const* identifier;
        char const* fullName;
        char const* category;
        MPluginFactory factory;
        int inputs;
        int outputs;
    };
    // Empty strings are filled in by the descriptor's constructor: "DynEx" gets the full name
    // "DynamicsEx", and "RatioSplit" becomes its own identifier. Negative counts are variable:
    // "Cross" starts with 2 outputs. A null factory still makes a row. The table is built per call
    // because three nested grid rows depend on zeroLatency; "ModularEx" has the same factory
    // either way.
    Row const rows[] = {
        {"Dynamics", "", "", "Dynamics", f.dynamicsBasic, 2, 1},
        {"DynEx", "DynamicsEx", "", "Dynamics", f.dynamics, 2, 1},
        {"DynMB", "DynamicsMB", "", "Dynamics", f.dynamicsMBLarge, 2, 1},
        {"Limiter", "", "", "Dynamics", f.limiterBasic, 1, 1},
        {"LimiterMB", "", "", "Dynamics", f.limiterMB, 2, 1},
        {"Grumbo", "", "", "Dynamics", f.grumboBasic, 2, 1},
        {"Transient", "", "", "Dynamics", f.transientBasic, 2, 1},
        {"TransEx", "TransientEx", "", "Dynamics", f.transient, 2, 1},
        {"TransMB", "TransientMB", "", "Dynamics", f.transientMB, 2, 1},
        {"Dyn Eq", "DynamicsEq", "DynamicEq", "EQ & filters", f.autoDynamicEqBasic, 2, 1},
        {"VCave", "Vastcave", "", "Reverb & delay", f.vastcave, 2, 1},
        {"Saturator", "", "", "Distortion", f.saturatorBasic, 1, 1},
        {"SatMB", "SaturatorMB", "", "Distortion", f.saturatorMB, 2, 1},
        {"Cross", "Crossover", "", "Building blocks", f.crossoverBasic, 1, -2},
        {"Mixer", "", "", "Building blocks", f.mixerBasic, -1, 1},
        {"Ratio", "", "", "Building blocks", f.ratioBasic, 2, 1},
        {"RatioMB", "", "", "Building blocks", f.ratioMB, 2, 1},
        {"RatioSplit", "", "RatioSplitter", "Building blocks", f.ratioSplitterBasic, 1, 2},
        {"Modular", "", "", "Modular", zeroLatency ? f.modularZeroLatencySideChainBasic : f.modularBasic, 2, 1},
        {"Modular16", "", "", "Modular", zeroLatency ? f.modular16ZeroLatencyBasic : f.modular16Basic, 2, 1},
        {"Modular32", "", "", "Modular", zeroLatency ? f.modular32ZeroLatencyBasic : f.modular32Basic, 2, 1},
        {"ModularEx", "", "", "Modular", f.modular, 2, 1},
        {"AGC", "", "", "Utility", f.agcBasic, 2, 1},
        {"Math", "", "", "Utility", f.mathBasic, 2, 1},
        {"VolPan", "", "Volume & Panorama", "Utility", f.volumePanoramaBasic, 1, 1},
    };
    for (Row const& row : rows)
        Add(row.shortName, row.identifier, row.fullName, row.category, row.factory, row.inputs, row.outputs);
}
