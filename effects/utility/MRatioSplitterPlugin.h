#pragma once

#include "utility/MRatioPlugin.h"

// The ratio module turned around: one input split into two outputs in the
// proportion "Ratio" by the same crossfade laws. The processed input (its
// gain, volume and panorama) times the main weight b(x) goes to output 1,
// times the side weight a(x) to output 2 (channel channelSlots + c), so
// Ratio 0 leaves all of it on output 1 and Ratio 1 all of it on output 2.
// Both outputs are written on every block, also in the per-voice form. The
// parameters, their storage and the ramp of the ratio are the ratio
// module's.
//
// Threads: as the ratio module.
class MRatioSplitterPlugin : public MRatioPlugin
{
public:
    explicit MRatioSplitterPlugin(MPluginCreateParams& params);
    ~MRatioSplitterPlugin() override;

    void ProcessBasicPlugin(float** in, float** out, int count) override;
    // Panorama, Volume, Gain, then the split at the ratio's processing
    // value for the whole block. Returns 0.
    int ProcessVoice(MVoiceInfo const& voice, MVoiceData* data, float** in, float** out, int count,
                     char first) override;
};

// The Basic variant, the form the module grid makes.
class MRatioSplitterPluginBasic final : public MRatioSplitterPlugin
{
public:
    using ModuleType = MRatioSplitterPlugin;
    using MRatioSplitterPlugin::MRatioSplitterPlugin;
    ~MRatioSplitterPluginBasic() override;
};

// The registry's factory of "RatioSplit": a new Basic variant, owned by the
// caller.
MAudioPlugin& MRatioSplitterPluginBasicInterface(MPluginCreateParams& params);
