#pragma once

#include "text/MString.h"

class MPlugin;

// Declares a continuous parameter with its range: the value's minimum and
// maximum (the range then taken in), its default, the value set to that
// default, and last the declaration (SetD) on plugin, which may be null for
// a parameter that is only named. The order matters: SetD starts the
// processing value from the default it finds. Main thread, in set-up.
template <class P>
void MDeclareInRange(P& parameter, MPlugin* plugin, MStringT<4> const& name, MStringT<4> const& id,
                     MStringT<4> const& help, double minimum, double maximum, double defaultValue)
{
    parameter.value.SetLimits(minimum, maximum);
    parameter.value.OnRangeChanged();
    parameter.value.SetDefaultValue(defaultValue);
    parameter.value.SetValue(defaultValue);
    parameter.SetD(plugin, name, id, help);
}
