/*
 * Runs a feedback comb per channel whose loop contains the children in series. Each chunk is read
 * from the delay line, passed through the children while weighted taps are summed, then scaled by
 * the feedback gain, added to the input and written back. The output consists of the taps alone,
 * so the input is heard only after passing through the line. Gains and weights come from the base
 * classes' Initialize.
 */
#include "reverb_network/nodes/MRSSerialTapFB.h"

#include <algorithm>

#include "reverb_network/MRSScratch.h"

namespace MRS
{
using namespace NodeSupport;

void SerialTapFB::LoadParameters(MStringT<60> parameters)
{
    if (StartsWithInputsOption(parameters))
    {
        useInputCoefficients = true;
        if (!DropFirstValue(parameters) || parameters.IsEmpty())
            return;
    }
    // Both calls get the same text, so the comb's values double as the first weights: "0.5;20;0.8"
    // gives branch 2 the weight 0.8.
    CombT<0, 0, SeparateDelay>::LoadParameters(parameters);
    ReadWeights(parameters);
}

int SerialTapFB::GetDelay(int channel)
{
    // Bypasses the mean that ParallelT would report and uses the comb's own delay.
    return CombWithMultiProcessor<0, 0, SeparateDelay>::GetDelay(channel);
}

void SerialTapFB::ProcessChannel(int channel, float* in, float* out, int samples)
{
    int const count = processors.GetCount();
    if (count == 0)
    {
        // Without children the output is silence, unlike ParallelT, which passes its input
        // through.
        ClearFloats(out, samples);
        return;
    }
    if (samples <= 0)
        return;
    // A single child is tapped; with three, the first two are tapped and the third acts only on
    // the feedback.
    int const tapped = count >= 2 ? count - 1 : 1;
    MDelaySeparateRead<float>& line = lines[channel];
    // A chunk is read in full before its replacement is written, so it must not exceed the line's
    // length, or it would need samples that do not exist yet.
    int const chunk = std::min({LineLength(line), samples, ChunkLimit});
    Scratch scratch(2 * chunk);
    float* const p = scratch.Get();
    float* const q = p + chunk;
    float const gOut = normalization[channel] * outputGains[channel];
    float const g = feedbackGains[channel];
    MStaticList<float, 0> const& w = channelWeights[channel];
    for (int done = 0; done < samples;)
    {
        int const m = std::min(chunk, samples - done);
        line.Read(p, m);
        processors[0]->ProcessChannel(channel, p, p, m);
        // The first tap overwrites q, which saves clearing the sum for each chunk.
        ScaleFloats(p, q, m, w[0]);
        for (int i = 1; i < tapped; ++i)
        {
            processors[i]->ProcessChannel(channel, p, p, m);
            MultiplyAdd(q, p, m, w[i]);
        }
        if (count >= 2)
            processors[count - 1]->ProcessChannel(channel, p, p, m);
        float const* x = in + done;
        // The input is read here, before the output of the same chunk is written below, so in ==
        // out works.
        for (int j = 0; j < m; ++j)
            p[j] = p[j] * g + x[j];
        line.Write(p, m);
        ScaleFloats(q, out + done, m, gOut);
        done += m;
    }
}

void SerialTapFB::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    int const count = processors.GetCount();
    if (count == 0)
    {
        for (int ch = 0; ch < channels; ++ch)
            ClearFloats(out[ch], samples);
        return;
    }
    if (!multiChannel)
    {
        for (int ch = 0; ch < channels; ++ch)
            ProcessChannel(ch, in[ch], out[ch], samples);
        return;
    }
    if (samples <= 0)
        return;
    int const tapped = count >= 2 ? count - 1 : 1;
    int chunk = std::min(samples, ChunkLimit);
    // All channels advance together, so the shortest line limits the chunk for every one of them.
    for (int ch = 0; ch < channels; ++ch)
        chunk = std::min(chunk, LineLength(lines[ch]));
    Scratch scratch(2 * chunk * channels);
    float** const p = tables.Get(0);
    // Each channel has its loop signal at p[ch] and its tap sum one chunk further on.
    for (int ch = 0; ch < channels; ++ch)
        p[ch] = scratch.Get() + 2 * chunk * ch;
    for (int done = 0; done < samples;)
    {
        int const m = std::min(chunk, samples - done);
        for (int ch = 0; ch < channels; ++ch)
            lines[ch].Read(p[ch], m);
        for (int i = 0; i < tapped; ++i)
        {
            processors[i]->ProcessMultiChannel(p, p, m, channels);
            for (int ch = 0; ch < channels; ++ch)
            {
                float* const q = p[ch] + chunk;
                if (i == 0)
                    ScaleFloats(p[ch], q, m, channelWeights[ch][0]);
                else
                    MultiplyAdd(q, p[ch], m, channelWeights[ch][i]);
            }
        }
        // Runs after the last tap was taken, so its effect reaches the output only through the
        // line.
        if (count >= 2)
            processors[count - 1]->ProcessMultiChannel(p, p, m, channels);
        for (int ch = 0; ch < channels; ++ch)
        {
            float const g = feedbackGains[ch];
            float const* x = in[ch] + done;
            float* const pc = p[ch];
            for (int j = 0; j < m; ++j)
                pc[j] = pc[j] * g + x[j];
            lines[ch].Write(pc, m);
            ScaleFloats(pc + chunk, out[ch] + done, m, normalization[ch] * outputGains[ch]);
        }
        done += m;
    }
}
} // namespace MRS
