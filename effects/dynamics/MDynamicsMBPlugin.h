#pragma once

#include "multiband/MAudioPluginMB.h"

// The multiband dynamics module: the multiband base splits the input into
// bands with its crossover, runs one dynamics module per band (six Basic
// variants, whose parent is this plug-in) and sums the bands. Besides its
// identity and bands it sets the base's temporary gain, its band latency
// compensation (the bands' look-ahead gives them latency) and one further
// option of the base, and before every block it sets the base's output
// compensation of the temporary gain: the output falls by the temporary
// gain divided by the mean first-processor ratio of the bands in use that
// compress, never by more than the temporary gain itself. It is made by a
// plain factory and owns its multiparameters and LFOs.
//
// Threads: as the multiband base; the compensation is computed on the audio
// thread from the bands' processing values, without locks.
class MDynamicsMBPlugin final : public MAudioPluginMB
{
public:
    explicit MDynamicsMBPlugin(MPluginCreateParams& params);
    ~MDynamicsMBPlugin() override;

    // The base's preparation, then the compensation factor. Audio thread.
    void PreProcessAudioInitial(int count) override;

    // The factor by which the output removes the temporary gain: 1 for a
    // negative temporary gain or when no band in use has its first
    // processor on, else 1 / max(mean of those bands' first ratios, 1).
    double TemporaryGainCompensation();
};

// The registry's factory of "DynMB": a new multiband dynamics module, owned
// by the caller.
MAudioPlugin& MDynamicsMBPluginInterface(MPluginCreateParams& params);
