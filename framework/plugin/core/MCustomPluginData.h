#pragma once

#include "core/MAudioPlugin.h"

// The custom data of a plug-in built from a product definition (the
// embedded definition with the preset and A/B state derived from it), as
// far as the plug-in core owns it: it is deleted with the plug-in. Its
// content comes with the definition-driven products. Main thread.
class MAudioPlugin::MCustomPluginData
{
public:
    MCustomPluginData() = default;
    MCustomPluginData(MCustomPluginData const&) = delete;
    MCustomPluginData& operator=(MCustomPluginData const&) = delete;
    virtual ~MCustomPluginData();
};
