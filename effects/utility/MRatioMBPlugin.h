#pragma once

#include "multiband/MAudioPluginMB.h"

// The multiband ratio: the multiband base with six Basic ratio modules as
// its band plug-ins, so that every frequency band blends the main input
// with the side chain by its own ratio and law; the base splits both
// inputs, runs the bands and sums them. Everything but its identity, its
// bands and its two input buses is the base's. It is made by a plain
// factory and owns its multiparameters and LFOs.
//
// Threads: as the multiband base.
class MRatioMBPlugin : public MAudioPluginMB
{
public:
    explicit MRatioMBPlugin(MPluginCreateParams& params);
    ~MRatioMBPlugin() override;
};

// The registry's factory of "RatioMB": a new full module, owned by the
// caller.
MAudioPlugin& MRatioMBPluginInterface(MPluginCreateParams& params);
