/*
 * Prepares the per-channel state that a generator carries between blocks. Setup sizes the lists to
 * the module's channel count, draws the LFO phase, then resets each channel's predelay line,
 * vibrato line and filter states. The static helpers do the size arithmetic and the random draw.
 */
#include "reverb/MVastcaveGeneratorBase.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "reverb/MVastcavePlugin.h"

namespace
{

// Grows (with default lines) or shrinks an object list to n elements.
template <class L, class T>
void Resize(L& list, int n)
{
    if (list.GetCount() > n)
        list.DeleteAllFrom(n);
    // Elements that survive a resize keep their old contents, which is why Setup resets each
    // channel afterwards.
    while (list.GetCount() < n)
        list.Add(T());
}

} // namespace

MVastcaveGeneratorBase::~MVastcaveGeneratorBase() = default;

int MVastcaveGeneratorBase::VibratoLineSize(int depth)
{
    // Depth 0 gives 5 and a line of 8; depth 6 gives 16 and, through the 1 added below, a line of
    // 32 instead of 16.
    unsigned const least = static_cast<unsigned>(std::max(2 * depth, 1) + 4);
    // The smallest power of two greater than least.
    return static_cast<int>(std::bit_ceil(least + 1u));
}

int MVastcaveGeneratorBase::PredelaySamples(double seconds, double rate)
{
    // The negated tests also turn NaN into 0. Longer times are capped before scaling: 3 s at 48000
    // Hz gives 48000 samples.
    if (!(seconds > 0.0) || !(rate > 0.0))
        return 0;
    return static_cast<int>(std::lround(std::min(seconds, MaximumPredelay) * rate));
}

double MVastcaveGeneratorBase::Uniform(MRandT<MRandBase, unsigned int>& random)
{
    unsigned int r = random.Get();
    if (r == 4294967295u)
        r = 0;
    return r * (1.0 / 4294967295.0);
}

void MVastcaveGeneratorBase::EmptyPredelayLine(MDelayMod<float>& line, int length)
{
    // Setting 0 turns the line off and keeps its storage; the reservation
    // leaves the storage untouched until a block writes it.
    line.SetCount(0);
    line.Reserve(length);
}

void MVastcaveGeneratorBase::Setup(MVastcavePlugin& module, MRandT<MRandBase, unsigned int>& random, int predelayReach)
{
    int const channels = std::max(module.dspChannels, 0);
    Resize<decltype(vibratoLines), MDelayInterpolated<float>>(vibratoLines, channels);
    highPassStates.SetCountZeroIfChanged(channels);
    lowPassStates.SetCountZeroIfChanged(channels);
    Resize<decltype(predelayLines), MDelayMod<float>>(predelayLines, channels);

    lfoPhase = Uniform(random);

    int const size = VibratoLineSize(module.maximumModulationDepth);
    for (int i = 0; i < channels; ++i)
    {
        EmptyPredelayLine(predelayLines[i], predelayReach);
        MDelayInterpolated<float>& line = vibratoLines[i];
        line.SetCountNoInterpolation(size);
        std::fill_n(line.GetSamples().GetData(), line.GetSamples().GetCount(), 0.0f);
        // Derived from the line size, so both must change together: size 8 gives 5.
        line.readOffset = size - 3;
        highPassStates[i] = MFilterState();
        lowPassStates[i] = MFilterState();
    }
}
