#include "MHostTestPlugin.h"
#include "MPluginCreation.h"

// The test module's product class.
MAudioPlugin* MAudioPlugin::CreatePlugin(MPluginCreateParams& params)
{
    return MCreatePluginT<MHostTestPlugin>(params);
}
