#pragma once

#include "core/MPlugin.h"
#include "parameters/MParameter.h"
#include "parameters/MParameterDeclare.h"
#include "text/MString.h"

class MAudioPlugin;

// How the grid's small modules declare a continuous parameter: the range and
// default on its value, the value set to the default, the declaration on the
// plug-in (SetD), and the plug-in's change notification switched off. These
// modules read every value in every block, so no value change needs the
// notification; a module whose other parameters must reach AnyChangeNotify
// declares those itself. Main thread, in InitializePluginFeatures.
template <class P>
void MDeclareModuleParameter(P& parameter, MPlugin& plugin, MStringT<4> const& name, MStringT<4> const& id,
                             MStringT<4> const& help, double minimum, double maximum, double defaultValue)
{
    MDeclareInRange(parameter, &plugin, name, id, help, minimum, maximum, defaultValue);
    parameter.SetFlag(MParameter::FlagMarksUpdate, false);
}

// The product's documentation text under key (a help text that names an
// entry of the documentation map), empty when the product has none. Any
// thread.
MStringT<4> MDocumentationHelp(char const* key);

// Whether the module's gain parameters span +-48 dB instead of +-24 dB: the
// wide range belongs to every plug-in that is not a Basic variant, and a
// plug-in inside another takes it from the one that hosts it. Main thread,
// in InitializePluginFeatures (the hosting plug-in's features come first).
bool MHasWideGainRange(MAudioPlugin const& plugin);
