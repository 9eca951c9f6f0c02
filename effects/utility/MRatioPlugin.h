#pragma once

#include "core/MAudioPlugin.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterEnum.h"
#include "parameters/MParameterGain.h"
#include "parameters/MKeptParameterTest.h"
#include "values/MValueGain.h"
#include "values/MValuePanorama.h"
#include "values/MValuePercents.h"

#include <cstdint>

// The crossfade laws of the ratio modules, in the order of their "Mode"
// names: how the side weight a(x) and the main weight b(x) follow a ratio x
// of 0..1. Every law gives a = 0, b = 1 at 0 and a = 1, b = 0 at 1.
struct MRatioMode
{
    enum Enum : int
    {
        Squared = 0,       // a = x^2, b = (1 - x)^2
        Linear = 1,        // a = x, b = 1 - x
        ConstantPower = 2, // a = sin(x pi/2), b = cos(x pi/2)
        Transition = 3,    // a = min(2x, 1), b = min(2 - 2x, 1)
        Fade = 4,          // a = sin(min(pi x, pi/2)), b = sin(min(pi - pi x, pi/2))
        FadeSmooth = 5,    // 0.5 + 0.5 sin(min(2 pi x - pi/2, pi/2)), mirrored
        Cut = 6,           // a = sin(min(2 pi x, pi/2)), b = sin(min(2 pi - 2 pi x, pi/2))
        CutSmooth = 7      // 0.5 + 0.5 sin(min(4 pi x - pi/2, pi/2)), mirrored
    };
    static constexpr int Count = 8;
    static char const* const Names[Count];
};

// The grid's two-input blend: the main input, through its own gain, volume
// and panorama, mixed with the side chain as it arrives, in the proportion
// "Ratio" (0: the main input alone, 1: the side chain alone) by the
// crossfade law "Mode". A ratio that moved since the previous block ramps
// linearly across the block from the last processed value; the per-voice
// form takes one ratio per block. Without a separate side chain (its first
// channel is the main input's) the output is the processed main input. The
// module keeps no settings besides its parameters, stored by the core as
// "#" + identifier; only a Mode change reaches AnyChangeNotify, which asks
// for an editor repaint.
//
// Threads: construction and InitializePluginFeatures on the main thread;
// processing on the audio thread, where the weights are formed block by
// block in small stack chunks: nothing allocates and no lock is taken.
class MRatioPlugin : public MAudioPlugin
{
public:
    using Ratio = MParameterDoubleT<MValuePercents, double>;
    using Gain = MParameterGainT<MValueGainCO>;
    using Volume = MParameterVolumeSqrT<MValueVolumeSqr>;
    using Panorama = MParameterDoubleT<MValuePanorama, double>;

    explicit MRatioPlugin(MPluginCreateParams& params);
    ~MRatioPlugin() override;

    // Asks the core for an editor repaint (the profile of the mode).
    void AnyChangeNotify() override;
    // Volume and Panorama from in to out, then Gain on out; then, with a
    // separate side chain (input channel channelSlots + c), out[c] times the
    // main weight plus the side chain times the side weight.
    void ProcessBasicPlugin(float** in, float** out, int count) override;
    int GetTailSamples() override;
    // The core's part, then "Ratio", "Gain", "Volume", "Panorama" and
    // "Mode" in this order.
    void InitializePluginFeatures() override;
    // Volume and Panorama, Gain, then the mix at the ratio's processing
    // value for the whole block (the core's ProcessVoicesBefore serves a
    // pending change request first). Returns 0.
    int ProcessVoice(MVoiceInfo const& voice, MVoiceData* data, float** in, float** out, int count,
                     char first) override;

    // The weights of the current mode at a ratio x, evaluated in double
    // precision: a for the side chain, b for the main input. Any thread.
    void GetRatioValue(double x, float& a, float& b) const;
    // The weights of the ramp x_i = start + i step, i = 0 .. n - 1, in
    // single precision. Audio thread.
    void GetRatioValues(double start, double step, int n, float* a, float* b) const;
    // The weights of n given ratios; x is scratch for the law (its values
    // are used up) and may be a. Audio thread.
    void GetRatioValues(float* x, int n, float* a, float* b) const;

    // Whether the input controls' block is a usual one (see
    // ProcessInputControls), kept while none of them is written; before
    // them, so that their count outlives them.
    MKeptParameterTest usualInputControls;
    Ratio ratio;
    Gain gain;
    Volume volume;
    Panorama panorama;
    MParameterStringList mode;
    // The input controls (Gain, Volume, Panorama) are declared and applied;
    // set by the constructor.
    bool inputControls = false;

protected:
    // The weights are formed in chunks of this many samples on the stack.
    static constexpr int Chunk = 256;

    // The block's ratio: true when it ramps from the last processed value
    // (start, with step per sample), which then moves to the processing
    // value; false with start the steady processing value. count > 0.
    bool BlockRatio(int count, double& start, double& step);
    // The law in use, read once per block.
    int Law() const;
    // The input controls of the block and of a voice, from in to out.
    void ProcessInputControls(float** in, float** out, int count);
    void ProcessVoiceInputControls(MVoiceInfo const& voice, float** in, float** out, int count);

    static void Weights(int law, double x, float& a, float& b);
    static void Weights(int law, float* x, int n, float* a, float* b);

private:
    // Weights(law, x, a, b) of a steady block, kept with the law and the
    // bits of x it was evaluated for: a block with both unchanged takes the
    // kept weights (the same function of the same arguments) without its
    // sines. Audio thread.
    void SteadyWeights(int law, double x, float& a, float& b);

    bool steadyKept = false;
    int steadyLaw = 0;
    std::uint64_t steadyRatioBits = 0;
    float steadyA = 0.0f;
    float steadyB = 1.0f;
};

// The Basic variant, the form the module grid and the multiband ratio make.
class MRatioPluginBasic final : public MRatioPlugin
{
public:
    using ModuleType = MRatioPlugin;
    using MRatioPlugin::MRatioPlugin;
    ~MRatioPluginBasic() override;
};

// The registry's factory of "Ratio": a new Basic variant, owned by the
// caller.
MAudioPlugin& MRatioPluginBasicInterface(MPluginCreateParams& params);
