#pragma once

#include <cstdint>

#include "MPluginCreateParams.h"
#include "text/MString.h"

class MAudioPlugin;

// Makes a new module instance from the creation parameters of the plug-in
// that hosts it; the caller owns the result. Passes on what the module's
// constructor throws.
using MPluginFactory = MAudioPlugin& (*)(MPluginCreateParams& params);

// One module type that a modular plug-in can place on its grid: its names,
// its category, how many inputs and outputs a new module of the type has and
// the factory that makes one. A negative count is variable: an input count
// below 0 follows the lanes of the module's input mask, an output count below
// 0 starts at its magnitude. A type whose effect is not part of this build
// has no factory; it keeps its place in the registry so that lookups find it,
// and placing it is refused like an unknown name.
//
// Owned by its registry, never copied; modules keep a borrowed pointer to
// the descriptor they were made from. Read-only after construction, so any
// thread may read it.
class MPluginDescriptor
{
public:
    // An empty identifier becomes the short name, then an empty full name the
    // identifier. extra is carried along and has no effect here.
    MPluginDescriptor(MStringT<60> const& shortName, MStringT<60> const& identifier, MStringT<60> const& fullName,
                      MStringT<60> const& category, MPluginFactory factory, MStringT<60> const& extra, int inputs,
                      int outputs, char midiInput);
    ~MPluginDescriptor();
    MPluginDescriptor(MPluginDescriptor const&) = delete;
    MPluginDescriptor& operator=(MPluginDescriptor const&) = delete;

    bool HasFactory() const { return factory != nullptr; }
    bool HasVariableInputs() const { return inputCount < 0; }
    bool HasVariableOutputs() const { return outputCount < 0; }

    MStringT<60> shortName;
    MStringT<60> identifier;
    MStringT<60> fullName;
    MStringT<60> category;
    std::int32_t inputCount = 0;
    std::int32_t outputCount = 0;
    char midiInputDefault = 0;
    MPluginFactory factory = nullptr;
    MStringT<60> extra;
};
