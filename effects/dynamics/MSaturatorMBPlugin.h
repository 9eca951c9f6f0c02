#pragma once

#include "multiband/MAudioPluginMB.h"

// The multiband saturator: the multiband base splits the input, runs one
// band saturator per band (the saturator in its band role, a Basic variant)
// and sums the bands. It adds nothing to the base's processing, parameters
// or storage; it fixes the identity, the band kind and the plug-in's
// modulation counts. Main thread, except the base's audio path.
class MSaturatorMBPlugin final : public MAudioPluginMB
{
public:
    explicit MSaturatorMBPlugin(MPluginCreateParams& params);
    ~MSaturatorMBPlugin() override;
};

// The registry's factory of "SatMB": a new multiband saturator, owned by the
// caller.
MAudioPlugin& MSaturatorMBPluginInterface(MPluginCreateParams& params);
