#pragma once

#include "modular/MAudioPluginModular.h"
#include "text/MString.h"

// The classes between the grid plug-in and the product, and the nested grid
// module types. MXXX is the framework's placeholder for the product in
// these names.
//
// MXXXPluginBaseT fills the grid's module registry (both alias maps, then
// the rows; zeroLatency picks the zero-latency factories of the nested grid
// rows). MXXXPlugin is the modular product base with a side-chain input;
// MXXX1Plugin the product's direct base; the zero-latency classes are the
// variant whose registry offers the zero-latency nested modules. The Basic
// classes are the nested grid modules their factories mark as basic
// instances. Built on the main thread; the settings are fixed once the
// feature set-up ran.
template <class Base>
class MXXXPluginBaseT : public Base
{
public:
    // The middle argument has no effect.
    MXXXPluginBaseT(MPluginCreateParams& params, char, char zeroLatency);
    ~MXXXPluginBaseT() override;
};

extern template class MXXXPluginBaseT<MAudioPluginModular>;

class MXXXPlugin : public MXXXPluginBaseT<MAudioPluginModular>
{
public:
    MXXXPlugin(MPluginCreateParams& params, char flag, int lanes);
    ~MXXXPlugin() override;

    // Nested as a module: the LFO and multiparameter counts of the shared
    // module switches ("ModularExMods", "ModularExMPs"); then the grid's.
    void InitializePluginFeatures() override;
    // The input sources "Input" and, with two input buses, the side-chain
    // name; then the core's (modulation objects unless basic).
    void FinalizePluginFeatures() override;

    MStringT<60> sideChainName;
};

class MXXX1Plugin : public MXXXPlugin
{
public:
    explicit MXXX1Plugin(MPluginCreateParams& params);
    ~MXXX1Plugin() override;
};

class MXXXPluginBasic : public MXXXPlugin
{
public:
    using MXXXPlugin::MXXXPlugin;
    ~MXXXPluginBasic() override;
};

class MXXX16PluginBasic : public MXXXPlugin
{
public:
    using MXXXPlugin::MXXXPlugin;
    ~MXXX16PluginBasic() override;
};

class MXXX32PluginBasic : public MXXXPlugin
{
public:
    using MXXXPlugin::MXXXPlugin;
    ~MXXX32PluginBasic() override;
};

class MXXXZeroLatencyPlugin : public MXXXPluginBaseT<MAudioPluginModular>
{
public:
    MXXXZeroLatencyPlugin(MPluginCreateParams& params, int lanes);
    ~MXXXZeroLatencyPlugin() override;
};

class MXXXZeroLatencyPluginWithSideChain : public MXXXZeroLatencyPlugin
{
public:
    MXXXZeroLatencyPluginWithSideChain(MPluginCreateParams& params, int lanes);
    ~MXXXZeroLatencyPluginWithSideChain() override;
};

class MXXXZeroLatencyPluginWithSideChainBasic : public MXXXZeroLatencyPluginWithSideChain
{
public:
    using MXXXZeroLatencyPluginWithSideChain::MXXXZeroLatencyPluginWithSideChain;
    ~MXXXZeroLatencyPluginWithSideChainBasic() override;
};

class MXXX16ZeroLatencyPluginBasic : public MXXXZeroLatencyPluginWithSideChain
{
public:
    using MXXXZeroLatencyPluginWithSideChain::MXXXZeroLatencyPluginWithSideChain;
    ~MXXX16ZeroLatencyPluginBasic() override;
};

class MXXX32ZeroLatencyPluginBasic : public MXXXZeroLatencyPluginWithSideChain
{
public:
    using MXXXZeroLatencyPluginWithSideChain::MXXXZeroLatencyPluginWithSideChain;
    ~MXXX32ZeroLatencyPluginBasic() override;
};

// The factories of the nested grid module types (registry rows "Modular",
// "Modular16", "Modular32", "ModularEx" and their zero-latency forms). Each
// makes its object from the hosting plug-in's creation parameters; a Basic
// factory marks it as a basic instance. The caller owns the result; what a
// constructor throws is passed on and leaves no object.
MAudioPlugin& MXXXPluginInterface(MPluginCreateParams& params);
MAudioPlugin& MXXXPluginBasicInterface(MPluginCreateParams& params);
MAudioPlugin& MXXX16PluginBasicInterface(MPluginCreateParams& params);
MAudioPlugin& MXXX32PluginBasicInterface(MPluginCreateParams& params);
MAudioPlugin& MXXXZeroLatencyPluginWithSideChainBasicInterface(MPluginCreateParams& params);
MAudioPlugin& MXXX16ZeroLatencyPluginBasicInterface(MPluginCreateParams& params);
MAudioPlugin& MXXX32ZeroLatencyPluginBasicInterface(MPluginCreateParams& params);
