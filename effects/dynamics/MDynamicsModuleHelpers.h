// Helpers that the limiter and the saturator modules share: how they declare
// a continuous parameter, how they compare a stored identifier, and how they
// pass a channel through.
#pragma once

#include "MAccelerate.h"
#include "MIpp.h"
#include "core/MPlugin.h"
#include "parameters/MParameterDeclare.h"
#include "text/MString.h"
#include "text/MStringCompare.h"

namespace MDynamicsModuleHelpers
{

// Gives a continuous parameter its range and default, sets it to the
// default, declares it on the plug-in and sets its version attribute.
template <class P>
void Declare(P& parameter, MPlugin& plugin, char const* name, char const* id, MStringT<4> const& help, double minimum,
             double maximum, double defaultValue, int version = 0)
{
    MDeclareInRange(parameter, &plugin, name, id, help, minimum, maximum, defaultValue);
    parameter.SetHostNumber(version);
}

// Whether a stored identifier is text, case counting.
inline bool SameIdentifier(MStringT<60> const& id, char const* text)
{
    return MStringCompare::CompareStringsCS(id, 0, MStringT<4>(text), 0, MStringCompare::MaximumCount) == 0;
}

// Copies count samples from in to out (silence where there is no input);
// nothing without an output.
inline void CopyOrZero(float const* in, float* out, int count)
{
    if (out == nullptr || count <= 0)
        return;
    if (in == nullptr)
        vDSP_vclr(out, 1, static_cast<vDSP_Length>(count));
    else if (in != out)
        ippsMove_32f(in, out, count);
}

} // namespace MDynamicsModuleHelpers
