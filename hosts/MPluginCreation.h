#pragma once

#include "MPluginCreateParams.h"

class MAudioPlugin;

// The creation road every host adapter takes, written once: construct runs
// the module's product class constructor. When it throws MException the
// half-built object is already freed; the user is shown "Could not create
// plugin {0}.\n\nError: {1}" (the creation name and the exception's message)
// through MPluginShowFatalError and the exception continues to the adapter. Any
// other exception passes on without a message. The caller owns the result.
// No lock; the host thread that asks for an instance.
MAudioPlugin* MCreatePluginGuarded(MPluginCreateParams& params, MAudioPlugin* (*construct)(MPluginCreateParams&));

// The entry unit's definition of MAudioPlugin::CreatePlugin for its class:
//     MAudioPlugin* MAudioPlugin::CreatePlugin(MPluginCreateParams& p)
//     { return MCreatePluginT<MCustomPlugin>(p); }
template <class Plugin>
MAudioPlugin* MCreatePluginT(MPluginCreateParams& params)
{
    return MCreatePluginGuarded(params, [](MPluginCreateParams& p) -> MAudioPlugin* { return new Plugin(p); });
}
