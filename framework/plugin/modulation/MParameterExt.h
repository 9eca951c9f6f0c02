#pragma once

class MAudioPluginBase;

// A parameter extension: parameters generated for one model (an envelope,
// an ADSR, an oscillator) that register themselves in a plug-in's registry.
// The extension kinds come with the parameter extensions; the plug-in core
// only walks its lists of them. Main thread.
class MParameterExt
{
public:
    MParameterExt() = default;
    MParameterExt(MParameterExt const&) = delete;
    MParameterExt& operator=(MParameterExt const&) = delete;
    virtual ~MParameterExt();

    // Registers the extension's parameters in the plug-in's registry.
    virtual void AddParametersToPlugin(MAudioPluginBase& plugin) = 0;
};
