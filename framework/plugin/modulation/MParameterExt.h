#pragma once

#include "events/MEvent.h"

class MAudioPluginBase;

// A parameter extension: parameters generated for one model (an envelope,
// an ADSR, an oscillator) that register themselves in a plug-in's registry.
// An event target, so that every handler it registers goes with it. The
// plug-in core only walks its lists of them. Main thread.
class MParameterExt : public MEventTarget
{
public:
    MParameterExt() = default;
    MParameterExt(MParameterExt const&) = delete;
    MParameterExt& operator=(MParameterExt const&) = delete;
    ~MParameterExt() override;

    // Registers the extension's parameters in the plug-in's registry.
    virtual void AddParametersToPlugin(MAudioPluginBase& plugin) = 0;
};
