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
    while (list.GetCount() < n)
        list.Add(T());
}

} // namespace

MVastcaveGeneratorBase::~MVastcaveGeneratorBase() = default;

int MVastcaveGeneratorBase::VibratoLineSize(int depth)
{
    unsigned const least = static_cast<unsigned>(std::max(2 * depth, 1) + 4);
    // The smallest power of two greater than least.
    return static_cast<int>(std::bit_ceil(least + 1u));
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
    // Setting a length sizes the ring; setting 0 then turns the line off and
    // keeps the ring. Twice the longest length: a line that grows while it
    // glides first rotates its history within up to twice its ring, so
    // later lengths up to the longest never allocate.
    line.SetCount(2 * std::max(length, 1) + 1);
    line.SetCount(0);
}

void MVastcaveGeneratorBase::Setup(MVastcavePlugin& module, MRandT<MRandBase, unsigned int>& random)
{
    int const channels = std::max(module.dspChannels, 0);
    Resize<decltype(vibratoLines), MDelayInterpolated<float>>(vibratoLines, channels);
    highPassStates.SetCountZeroIfChanged(channels);
    lowPassStates.SetCountZeroIfChanged(channels);
    Resize<decltype(predelayLines), MDelayMod<float>>(predelayLines, channels);

    lfoPhase = Uniform(random);

    int const size = VibratoLineSize(module.maximumModulationDepth);
    int const predelay = static_cast<int>(std::lround(MaximumPredelay * std::max(module.sampleRate, 0.0)));
    for (int i = 0; i < channels; ++i)
    {
        EmptyPredelayLine(predelayLines[i], predelay);
        MDelayInterpolated<float>& line = vibratoLines[i];
        line.SetCountNoInterpolation(size);
        std::fill_n(line.GetSamples().GetData(), line.GetSamples().GetCount(), 0.0f);
        line.readOffset = size - 3;
        highPassStates[i] = MFilterState();
        lowPassStates[i] = MFilterState();
    }
}
