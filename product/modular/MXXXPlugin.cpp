/*
 * Builds the grid plug-in variants and the factories that the module registry points to. Each
 * constructor has the shared base fill the registry first, then sets its own counts, and a more
 * derived constructor overwrites what its base set. The normal variants name their inputs late, in
 * FinalizePluginFeatures, while the zero-latency ones do so while being constructed.
 */
#include "modular/MXXXPlugin.h"

#include <climits>

#include "core/MPluginShared.h"

// ---------------------------------------------------------------------------
// registry base

template <class Base>
MXXXPluginBaseT<Base>::MXXXPluginBaseT(MPluginCreateParams& params, char, char zeroLatency) : Base(params)
{
    // Registering the nested grid types stores only their factory pointers, so building a grid
    // does not build further grids. Any non-zero zeroLatency selects the zero-latency set.
    this->registry.FillShipped(zeroLatency != 0);
}

template <class Base>
MXXXPluginBaseT<Base>::~MXXXPluginBaseT() = default;

// Matches the extern template declaration in the header: files that include it do not instantiate
// these members themselves, so they need this definition to link.
template class MXXXPluginBaseT<MAudioPluginModular>;

// ---------------------------------------------------------------------------
// modular product base

MXXXPlugin::MXXXPlugin(MPluginCreateParams& params, char flag, int lanes)
    : MXXXPluginBaseT(params, flag, 0), sideChainName("Sidechain")
{
    InitializePluginID("MXXX", "");
    laneCount = lanes;
    multiParameterCount = 32;
    lfoCount = 4;
    inputBusCount = 2;
    inputBusesInUse = 2;
    subPluginFlags |= SubPluginsMeters;
    multiParametersEditorMode2Default = true;
}

MXXXPlugin::~MXXXPlugin() = default;

void MXXXPlugin::InitializePluginFeatures()
{
    // A nested instance replaces the counts its constructor set with the shared ones; a top-level
    // instance keeps its own. This comes before the base call so that the grid's set-up runs with
    // the final counts.
    if (IsSubPlugin())
    {
        MPluginShared::ModuleFeatures const& features = GetShared().moduleFeatures;
        lfoCount = features.ModularExMods;
        multiParameterCount = features.ModularExMPs;
    }
    MXXXPluginBaseT::InitializePluginFeatures();
}

void MXXXPlugin::FinalizePluginFeatures()
{
    inputSourceNames.Add(MStringT<60>("Input"));
    // The bus count is read here rather than at construction, so a derived constructor's change
    // still decides whether the side-chain is listed.
    if (inputBusCount >= 2)
        inputSourceNames.Add(sideChainName);
    MXXXPluginBaseT::FinalizePluginFeatures();
}

MXXX1Plugin::MXXX1Plugin(MPluginCreateParams& params) : MXXXPlugin(params, 1, 6)
{
    InitializePluginID("MXXX", "");
    visualName = "MXXX1";
    laneCount = 6;
    // The base constructor has already set 32 multiparameters and 4 LFOs; the assignments here
    // replace them with 100 and 16.
    multiParameterCount = 100;
    requestedMultiParameterCount = 128;
    multiParametersOfferedToHost = INT_MAX;
    lfoCount = 16;
    controllerCount = 128;
    multiParametersEditorMode2Default = true;
    phaseSynchronisationHidden = true;
    lfoFeedbackChannel = true;
    auditionDifferenceAvailable = true;
    synchronizePhaseAvailable = true;
    sincAvailable = true;
    multiParametersToHost = true;
}

MXXX1Plugin::~MXXX1Plugin() = default;
MXXXPluginBasic::~MXXXPluginBasic() = default;
MXXX16PluginBasic::~MXXX16PluginBasic() = default;
MXXX32PluginBasic::~MXXX32PluginBasic() = default;

// ---------------------------------------------------------------------------
// zero-latency variant

MXXXZeroLatencyPlugin::MXXXZeroLatencyPlugin(MPluginCreateParams& params, int lanes) : MXXXPluginBaseT(params, 1, 1)
{
    InitializePluginID("MXXX", "");
    laneCount = lanes;
    inputBusCount = 1;
    inputBusesInUse = 1;
    inputSourceNames.Add(MStringT<60>("Input"));
    subPluginFlags |= SubPluginsMeters;
}

MXXXZeroLatencyPlugin::~MXXXZeroLatencyPlugin() = default;

MXXXZeroLatencyPluginWithSideChain::MXXXZeroLatencyPluginWithSideChain(MPluginCreateParams& params, int lanes)
    : MXXXZeroLatencyPlugin(params, lanes)
{
    // The base has already set one bus and added "Input"; raising the count and adding the second
    // name belong together, so that two buses have two names.
    inputBusCount = 2;
    inputBusesInUse = 2;
    inputSourceNames.Add(MStringT<60>("Side-chain"));
}

MXXXZeroLatencyPluginWithSideChain::~MXXXZeroLatencyPluginWithSideChain() = default;
MXXXZeroLatencyPluginWithSideChainBasic::~MXXXZeroLatencyPluginWithSideChainBasic() = default;
MXXX16ZeroLatencyPluginBasic::~MXXX16ZeroLatencyPluginBasic() = default;
MXXX32ZeroLatencyPluginBasic::~MXXX32ZeroLatencyPluginBasic() = default;

// ---------------------------------------------------------------------------
// factories

namespace
{

// A new plug-in of type T (released again when its constructor throws),
// marked as a basic instance when asked.
template <class T, class... A>
MAudioPlugin& Make(bool basic, A&&... arguments)
{
    T* made = new T(static_cast<A&&>(arguments)...);
    // Set after construction, so no constructor of T can see the value given here.
    made->basic = basic;
    return *made;
}

} // namespace

MAudioPlugin& MXXXPluginInterface(MPluginCreateParams& params)
{
    return Make<MXXXPlugin>(false, params, char(1), 6);
}

MAudioPlugin& MXXXPluginBasicInterface(MPluginCreateParams& params)
{
    return Make<MXXXPluginBasic>(true, params, char(1), 6);
}

MAudioPlugin& MXXX16PluginBasicInterface(MPluginCreateParams& params)
{
    return Make<MXXX16PluginBasic>(true, params, char(1), 16);
}

MAudioPlugin& MXXX32PluginBasicInterface(MPluginCreateParams& params)
{
    return Make<MXXX32PluginBasic>(true, params, char(1), 32);
}

MAudioPlugin& MXXXZeroLatencyPluginWithSideChainBasicInterface(MPluginCreateParams& params)
{
    return Make<MXXXZeroLatencyPluginWithSideChainBasic>(true, params, 6);
}

MAudioPlugin& MXXX16ZeroLatencyPluginBasicInterface(MPluginCreateParams& params)
{
    return Make<MXXX16ZeroLatencyPluginBasic>(true, params, 16);
}

MAudioPlugin& MXXX32ZeroLatencyPluginBasicInterface(MPluginCreateParams& params)
{
    return Make<MXXX32ZeroLatencyPluginBasic>(true, params, 32);
}
