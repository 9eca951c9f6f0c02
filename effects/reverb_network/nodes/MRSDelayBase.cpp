/*
 * Runs one delay line per channel, its length either a fixed time from the parameter text or a
 * length taken from the settings. ReadTime makes that choice; the requirement count and
 * InitializeLine both follow it, so what is asked for matches what is later taken. A channel must
 * be initialised before it is processed.
 */
#include "reverb_network/nodes/MRSDelayBase.h"

#include <algorithm>
#include <cmath>

#include "reverb_network/nodes/MRSNodeSupport.h"

namespace MRS
{
using namespace NodeSupport;

template <class D>
DelayBaseT<D>::~DelayBaseT() = default;

template <class D>
void DelayBaseT<D>::ReadTime(MStringT<60> const& text)
{
    // Milliseconds become seconds: "250" gives 0.25 and a fixed time, while "0" or a negative
    // number leaves fixedTime false, so a generated length is used.
    float t = static_cast<float>(text.GetDouble()) * 0.001f;
    t = std::min(t, 60.0f);
    time = t;
    fixedTime = static_cast<double>(t) - 1e-10 > 0.0;
}

template <class D>
void DelayBaseT<D>::LoadParameters(MStringT<60> parameters)
{
    // Empty text keeps the current time and mode.
    if (parameters.IsEmpty())
        return;
    ReadTime(parameters);
}

template <class D>
void DelayBaseT<D>::CountDelay(GeneratorSettings const& generator, Requirements& requirements) const
{
    if (fixedTime)
        requirements.fixedFloats += StorageFloats(TimeToSamples(time, generator));
    else
        ++requirements.delayCount;
}

template <class D>
void DelayBaseT<D>::UpdateRequirements(GeneratorSettings const& generator, Requirements& requirements)
{
    CountDelay(generator, requirements);
}

template <class D>
void DelayBaseT<D>::Reset()
{
    for (D& line : lines)
        EmptyLine(line);
}

template <class D>
int DelayBaseT<D>::LineLengthOf(int channel) const noexcept
{
    if (channel < 0 || channel >= lines.GetCount())
        return 0;
    return LineLength(lines[channel]);
}

template <class D>
int DelayBaseT<D>::GetDelay(int channel)
{
    return LineLengthOf(channel);
}

template <class D>
void DelayBaseT<D>::InitializeLine(int channel, Settings& settings)
{
    EnsureObject(lines, channel, D());
    int const count = fixedTime ? TimeToSamples(time, settings) : TakeDelay(settings);
    lines[channel].SetCount(count);
}

template <class D>
void DelayBaseT<D>::Initialize(int channel, Settings& settings)
{
    InitializeLine(channel, settings);
}

template <class D>
void DelayBaseT<D>::ProcessChannel(int channel, float* in, float* out, int samples)
{
    lines[channel].ProcessSamples(in, out, samples);
}

template <class D>
void DelayBaseT<D>::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    // Goes through the virtual ProcessChannel, so a derived node's own version handles each
    // channel.
    for (int ch = 0; ch < channels; ++ch)
        this->ProcessChannel(ch, in[ch], out[ch], samples);
}

template class DelayBaseT<MDelay<float>>;
template class DelayBaseT<MDelaySeparateRead<float>>;
} // namespace MRS
