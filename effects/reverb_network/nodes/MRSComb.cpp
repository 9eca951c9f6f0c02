/*
 * Implements the feedback comb and the delay sum of its nested form. LoadParameters decides where
 * the loop coefficient comes from, the counting step asks for a generated one if needed, and
 * InitializeComb turns the loop delay into a feedback and an output gain per channel.
 * ProcessChannel then only reads those gains while it moves chunks through the line.
 */
#include "reverb_network/nodes/MRSComb.h"

#include <algorithm>
#include <cmath>

#include "reverb_network/MRSScratch.h"
#include "reverb_network/nodes/MRSNodeSupport.h"

namespace MRS
{
using namespace NodeSupport;

template <char A, char B, class D>
CombT<A, B, D>::~CombT() = default;

template <char A, char B, class D>
void CombT<A, B, D>::LoadParameters(MStringT<60> parameters)
{
    parametersGiven = true;
    float k = static_cast<float>(parameters.GetDouble());
    // The coefficient is held to -1..1, so "-3" loads as -1. A value of practically zero does not
    // mute the loop; it selects a generated coefficient instead.
    k = std::max(std::min(k, 1.0f), -1.0f);
    coefficient = k;
    fixedCoefficient = std::fabs(static_cast<double>(k)) >= 1e-10;
    if (!DropFirstValue(parameters) || parameters.IsEmpty())
        return;
    this->ReadTime(parameters);
}

template <char A, char B, class D>
void CombT<A, B, D>::CountComb(GeneratorSettings const& generator, Requirements& requirements) const
{
    this->CountDelay(generator, requirements);
    // Must mirror the condition under which InitializeComb calls TakeInput.
    if (parametersGiven && !fixedCoefficient)
        ++requirements.inputCount;
}

template <char A, char B, class D>
void CombT<A, B, D>::UpdateRequirements(GeneratorSettings const& generator, Requirements& requirements)
{
    CountComb(generator, requirements);
}

template <char A, char B, class D>
void CombT<A, B, D>::InitializeComb(int channel, Settings& settings)
{
    this->InitializeLine(channel, settings);
    // GetDelay is virtual: in a nested comb it includes the children, so their delays must be
    // settled before this runs.
    int const loop = this->GetDelay(channel);
    EnsureEntry(feedbackGains, channel);
    EnsureEntry(outputGains, channel);
    float g = DecayGain(std::max(loop, 1), settings.decayPerSample);
    if (DrawSign(settings))
        g = -g;
    if (parametersGiven)
        g = g * (fixedCoefficient ? coefficient : TakeInput(settings));
    feedbackGains[channel] = g;
    float c;
    if constexpr (B == 0)
    {
        // Uses the final g, coefficient included: g = 0.6 gives 0.8 here and 0.4 under the other
        // law. At |g| = 1 the inner division yields infinity and c becomes 0.
        float const q = 1.0f - g * g;
        c = static_cast<float>(1.0 / std::sqrt(std::max(1.0 / static_cast<double>(q), 1e-10)));
    }
    else
        c = 1.0f - std::fabs(g);
    if (DrawSign(settings))
        c = -c;
    outputGains[channel] = c;
}

template <char A, char B, class D>
void CombT<A, B, D>::Initialize(int channel, Settings& settings)
{
    InitializeComb(channel, settings);
}

template <char A, char B, class D>
void CombT<A, B, D>::ProcessChannel(int channel, float* in, float* out, int samples)
{
    if (samples <= 0)
        return;
    typename D::Line& line = this->lines[channel];
    int const length = LineLength(line);
    // A chunk is read in full before it is written back, so it cannot be longer than the line.
    int const chunk = std::min({length, samples, ChunkLimit});
    Scratch scratch(chunk);
    float* const s = scratch.Get();
    float const g = feedbackGains[channel];
    float const c = outputGains[channel];
    for (int done = 0; done < samples;)
    {
        int const m = std::min(chunk, samples - done);
        float const* x = in + done;
        float* y = out + done;
        ReadLine(line, s, m);
        for (int i = 0; i < m; ++i)
        {
            if constexpr (A == 0)
            {
                // Both d and x[i] are used before y[i] is stored, which keeps in == out valid. The
                // input reaches this output only after the line's delay; in the other branch it is
                // heard at once.
                float const d = s[i];
                s[i] = d * g + x[i];
                y[i] = d * c;
            }
            else
            {
                float const v = s[i] * g + x[i];
                s[i] = v;
                y[i] = v * c;
            }
        }
        WriteLine(line, s, m);
        done += m;
    }
}

template <char A, char B, class D>
void CombT<A, B, D>::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        this->ProcessChannel(ch, in[ch], out[ch], samples);
}

// A line of 1000 samples with children reporting 30 and 20 gives 1050, and the loop gain is
// computed for that length.
template <char A, char B, class D>
int CombWithMultiProcessor<A, B, D>::GetDelay(int channel)
{
    int delay = this->LineLengthOf(channel);
    for (Processor* child : this->processors)
        delay += child->GetDelay(channel);
    return delay;
}

template class CombT<0, 0, PlainDelay>;
template class CombT<1, 0, PlainDelay>;
template class CombT<0, 1, PlainDelay>;
template class CombT<1, 1, PlainDelay>;
template class CombT<0, 0, SeparateDelay>;
template class CombT<1, 0, SeparateDelay>;
template class CombT<0, 1, SeparateDelay>;
template class CombT<1, 1, SeparateDelay>;
template class CombWithMultiProcessor<0, 0, SeparateDelay>;
template class CombWithMultiProcessor<1, 0, SeparateDelay>;
template class CombWithMultiProcessor<0, 1, SeparateDelay>;
template class CombWithMultiProcessor<1, 1, SeparateDelay>;
} // namespace MRS
