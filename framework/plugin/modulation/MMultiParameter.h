#pragma once

#include <cstdint>

#include "core/MAudioPlugin.h"
#include "parameters/MParameter.h"

// One multiparameter, as far as the plug-in core creates and registers it:
// owner, index and its own parameter, which a product may show to the host
// instead of every other parameter. Its links, modes and processing come
// with the multiparameters. Main thread.
class MAudioPlugin::MMultiParameter
{
public:
    explicit MMultiParameter(MAudioPlugin& plugin);
    virtual ~MMultiParameter();

    // Registers the multiparameter's parameter in the plug-in's registry.
    virtual void AddAutomation();
    virtual char UpdateParameterSet();

    MParameterWithGUI& GetParameter() { return parameter; }
    // Re-applies the multiparameter's value to its linked parameters; the
    // links come with the multiparameters, nothing here.
    virtual void Process(char, char) {}

    MAudioPlugin* owner;
    int index = 0;
    // "ControlsMPs": the multiparameter drives other multiparameters.
    std::uint8_t controlsMPs = 0;
    MParameterWithGUI parameter;
};
