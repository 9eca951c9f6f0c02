#pragma once

#include "MPluginCreateParams.h"
#include "core/MAudioPlugin.h"

// The creation parameters of the fuzz targets' plug-ins, with the
// configuration statics as a process without its file leaves them, so the
// targets read no user folder.
inline MPluginCreateParams& FuzzPluginParams()
{
    MAudioPluginBase::AutomationCompatibilityMode = 0;
    MAudioPlugin::SurroundActivated = 0;
    MAudioPlugin::AmbisonicsActivated = 0;
    static MPluginCreateParams params(nullptr, "Fuzz", "Fuzz");
    return params;
}
