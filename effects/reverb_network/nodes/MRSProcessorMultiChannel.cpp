/*
 * Provides nodes that combine channels, built on a base that requests the all-channel path and
 * passes audio through when called for a single channel. The mixing is done in each subclass's
 * ProcessMultiChannel, which also copies channels it does not mix, so that every output gets
 * written. Several of them choose their path by comparing input and output pointers, to work both
 * in place and between separate buffers.
 */
#include "reverb_network/nodes/MRSProcessorMultiChannel.h"

#include <algorithm>

#include "MAccelerate.h"
#include "kernels/MStereoKernels.h"
#include "reverb_network/nodes/MRSNodeSupport.h"

namespace MRS
{
using namespace NodeSupport;

namespace
{
// Channels from first on pass through unchanged.
void PassRest(float** in, float** out, int samples, int channels, int first) noexcept
{
    for (int ch = first; ch < channels; ++ch)
        Processor::PassThrough(in[ch], out[ch], samples);
}
} // namespace

// The flag is only ever raised here, so a later call with one channel does not take it back.
void ProcessorMultiChannel::UpdateRequirements(GeneratorSettings const& generator, Requirements&)
{
    if (generator.channels >= 2)
        multiChannel = true;
}

void ProcessorMultiChannel::ProcessChannel(int, float* in, float* out, int samples)
{
    PassThrough(in, out, samples);
}

void Swap::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    if (samples <= 0)
        return;
    for (int i = 0; i < channels; i += 2)
    {
        if (i + 1 >= channels)
        {
            PassThrough(in[i], out[i], samples);
            break;
        }
        // In place, copying would overwrite the first channel before it is read, so the samples
        // are exchanged instead. The test looks at the first channel of the pair only, so both
        // must be in place or neither.
        if (in[i] == out[i])
            vDSP_vswap(out[i], 1, out[i + 1], 1, static_cast<vDSP_Length>(samples));
        else
        {
            CopyFloats(in[i + 1], out[i], samples);
            CopyFloats(in[i], out[i + 1], samples);
        }
    }
}

// The sum builds up in out[0], and the other outputs are written only after every input has been
// read, which keeps in-place use correct. Channels at 0.3, 0.6 and 0.9 sum to 1.8 and all become
// 0.6.
void Mono::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    if (channels <= 0 || samples <= 0)
        return;
    PassThrough(in[0], out[0], samples);
    if (channels < 2)
        return;
    vDSP_Length const n = static_cast<vDSP_Length>(samples);
    for (int k = 1; k < channels; ++k)
        vDSP_vadd(out[0], 1, in[k], 1, out[0], 1, n);
    float const scale = static_cast<float>(1.0 / channels);
    vDSP_vsmul(out[0], 1, &scale, out[0], 1, n);
    for (int k = 1; k < channels; ++k)
        CopyFloats(out[0], out[k], samples);
}

void Widening::LoadParameters(MStringT<60> parameters)
{
    float const x = static_cast<float>(parameters.GetDouble());
    // The stored width is the offset plus 1: -1 gives 0, 0 gives 1 and 4 gives 5.
    width = std::clamp(x, -1.0f, 4.0f) + 1.0f;
    fixedWidth = true;
}

void Widening::Initialize(int, Settings& settings)
{
    if (fixedWidth)
        return;
    double const r = settings.RandomSigned();
    // Cubing favours small deviations: a draw of 0.5 gives 1.125 and -0.5 gives 0.875. The channel
    // is ignored, so each call draws again and the last width applies.
    width = static_cast<float>(r * r * r + 1.0);
}

void Widening::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    // The stereo step works in place on the outputs, so they must hold the input first. Channel 0
    // decides for all channels whether a copy is needed.
    if (channels > 0 && in[0] != out[0])
        PassRest(in, out, samples, channels, 0);
    if (channels >= 2)
        MArray_StereoControl_FloatPtr(out[0], out[1], out[0], out[1], samples, width, 1);
}

void LRtoMS::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    if (channels >= 2)
    {
        MArray_LRtoMS_FloatPtr(out[0], out[1], in[0], in[1], samples);
        // Later nodes read every channel: leave none of them unwritten.
        PassRest(in, out, samples, channels, 2);
    }
    else if (channels == 1)
        PassThrough(in[0], out[0], samples);
}

void MStoLR::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    if (channels >= 2)
    {
        MArray_MStoLR_FloatPtr(out[0], out[1], in[0], in[1], samples);
        PassRest(in, out, samples, channels, 2);
    }
    else if (channels == 1)
        PassThrough(in[0], out[0], samples);
}
} // namespace MRS
