/*
 * The input controls write the processed signal into the first output bus, and the split works
 * from that copy: each channel of the second bus is filled from it, then the first bus is scaled
 * in place. A block with a moving ratio gets per-sample weights in chunks, while a steady block
 * and the per-voice form use one constant pair. The law, the ramp and the weights come from the
 * base class.
 */
#include "utility/MRatioSplitterPlugin.h"

#include <algorithm>

#include "MAccelerate.h"
#include "MIpp.h"
#include "dynamics/MPluginBasic.h"
#include "kernels/MArrayKernels.h"

MRatioSplitterPlugin::MRatioSplitterPlugin(MPluginCreateParams& params) : MRatioPlugin(params)
{
    InitializePluginID("MRatioSplitter", "Tools");
    inputBusCount = 1;
    inputBusesInUse = 1;
    outputBusCount = 2;
}

MRatioSplitterPlugin::~MRatioSplitterPlugin() = default;

MRatioSplitterPluginBasic::~MRatioSplitterPluginBasic() = default;

MAudioPlugin& MRatioSplitterPluginBasicInterface(MPluginCreateParams& params)
{
    return MCreatePluginBasic<MRatioSplitterPluginBasic>(params);
}

namespace
{

// The second output bus, or null when the plug-in was given only one (the
// first output then keeps its share alone).
float** SecondOutput(MAudioPlugin const& plugin, float** out)
{
    return plugin.outputBusCount >= 2 ? out + plugin.channelSlots : nullptr;
}

// second[c] = out[c] * a, then out[c] = out[c] * b, with constant weights.
void SplitConstant(float** out, float** second, int channels, int count, float a, float b)
{
    for (int c = 0; c < channels; ++c)
    {
        // The second bus has to be written first, since it reads the unscaled samples. With a =
        // 0.25 and b = 0.75 a sample of 0.8 splits into 0.2 and 0.6; the reverse order would put
        // 0.15 on the second bus.
        if (second != nullptr)
            vDSP_vsmul(out[c], 1, &a, second[c], 1, static_cast<vDSP_Length>(count));
        vDSP_vsmul(out[c], 1, &b, out[c], 1, static_cast<vDSP_Length>(count));
    }
}

} // namespace

void MRatioSplitterPlugin::ProcessBasicPlugin(float** in, float** out, int count)
{
    ProcessInputControls(in, out, count);
    if (count <= 0)
        return;
    float** const second = SecondOutput(*this, out);
    int const law = Law();
    double start = 0.0;
    double step = 0.0;
    // This call also moves the stored last value of the ratio, so it may run only once per block,
    // and only with a positive count.
    if (!BlockRatio(count, start, step))
    {
        float a = 0.0f;
        float b = 1.0f;
        Weights(law, start, a, b);
        SplitConstant(out, second, dspChannels, count, a, b);
        return;
    }
    float a[Chunk];
    float b[Chunk];
    for (int done = 0; done < count; done += Chunk)
    {
        int const n = std::min(Chunk, count - done);
        // The ramp is written into a, which Weights then uses up as its scratch input. Each chunk
        // starts from the block's own start: 600 samples give chunks of 256, 256 and 88, the last
        // beginning at start + 512 step.
        MArray_CopyIncreasing_FloatPtr(a, n, start + done * step, step);
        Weights(law, a, n, a, b);
        for (int c = 0; c < dspChannels; ++c)
        {
            float* const o = out[c] + done;
            if (second != nullptr)
                vDSP_vmul(o, 1, a, 1, second[c] + done, 1, static_cast<vDSP_Length>(n));
            ippsMul_32f_I(b, o, n);
        }
    }
}

int MRatioSplitterPlugin::ProcessVoice(MVoiceInfo const& voice, MVoiceData*, float** in, float** out, int count, char)
{
    if (inputControls)
    {
        ProcessVoicePanorama(voice, panorama, in, out, count, 0);
        ProcessVoiceVolume(voice, volume, out, out, count, 0);
        ProcessVoiceGain(voice, gain, out, out, count, 1.0f, dspChannels);
    }
    else
        CopySourceToDestination(in, out, count);
    if (count <= 0)
        return 0;
    float a = 0.0f;
    float b = 1.0f;
    Weights(Law(), static_cast<float>(ratio.GetProcessingValue()), a, b);
    SplitConstant(out, SecondOutput(*this, out), dspChannels, count, a, b);
    return 0;
}
