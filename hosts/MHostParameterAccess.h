#pragma once

#include "core/MAudioPlugin.h"
#include "events/MTryLocker.h"
#include "parameters/MParameter.h"

// Runs body on parameter index of the plug-in's host list under the list's
// lock taken without waiting: the road of every adapter's value, text and
// name queries, which must never make a host thread (or the audio thread)
// wait. Answers false, without running body, when the lock is busy or index
// is not a parameter of both the host list and the registry.
template <class Body>
bool MWithHostParameter(MAudioPlugin* plugin, int index, Body&& body)
{
    if (plugin == nullptr || index < 0)
        return false;
    MTryLocker lock(plugin->GetParameterAccessSynchronizer());
    if (!lock.IsHolding() || index >= plugin->GetParameterCount() || index >= plugin->GetAutomationCount())
        return false;
    MParameter* parameter = plugin->GetAutomaton(index).parameter;
    if (parameter == nullptr)
        return false;
    body(*parameter);
    return true;
}
