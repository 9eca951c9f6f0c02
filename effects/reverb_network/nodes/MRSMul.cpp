/*
 * Runs the input through the children to get a modulator, then multiplies the untouched input by a
 * blend of that modulator and 1. With separate buffers the output itself holds the modulator; in
 * place, the modulator goes to scratch in pieces of at most ChunkLimit samples, because the input
 * must survive until the product. The all-channel path does the same through pointer tables that
 * Initialize sizes.
 */
#include "reverb_network/nodes/MRSMul.h"

#include <algorithm>

#include "reverb_network/MRSScratch.h"

namespace MRS
{
using namespace NodeSupport;

namespace
{
// x[j] = (m[j] x d + c) x x[j], or out[j] = (out[j] x d + c) x in[j].
void Modulate(float const* m, float const* in, float* out, int count, float d, float c) noexcept
{
    // With d = 0.25 and c = 0.75, a modulator of 0.5 scales the input by 0.875. Each element is
    // read before it is written, so out may be m or in.
    for (int j = 0; j < count; ++j)
        out[j] = (m[j] * d + c) * in[j];
}
} // namespace

void Mul::LoadParameters(MStringT<60> parameters)
{
    depth = std::clamp(static_cast<float>(parameters.GetDouble()), 0.0f, 1.0f);
}

void Mul::Initialize(int channel, Settings& settings)
{
    MultiProcessor::Initialize(channel, settings);
    // Two tables are needed, one for the input pieces and one for the modulator pieces.
    tables.Reserve(std::max(channel + 1, settings.channels), 2);
}

void Mul::ProcessChannel(int channel, float* in, float* out, int samples)
{
    if (samples <= 0)
        return;
    float const d = depth;
    float const c = 1.0f - d;
    int const count = processors.GetCount();
    if (in != out)
    {
        MultiProcessor::ProcessChannel(channel, in, out, samples);
        Modulate(out, in, out, samples, d, c);
        return;
    }
    int const chunk = std::min(samples, ChunkLimit);
    Scratch scratch(chunk);
    float* const m = scratch.Get();
    for (int done = 0; done < samples; done += chunk)
    {
        int const size = std::min(chunk, samples - done);
        float* const x = in + done;
        if (count == 0)
            CopyFloats(x, m, size);
        else
        {
            // The first child reads the input and writes the scratch; the others work in place on
            // the scratch, so x still holds the dry signal for Modulate.
            processors[0]->ProcessChannel(channel, x, m, size);
            for (int i = 1; i < count; ++i)
                processors[i]->ProcessChannel(channel, m, m, size);
        }
        Modulate(m, x, x, size, d, c);
    }
}

void Mul::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    if (!multiChannel)
    {
        for (int ch = 0; ch < channels; ++ch)
            ProcessChannel(ch, in[ch], out[ch], samples);
        return;
    }
    if (samples <= 0 || channels <= 0)
        return;
    float const d = depth;
    float const c = 1.0f - d;
    // The first channel decides for all, so the caller has to pass either every channel in place
    // or every channel with separate buffers.
    if (in[0] != out[0])
    {
        MultiProcessor::ProcessMultiChannel(in, out, samples, channels);
        for (int ch = 0; ch < channels; ++ch)
            Modulate(out[ch], in[ch], out[ch], samples, d, c);
        return;
    }
    // In place: the tables were sized for the channel count in Initialize.
    if (channels > tables.GetReserved())
        return;
    int const count = processors.GetCount();
    int const chunk = std::min(samples, ChunkLimit);
    // One block holds a piece for each channel: with 2 channels and 1024 samples, channel 1 starts
    // at float 1024.
    Scratch scratch(chunk * channels);
    float** const x = tables.Get(0);
    float** const m = tables.Get(1);
    for (int ch = 0; ch < channels; ++ch)
        m[ch] = scratch.Get() + static_cast<long long>(chunk) * ch;
    for (int done = 0; done < samples; done += chunk)
    {
        int const size = std::min(chunk, samples - done);
        for (int ch = 0; ch < channels; ++ch)
            x[ch] = in[ch] + done;
        if (count == 0)
            for (int ch = 0; ch < channels; ++ch)
                CopyFloats(x[ch], m[ch], size);
        else
        {
            processors[0]->ProcessMultiChannel(x, m, size, channels);
            for (int i = 1; i < count; ++i)
                processors[i]->ProcessMultiChannel(m, m, size, channels);
        }
        for (int ch = 0; ch < channels; ++ch)
            Modulate(m[ch], x[ch], x[ch], size, d, c);
    }
}
} // namespace MRS
