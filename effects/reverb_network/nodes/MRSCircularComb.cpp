#include "reverb_network/nodes/MRSCircularComb.h"

#include <algorithm>
#include <cmath>

#include "kernels/MArrayKernels.h"
#include "reverb_network/MRSScratch.h"

namespace MRS
{
using namespace NodeSupport;

template <char A, char B>
CircularCombT<A, B>::~CircularCombT() = default;

// Asks for one input, one output and one delay per stage, on top of what the base counts. These
// must match the TakeDelay, TakeInput and TakeOutput calls in Initialize.
template <char A, char B>
void CircularCombT<A, B>::UpdateRequirements(GeneratorSettings const& generator, Requirements& requirements)
{
    MultiProcessor::UpdateRequirements(generator, requirements);
    int const n = Stages();
    requirements.inputCount += n;
    requirements.outputCount += n;
    requirements.delayCount += n;
}

// Clears only signal state; gains, line lengths and block lengths stay as Initialize left them.
template <char A, char B>
void CircularCombT<A, B>::Reset()
{
    for (Processor* child : processors)
        child->Reset();
    for (Lines& channelLines : lines)
        for (MDelaySeparateRead<float>* line : channelLines)
            line->Clear();
}

// Reports the mean over the stages of line length plus stage processor delay, in whole samples;
// the transfer processors are not counted. Lines of 100 and 200 with processor delays 0 and 10
// give 310 / 2 = 155. A channel whose lines are not set up yet reports 0.
template <char A, char B>
int CircularCombT<A, B>::GetDelay(int channel)
{
    int const n = Stages();
    if (n < 1 || channel < 0 || channel >= lines.GetCount() || lines[channel].GetCount() < n)
        return 0;
    int sum = 0;
    for (int s = 0; s < n; ++s)
        sum += lines[channel][s]->GetLength() + processors[s]->GetDelay(channel);
    return sum / n;
}

template <char A, char B>
void CircularCombT<A, B>::Initialize(int channel, Settings& settings)
{
    // Children go first, so they take their values from the settings before this node takes its
    // own.
    for (Processor* child : processors)
        child->Initialize(channel, settings);
    int const n = Stages();
    if (n < 1)
        return;
    EnsureObject(inputGains, channel, MStaticList<float, 0>());
    EnsureObject(outputGains, channel, MStaticList<float, 0>());
    EnsureObject(feedbackGains, channel, MStaticList<float, 0>());
    while (lines.GetCount() <= channel)
        lines.Add(Lines());
    EnsureEntry(blockLengths, channel);
    MStaticList<float, 0>& a = inputGains[channel];
    MStaticList<float, 0>& o = outputGains[channel];
    MStaticList<float, 0>& g = feedbackGains[channel];
    a.SetCountZeroIfChanged(n);
    o.SetCountZeroIfChanged(n);
    g.SetCountZeroIfChanged(n);
    Lines& channelLines = lines[channel];
    channelLines.SetCount(n, true);
    int block = ChunkLimit;
    double sumA = 0, sumB = 0;
    for (int i = 0; i < n; ++i)
    {
        int const length = TakeDelay(settings);
        // The block may not exceed the shortest line, because a whole block is read before its
        // replacement is written.
        block = std::min(block, length);
        float const gain = DecayGain(length, settings.decayPerSample);
        g[i] = gain;
        channelLines[i]->SetCount(length);
        float const in = TakeInput(settings);
        a[i] = in;
        float const b = TakeOutput(settings);
        sumA += in * in;
        sumB += b * b;
        // With g = 0.6 and b = 1 the three laws give 1 for the lattice, 1 - 0.6 = 0.4 for A = 1,
        // and 1 / sqrt(1 / 0.64) = 0.8 for the plain comb.
        double const gd = gain;
        if constexpr (B == 1)
            o[i] = b;
        else if constexpr (A == 1)
            o[i] = static_cast<float>(b * (1.0 - gd));
        else
            o[i] = static_cast<float>(b / std::sqrt(std::max(1.0 / (1.0 - gd * gd), 0.01)));
    }
    // A delay below one sample would give blocks that never finish.
    blockLengths[channel] = std::max(block, 1);
    // Input gains are scaled to a square sum of 1: 3 and 4 become 0.6 and 0.8. Output gains are
    // scaled by the raw b values, before the gain law, so that the squares of b would sum to n.
    // The 1e-10 floor keeps all-zero coefficients from dividing by zero.
    float const ka = static_cast<float>(1.0 / std::sqrt(std::max(sumA, 1e-10)));
    float const ko = static_cast<float>(std::sqrt(n / std::max(sumB, 1e-10)));
    for (int i = 0; i < n; ++i)
    {
        a[i] = a[i] * ka;
        o[i] = o[i] * ko;
    }
    // The shared length is known only once the last channel has its own; until then 0 marks it as
    // unknown and ProcessMultiChannel works it out itself.
    if (channel == settings.channels - 1)
    {
        commonBlockLength = blockLengths[0];
        for (int ch = 1; ch <= channel; ++ch)
            commonBlockLength = std::min(commonBlockLength, blockLengths[ch]);
    }
    else
        commonBlockLength = 0;
    tables.Reserve(std::max(channel + 1, settings.channels), 5);
}

namespace
{
// One stage's lattice: X holds the (processed) delayed signal on entry and
// the value passed on on return; y gets (or adds) the stage's output.
inline void Lattice(float* x, float const* in, float* y, int f, float a, float g, float o, bool first) noexcept
{
    for (int k = 0; k < f; ++k)
    {
        // The delayed value is kept in d because x[k] is overwritten before the output needs it.
        // With in = 0, d = 1, g = 0.5 and o = 1, v is -0.5 and w is 0.75.
        float const d = x[k];
        float const v = in[k] * a - d * g;
        x[k] = v;
        float const w = (v * g + d) * o;
        y[k] = first ? w : y[k] + w;
    }
}
} // namespace

template <char A, char B>
void CircularCombT<A, B>::ProcessChannel(int channel, float* in, float* out, int samples)
{
    int const n = Stages();
    if (n < 1)
    {
        PassThrough(in, out, samples);
        return;
    }
    if (samples <= 0)
        return;
    int const block = std::min(blockLengths[channel], samples);
    // Three blocks: x is the stage signal, y the output sum, z the signal carried to the next
    // stage.
    Scratch scratch(3 * block);
    float* const x = scratch.Get();
    float* const y = x + block;
    float* const z = y + block;
    Lines& channelLines = lines[channel];
    float const* a = inputGains[channel].GetData();
    float const* o = outputGains[channel].GetData();
    float const* g = feedbackGains[channel].GetData();
    for (int done = 0; done < samples;)
    {
        int const f = std::min(block, samples - done);
        float const* input = in + done;
        for (int s = 0; s < n; ++s)
        {
            MDelaySeparateRead<float>& line = *channelLines[s];
            line.Read(x, f);
            if constexpr (B == 0)
            {
                MArray_CombineI_FloatPtr(x, input, f, g[s], a[s]);
                // z still holds the previous stage's carried signal here. It must be stored after
                // this line's read and before the transfer processor below overwrites z.
                if (s >= 1)
                    line.Write(z, f);
                processors[s]->ProcessChannel(channel, x, x, f);
                // Stage 0 assigns y and later stages add to it, so the scratch needs no clearing.
                if (s == 0)
                    ScaleFloats(x, y, f, o[s]);
                else
                    MultiplyAdd(y, x, f, o[s]);
            }
            else
            {
                if (s >= 1)
                    line.Write(z, f);
                // In the lattice form the stage processor sees only the delayed signal; in the
                // comb form above it sees the delayed signal already mixed with the input.
                processors[s]->ProcessChannel(channel, x, x, f);
                Lattice(x, input, y, f, a[s], g[s], o[s], s == 0);
            }
            processors[n + s]->ProcessChannel(channel, x, z, f);
        }
        channelLines[0]->Write(z, f);
        CopyFloats(y, out + done, f);
        done += f;
    }
}

template <char A, char B>
void CircularCombT<A, B>::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    if (!multiChannel)
    {
        for (int ch = 0; ch < channels; ++ch)
            ProcessChannel(ch, in[ch], out[ch], samples);
        return;
    }
    int const n = Stages();
    if (n < 1)
    {
        PassThrough(in, out, samples, channels);
        return;
    }
    if (samples <= 0)
        return;
    // A channel initialised after the last one leaves no common length;
    // the channels processed now still have theirs.
    int common = commonBlockLength;
    if (common < 1)
    {
        common = ChunkLimit;
        for (int ch = 0; ch < channels; ++ch)
            common = std::min(common, blockLengths[ch]);
    }
    int const block = std::min(common, samples);
    Scratch scratch(3 * block * channels);
    float** const x = tables.Get(0);
    float** const y = tables.Get(1);
    float** const z = tables.Get(2);
    for (int ch = 0; ch < channels; ++ch)
    {
        // Each channel owns three consecutive blocks. With a block of 64, channel 1 has x at 192,
        // y at 256 and z at 320.
        x[ch] = scratch.Get() + 3 * block * ch;
        y[ch] = x[ch] + block;
        z[ch] = y[ch] + block;
    }
    for (int done = 0; done < samples;)
    {
        int const f = std::min(block, samples - done);
        for (int s = 0; s < n; ++s)
        {
            // All channels are read and stored before the stage processor runs, because it takes
            // them together in one call.
            for (int ch = 0; ch < channels; ++ch)
            {
                MDelaySeparateRead<float>& line = *lines[ch][s];
                line.Read(x[ch], f);
                if constexpr (B == 0)
                    MArray_CombineI_FloatPtr(x[ch], in[ch] + done, f, feedbackGains[ch][s], inputGains[ch][s]);
                if (s >= 1)
                    line.Write(z[ch], f);
            }
            processors[s]->ProcessMultiChannel(x, x, f, channels);
            for (int ch = 0; ch < channels; ++ch)
            {
                float const o = outputGains[ch][s];
                if constexpr (B == 0)
                {
                    if (s == 0)
                        ScaleFloats(x[ch], y[ch], f, o);
                    else
                        MultiplyAdd(y[ch], x[ch], f, o);
                }
                else
                    Lattice(x[ch], in[ch] + done, y[ch], f, inputGains[ch][s], feedbackGains[ch][s], o, s == 0);
            }
            processors[n + s]->ProcessMultiChannel(x, z, f, channels);
        }
        for (int ch = 0; ch < channels; ++ch)
        {
            lines[ch][0]->Write(z[ch], f);
            CopyFloats(y[ch], out[ch] + done, f);
        }
        done += f;
    }
}

template class CircularCombT<0, 0>;
template class CircularCombT<1, 0>;
template class CircularCombT<0, 1>;
} // namespace MRS
