#pragma once

#include "core/MAudioPlugin.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterGain.h"
#include "parameters/MKeptParameterTest.h"
#include "values/MValueGain.h"
#include "values/MValuePanorama.h"
#include "values/MValuePercents.h"

// The grid's utility module for level, balance and stereo width: a volume,
// an output gain, a panorama with an adjustable pan law, separate left and
// right trims and a stereo widening. It has no signal processing of its
// own: every stage is one of the plug-in core's gain, pan and widening
// operations on the module's parameters, whose previous values carry the
// ramps from block to block. It keeps no settings besides its parameters,
// stored by the core as "#" + identifier ("#Volume", "#PanoramaLaw").
//
// Threads: construction and InitializePluginFeatures on the main thread;
// ProcessBasicPlugin, ProcessVoicesBefore and ProcessVoice on the audio
// thread, where nothing allocates and no lock is taken.
class MVolumePanoramaPlugin : public MAudioPlugin
{
public:
    using Volume = MParameterVolumeSqrT<MValueVolumeSqr>;
    using Gain = MParameterGainT<MValueGainCO>;
    using Panorama = MParameterDoubleT<MValuePanorama, double>;
    using Widening = MParameterDoubleT<MValueWidening, double>;

    explicit MVolumePanoramaPlugin(MPluginCreateParams& params);
    ~MVolumePanoramaPlugin() override;

    // The core's part, then the seven parameters in their order: "Volume",
    // "Gain", "Panorama", "Panorama law", "Gain left", "Gain right",
    // "Widening".
    void InitializePluginFeatures() override;
    // Gain (inputs to outputs), Volume, Gain left on channel 0; with two
    // channels or more Gain right on channel 1 and the panorama of channels
    // 0 and 1 with its law; then Widening (nothing below two channels).
    void ProcessBasicPlugin(float** in, float** out, int count) override;
    int GetTailSamples() override;
    // A pending any-change request is served first.
    void ProcessVoicesBefore(int count) override;
    // The per-voice form: Gain, Volume, the panorama with its law, then the
    // left and right trims (after the pan here, before it in the block
    // path), then Widening. Returns 0.
    int ProcessVoice(MVoiceInfo const& voice, MVoiceData* data, float** in, float** out, int count,
                     char first) override;

    // Whether the block is the usual one (see ProcessBasicPlugin), kept
    // while no level, pan or width is written; before the parameters, so
    // that their count outlives them.
    MKeptParameterTest neutral;
    Volume volume;
    Gain gain;
    Panorama panorama;
    Gain panoramaLaw;
    Gain gainLeft;
    Gain gainRight;
    Widening widening;
};

// The Basic variant, the only form the module grid offers.
class MVolumePanoramaPluginBasic final : public MVolumePanoramaPlugin
{
public:
    using ModuleType = MVolumePanoramaPlugin;
    using MVolumePanoramaPlugin::MVolumePanoramaPlugin;
    ~MVolumePanoramaPluginBasic() override;
};

// The registry's factory of "VolPan": a new Basic variant, owned by the
// caller.
MAudioPlugin& MVolumePanoramaPluginBasicInterface(MPluginCreateParams& params);
