#pragma once

#include "multiband/MAudioPluginMB.h"

// The multiband transient shaper: the multiband base with six Basic
// transient shapers as its band plug-ins, so that every frequency band has
// its attack and sustain shaped on its own; the base splits the input (and
// the side chain the bands may follow), runs the bands, aligns and sums
// them. The bands see this plug-in's identifier "MTransientMB" as their
// parent's and take the band defaults ("Approximated", level independence
// off, no channel linking) with their "SampleRateIndependent" switch. One
// band is in use by default; the base takes the bands' two input buses
// (main input and side chain). Everything but its identity, its bands and
// its settings of the core and the base is the base's. It is made by a
// plain factory and owns its multiparameters and LFOs.
//
// Threads: as the multiband base.
class MTransientMBPlugin final : public MAudioPluginMB
{
public:
    explicit MTransientMBPlugin(MPluginCreateParams& params);
    ~MTransientMBPlugin() override;
};

// The registry's factory of "TransMB": a new full module, owned by the
// caller.
MAudioPlugin& MTransientMBPluginInterface(MPluginCreateParams& params);
