#include "MPluginCreation.h"
#include "custom/MCustomPlugin.h"

// The shipped module's product class: every host instance is the product.
MAudioPlugin* MAudioPlugin::CreatePlugin(MPluginCreateParams& params)
{
    return MCreatePluginT<MCustomPlugin>(params);
}
