#pragma once

#include "core/MPlugin.h"
#include "parameters/MParameter.h"
#include "text/MString.h"

// The documentation text under key, the help of a module's parameter (empty
// when the product has none).
MStringT<4> MModuleParameterHelp(char const* key);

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
    parameter.value.SetMinimum(minimum);
    parameter.value.SetMaximum(maximum);
    parameter.value.OnRangeChanged();
    parameter.value.SetDefaultValue(defaultValue);
    parameter.value.SetValue(defaultValue);
    parameter.SetD(&plugin, name, id, help);
    parameter.SetFlag(MParameter::FlagMarksUpdate, false);
}
