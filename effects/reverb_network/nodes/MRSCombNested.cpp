/*
 * Runs feedback combs chunk by chunk: a chunk is read from the delay line, sent through the child
 * processors, scaled by the loop gain, added to the input and written back to the line. Because a
 * chunk is no longer than the line, it can be read whole before its replacement is written. The
 * per-channel and all-channel methods do the same arithmetic; the all-channel ones also need the
 * pointer tables that Initialize reserves. CombNestedT and CombNestedIT differ in which children
 * the output passes through.
 */
#include "reverb_network/nodes/MRSCombNested.h"

#include <algorithm>

#include "reverb_network/MRSScratch.h"

namespace MRS
{
using namespace NodeSupport;

namespace
{
// The chunk of an all-channel pass: at most ChunkLimit, at most the
// shortest line of the channels processed.
template <class Lines>
int CommonChunk(Lines& lines, int channels, int samples)
{
    int chunk = std::min(samples, ChunkLimit);
    // The all-channel pass reads each line before it writes to one of them, so the shortest line
    // sets the bound: lines of 300 and 200 samples with a block of 512 give at most 200.
    for (int ch = 0; ch < channels; ++ch)
        chunk = std::min(chunk, LineLength(lines[ch]));
    return chunk;
}

// Runs children[first ..] as a chain: the first of them from source into
// target, the rest in place on target; with none, copies.
template <class Children>
void RunChain(Children& children, int first, int channel, float* source, float* target, int m)
{
    int const count = children.GetCount();
    // This happens without children, or in CombNestedIT with a single child and first = 1. The
    // copy still has to fill target, because the loop arithmetic reads it next.
    if (first >= count)
    {
        CopyFloats(source, target, m);
        return;
    }
    // The callers use source again for the output, so the first child must put its result in
    // target and leave source as it was.
    children[first]->ProcessChannel(channel, source, target, m);
    for (int i = first + 1; i < count; ++i)
        children[i]->ProcessChannel(channel, target, target, m);
}

// Same chain, but each child handles all channels of the chunk in one call before the next child
// runs.
template <class Children>
void RunChainMulti(Children& children, int first, float** source, float** target, int m, int channels)
{
    int const count = children.GetCount();
    if (first >= count)
    {
        for (int ch = 0; ch < channels; ++ch)
            CopyFloats(source[ch], target[ch], m);
        return;
    }
    children[first]->ProcessMultiChannel(source, target, m, channels);
    for (int i = first + 1; i < count; ++i)
        children[i]->ProcessMultiChannel(target, target, m, channels);
}

// The comb arithmetic of one chunk: f = f x g + x (the loop value).
inline void LoopValue(float* f, float const* x, int m, float g) noexcept
{
    // With f = 0.4, g = 0.5 and x = 1 the new loop value is 1.2. It replaces the children's output
    // in f.
    for (int i = 0; i < m; ++i)
        f[i] = f[i] * g + x[i];
}
} // namespace

template <char A, char B>
void CombNestedT<A, B>::Initialize(int channel, Settings& settings)
{
    CombWithMultiProcessor<A, B, SeparateDelay>::Initialize(channel, settings);
    // Takes the larger of this channel and the settings' count, so the audio thread finds the
    // tables ready: channel 0 with settings.channels = 2 already reserves two.
    tables.Reserve(std::max(channel + 1, settings.channels), 4);
}

template <char A, char B>
void CombNestedT<A, B>::ProcessChannel(int channel, float* in, float* out, int samples)
{
    if (samples <= 0)
        return;
    MDelaySeparateRead<float>& line = this->lines[channel];
    // Everything read in one pass was written in earlier passes, which keeps the feedback one full
    // line behind. A line of 300 samples and a block of 512 run as 300 and then 212, if ChunkLimit
    // allows 300.
    int const chunk = std::min({LineLength(line), samples, ChunkLimit});
    Scratch scratch(2 * chunk);
    float* const d = scratch.Get();
    float* const f = d + chunk;
    float const g = this->feedbackGains[channel];
    float const c = this->outputGains[channel];
    for (int done = 0; done < samples;)
    {
        int const m = std::min(chunk, samples - done);
        float const* x = in + done;
        float* y = out + done;
        if constexpr (A == 0)
        {
            // The output is made from the unprocessed delay signal, so the children write to f and
            // d survives them.
            line.Read(d, m);
            RunChain(this->processors, 0, channel, d, f, m);
            LoopValue(f, x, m, g);
            line.Write(f, m);
            // Written last: when in and out are the same buffer, LoopValue must have read x before
            // y overwrites it.
            ScaleFloats(d, y, m, c);
        }
        else
        {
            // The output comes from the loop value here, so the delay signal is not needed again
            // and the children can work in place on d.
            line.Read(d, m);
            for (Processor* child : this->processors)
                child->ProcessChannel(channel, d, d, m);
            for (int i = 0; i < m; ++i)
            {
                // x[i] is read before y[i] is written, which allows in == out. With d = 0.4, g =
                // 0.5, x = 1 and c = 0.8, t is 1.2 and y is 0.96; the line receives 1.2, without
                // the output gain.
                float const t = d[i] * g + x[i];
                y[i] = t * c;
                d[i] = t;
            }
            line.Write(d, m);
        }
        done += m;
    }
}

template <char A, char B>
void CombNestedT<A, B>::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    if (!this->multiChannel)
    {
        // Each channel picks its own chunk length here, and ProcessChannel handles an empty block.
        for (int ch = 0; ch < channels; ++ch)
            ProcessChannel(ch, in[ch], out[ch], samples);
        return;
    }
    if (samples <= 0)
        return;
    int const chunk = CommonChunk(this->lines, channels, samples);
    Scratch scratch(2 * chunk * channels);
    float** const d = tables.Get(0);
    float** const f = tables.Get(1);
    // Each channel owns two adjacent chunks. With chunk = 100 and two channels, d[1] starts at
    // float 200 and f[1] at 300 of the 400 allocated.
    for (int ch = 0; ch < channels; ++ch)
    {
        d[ch] = scratch.Get() + 2 * chunk * ch;
        f[ch] = d[ch] + chunk;
    }
    for (int done = 0; done < samples;)
    {
        int const m = std::min(chunk, samples - done);
        // All channels are read first, because each child call below takes the chunk of every
        // channel at once.
        for (int ch = 0; ch < channels; ++ch)
            this->lines[ch].Read(d[ch], m);
        if constexpr (A == 0)
            RunChainMulti(this->processors, 0, d, f, m, channels);
        else
            for (Processor* child : this->processors)
                child->ProcessMultiChannel(d, d, m, channels);
        for (int ch = 0; ch < channels; ++ch)
        {
            float const g = this->feedbackGains[ch];
            float const c = this->outputGains[ch];
            float const* x = in[ch] + done;
            float* y = out[ch] + done;
            if constexpr (A == 0)
            {
                LoopValue(f[ch], x, m, g);
                this->lines[ch].Write(f[ch], m);
                ScaleFloats(d[ch], y, m, c);
            }
            else
            {
                float* w = d[ch];
                for (int i = 0; i < m; ++i)
                {
                    float const t = w[i] * g + x[i];
                    y[i] = t * c;
                    w[i] = t;
                }
                this->lines[ch].Write(w, m);
            }
        }
        done += m;
    }
}

template <char B>
void CombNestedIT<B>::Initialize(int channel, Settings& settings)
{
    CombWithMultiProcessor<0, B, SeparateDelay>::Initialize(channel, settings);
    tables.Reserve(std::max(channel + 1, settings.channels), 4);
}

template <char B>
void CombNestedIT<B>::ProcessChannel(int channel, float* in, float* out, int samples)
{
    if (samples <= 0)
        return;
    MDelaySeparateRead<float>& line = this->lines[channel];
    int const chunk = std::min({LineLength(line), samples, ChunkLimit});
    Scratch scratch(2 * chunk);
    float* const d = scratch.Get();
    float* const f = d + chunk;
    float const g = this->feedbackGains[channel];
    float const c = this->outputGains[channel];
    for (int done = 0; done < samples;)
    {
        int const m = std::min(chunk, samples - done);
        line.Read(d, m);
        // In place on d, so this child shapes both the output taken from d and the signal that
        // enters the rest of the loop.
        if (this->processors.GetCount() > 0)
            this->processors[0]->ProcessChannel(channel, d, d, m);
        // Starts at index 1, as child 0 has already run; with no further child this copies d to f,
        // and the loop still gets its signal.
        RunChain(this->processors, 1, channel, d, f, m);
        LoopValue(f, in + done, m, g);
        line.Write(f, m);
        ScaleFloats(d, out + done, m, c);
        done += m;
    }
}

template <char B>
void CombNestedIT<B>::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    if (!this->multiChannel)
    {
        for (int ch = 0; ch < channels; ++ch)
            ProcessChannel(ch, in[ch], out[ch], samples);
        return;
    }
    if (samples <= 0)
        return;
    int const chunk = CommonChunk(this->lines, channels, samples);
    Scratch scratch(2 * chunk * channels);
    float** const d = tables.Get(0);
    float** const f = tables.Get(1);
    for (int ch = 0; ch < channels; ++ch)
    {
        d[ch] = scratch.Get() + 2 * chunk * ch;
        f[ch] = d[ch] + chunk;
    }
    for (int done = 0; done < samples;)
    {
        int const m = std::min(chunk, samples - done);
        for (int ch = 0; ch < channels; ++ch)
            this->lines[ch].Read(d[ch], m);
        // Same order as in ProcessChannel: the shared child must finish on d before the chain
        // reads d and before the output is scaled from it.
        if (this->processors.GetCount() > 0)
            this->processors[0]->ProcessMultiChannel(d, d, m, channels);
        RunChainMulti(this->processors, 1, d, f, m, channels);
        for (int ch = 0; ch < channels; ++ch)
        {
            LoopValue(f[ch], in[ch] + done, m, this->feedbackGains[ch]);
            this->lines[ch].Write(f[ch], m);
            ScaleFloats(d[ch], out[ch] + done, m, this->outputGains[ch]);
        }
        done += m;
    }
}

// The header declares these as extern templates, so the member definitions are instantiated here;
// a further combination needs a line in both places.
template class CombNestedT<0, 0>;
template class CombNestedT<1, 0>;
template class CombNestedT<0, 1>;
template class CombNestedT<1, 1>;
template class CombNestedIT<0>;
template class CombNestedIT<1>;
} // namespace MRS
