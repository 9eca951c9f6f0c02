/*
 * Runs the child processors of a node and mixes their outputs into one weighted sum scaled by a
 * per-channel normalization factor. ParallelT gives every child the node's own input, while
 * SerialTapT hands each child the output of the one before and taps the signal after each stage.
 * Weights travel from LoadParameters, through Initialize, which settles them per channel and
 * derives the factor, to the process methods, so a channel must be initialised before it is
 * processed. Processing works in chunks of at most ChunkLimit samples, with scratch split into an
 * accumulator and a child output block per channel.
 */
#include "reverb_network/nodes/MRSParallel.h"

#include <algorithm>
#include <cmath>

#include "reverb_network/MRSScratch.h"
#include "reverb_network/nodes/MRSComb.h"
// Declares the comb instantiation extern, which must come before its definition below when a unity
// batch holds both files.
#include "reverb_network/nodes/MRSSerialTapFB.h"

namespace MRS
{
using namespace NodeSupport;

// Appends one weight per semicolon-separated piece without clearing the list first. "1;0.5;" gives
// two entries, because after the last separator start equals the length and the loop ends. An
// empty piece between two separators still adds an entry, which keeps the later weights on their
// branches.
template <char W, class Base>
void ParallelT<W, Base>::ReadWeights(MStringT<60> text)
{
    int start = 0;
    int const length = text.GetLength();
    while (start < length)
    {
        int end = start;
        while (end < length && text[end] != u';')
            ++end;
        float const w = static_cast<float>(text.GetSubString(start, end - start).GetDouble());
        weights.Add(std::max(std::min(w, 100.0f), -100.0f));
        start = end + 1;
    }
}

template <char W, class Base>
void ParallelT<W, Base>::LoadParameters(MStringT<60> parameters)
{
    // The option only sets a flag here; the coefficients themselves are taken in
    // InitializeWeights, where they win over listed weights.
    if (StartsWithInputsOption(parameters))
    {
        useInputCoefficients = true;
        if (!DropFirstValue(parameters))
            return;
    }
    if constexpr (W == 1)
        ReadWeights(parameters);
}

template <char W, class Base>
void ParallelT<W, Base>::UpdateRequirements(GeneratorSettings const& generator, Requirements& requirements)
{
    Base::UpdateRequirements(generator, requirements);
    // The weighted form takes one coefficient per child in InitializeWeights, so the request has
    // to follow the number of children.
    if (useInputCoefficients)
        requirements.inputCount += this->processors.GetCount();
}

// Reports the mean of the children's delays, truncated to an integer: 100 and 201 give 150. The
// early return for an empty node also avoids dividing by zero.
template <char W, class Base>
int ParallelT<W, Base>::GetDelay(int channel)
{
    int const count = this->processors.GetCount();
    if (count == 0)
        return 0;
    int delay = 0;
    for (Processor* child : this->processors)
        delay += child->GetDelay(channel);
    return delay / count;
}

// Treats the branches as uncorrelated, so their powers add: weights 3 and 4 on children of squared
// level 1 sum to 25, and the normalization becomes 1 / 5 = 0.2. Weights are settled in branch
// order, which fixes which input or random draw each branch receives.
template <char W, class Base>
void ParallelT<W, Base>::InitializeWeights(int channel, Settings& settings)
{
    int const count = this->processors.GetCount();
    double level = 0.0;
    if constexpr (W == 0)
    {
        for (Processor* child : this->processors)
            level += child->GetLevelSqr();
    }
    else
    {
        EnsureObject(channelWeights, channel, MStaticList<float, 0>());
        MStaticList<float, 0>& list = channelWeights[channel];
        list.SetCountZeroIfChanged(count);
        for (int i = 0; i < count; ++i)
        {
            float w;
            // The sources are tried in the order input coefficient, listed weight, random draw.
            // With two listed weights and three children, the third child gets a random one.
            if (useInputCoefficients)
                w = TakeInput(settings);
            else if (i < weights.GetCount())
                w = weights[i];
            else
            {
                // The exponent 0.3 pushes draws away from zero, so few branches end up almost
                // silent: 0.1 becomes about 0.5. The sign is handled apart because pow of a
                // negative base with a fractional exponent is NaN.
                double const v = settings.RandomSigned();
                w = static_cast<float>(v > 0 ? std::pow(v, 0.3) : -std::pow(-v, 0.3));
            }
            list[i] = w;
            level += this->processors[i]->GetLevelSqr() * static_cast<double>(w * w);
        }
    }
    EnsureEntry(normalization, channel);
    // The floor of 0.0001 limits the factor to 10000 and avoids a division by zero when the
    // children's levels or weights are all zero.
    normalization[channel] = static_cast<float>(1.0 / std::max(std::sqrt(level), 0.0001));
}

template <char W, class Base>
void ParallelT<W, Base>::Initialize(int channel, Settings& settings)
{
    Base::Initialize(channel, settings);
    InitializeWeights(channel, settings);
    // Sized here so that processing needs no allocation. The two tables hold the block and input
    // pointers of ProcessMultiChannel, one entry per channel.
    tables.Reserve(std::max(channel + 1, settings.channels), 2);
}

// With W = 0 the weight argument is ignored and the multiplication is saved.
template <char W, class Base>
void ParallelT<W, Base>::AddWeighted(float* acc, float const* block, int m, float w) const noexcept
{
    if constexpr (W == 0)
        AddFloats(acc, block, m);
    else
        MultiplyAdd(acc, block, m, w);
}

// The children write to scratch, and out receives a chunk only after the last child has read that
// chunk of in. This is what makes in == out work, and it also relies on children leaving their
// input unchanged, since the next child reads it again.
template <char W, class Base>
void ParallelT<W, Base>::ProcessChannel(int channel, float* in, float* out, int samples)
{
    int const count = this->processors.GetCount();
    if (count == 0)
    {
        // Without children the input passes at unity gain, with no normalization applied.
        Processor::PassThrough(in, out, samples);
        return;
    }
    if (samples <= 0)
        return;
    int const chunk = std::min(samples, ChunkLimit);
    Scratch scratch(2 * chunk);
    float* const acc = scratch.Get();
    float* const block = acc + chunk;
    float const norm = normalization[channel];
    for (int done = 0; done < samples;)
    {
        int const m = std::min(chunk, samples - done);
        ClearFloats(acc, m);
        for (int i = 0; i < count; ++i)
        {
            this->processors[i]->ProcessChannel(channel, in + done, block, m);
            AddWeighted(acc, block, m, Weight(channel, i));
        }
        ScaleFloats(acc, out + done, m, norm);
        done += m;
    }
}

template <char W, class Base>
void ParallelT<W, Base>::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    if (!this->multiChannel)
    {
        for (int ch = 0; ch < channels; ++ch)
            ProcessChannel(ch, in[ch], out[ch], samples);
        return;
    }
    int const count = this->processors.GetCount();
    if (count == 0)
    {
        Processor::PassThrough(in, out, samples, channels);
        return;
    }
    if (samples <= 0)
        return;
    int const chunk = std::min(samples, ChunkLimit);
    // Each channel owns two neighbouring chunks, the accumulator at 2 * ch * chunk and the child
    // output at (2 * ch + 1) * chunk. With a chunk of 256, channel 1 has them at 512 and 768.
    Scratch scratch(2 * chunk * channels);
    float** const blocks = tables.Get(0);
    float** const inputs = tables.Get(1);
    for (int ch = 0; ch < channels; ++ch)
        blocks[ch] = scratch.Get() + (2 * ch + 1) * chunk;
    for (int done = 0; done < samples;)
    {
        int const m = std::min(chunk, samples - done);
        for (int ch = 0; ch < channels; ++ch)
        {
            // The input pointers have to be advanced for every chunk, while the block pointers
            // stay the same for the whole call.
            inputs[ch] = in[ch] + done;
            ClearFloats(scratch.Get() + 2 * ch * chunk, m);
        }
        for (int i = 0; i < count; ++i)
        {
            this->processors[i]->ProcessMultiChannel(inputs, blocks, m, channels);
            for (int ch = 0; ch < channels; ++ch)
                AddWeighted(scratch.Get() + 2 * ch * chunk, blocks[ch], m, Weight(ch, i));
        }
        for (int ch = 0; ch < channels; ++ch)
            ScaleFloats(scratch.Get() + 2 * ch * chunk, out[ch] + done, m, normalization[ch]);
        done += m;
    }
}

// The children run in a chain, so their delays add up. This is the delay of the last tap; earlier
// taps come out sooner.
template <char W>
int SerialTapT<W>::GetDelay(int channel)
{
    int delay = 0;
    for (Processor* child : this->processors)
        delay += child->GetDelay(channel);
    return delay;
}

// Here block carries the running signal of the chain, so it must survive from one child to the
// next, while acc collects a weighted copy after each stage.
template <char W>
void SerialTapT<W>::ProcessChannel(int channel, float* in, float* out, int samples)
{
    int const count = this->processors.GetCount();
    if (count == 0)
    {
        Processor::PassThrough(in, out, samples);
        return;
    }
    if (samples <= 0)
        return;
    int const chunk = std::min(samples, ChunkLimit);
    Scratch scratch(2 * chunk);
    float* const acc = scratch.Get();
    float* const block = acc + chunk;
    float const norm = this->normalization[channel];
    for (int done = 0; done < samples;)
    {
        int const m = std::min(chunk, samples - done);
        ClearFloats(acc, m);
        for (int i = 0; i < count; ++i)
        {
            // Only child 0 reads the node's input. Later children work in place on block, so they
            // must accept equal input and output pointers.
            this->processors[i]->ProcessChannel(channel, i == 0 ? in + done : block, block, m);
            this->AddWeighted(acc, block, m, this->Weight(channel, i));
        }
        ScaleFloats(acc, out + done, m, norm);
        done += m;
    }
}

template <char W>
void SerialTapT<W>::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    if (!this->multiChannel)
    {
        for (int ch = 0; ch < channels; ++ch)
            ProcessChannel(ch, in[ch], out[ch], samples);
        return;
    }
    int const count = this->processors.GetCount();
    if (count == 0)
    {
        Processor::PassThrough(in, out, samples, channels);
        return;
    }
    if (samples <= 0)
        return;
    int const chunk = std::min(samples, ChunkLimit);
    Scratch scratch(2 * chunk * channels);
    float** const blocks = this->tables.Get(0);
    float** const inputs = this->tables.Get(1);
    for (int ch = 0; ch < channels; ++ch)
        blocks[ch] = scratch.Get() + (2 * ch + 1) * chunk;
    for (int done = 0; done < samples;)
    {
        int const m = std::min(chunk, samples - done);
        for (int ch = 0; ch < channels; ++ch)
        {
            inputs[ch] = in[ch] + done;
            ClearFloats(scratch.Get() + 2 * ch * chunk, m);
        }
        for (int i = 0; i < count; ++i)
        {
            // The same chaining as in ProcessChannel, with whole pointer tables: from child 1 on,
            // the blocks are both input and output.
            this->processors[i]->ProcessMultiChannel(i == 0 ? inputs : blocks, blocks, m, channels);
            for (int ch = 0; ch < channels; ++ch)
                this->AddWeighted(scratch.Get() + 2 * ch * chunk, blocks[ch], m, this->Weight(ch, i));
        }
        for (int ch = 0; ch < channels; ++ch)
            ScaleFloats(scratch.Get() + 2 * ch * chunk, out[ch] + done, m, this->normalization[ch]);
        done += m;
    }
}

// The member definitions live in this source file, so a new combination of W and Base needs its
// own line here to link. The comb-based one serves as the base of SerialTapFB.
template class ParallelT<0, MultiProcessor<Processor>>;
template class ParallelT<1, MultiProcessor<Processor>>;
template class ParallelT<1, CombWithMultiProcessor<0, 0, SeparateDelay>>;
template class SerialTapT<0>;
template class SerialTapT<1>;
} // namespace MRS
