/*
 * Looks up the frequency and Q pairs of eight all-pass sections and runs blocks through them as
 * two interleaved chains. Initialize has to run before Process, which filters each chain in place
 * in its own output buffer, one whole section after another. The caller's state holds the filter
 * memories between blocks, so consecutive blocks of a channel need the same state object.
 */
#include "filters/MPhaseShifter.h"

#include <algorithm>

#include "kernels/MFilterRunners.h"

void MPhaseShifter::Initialize(MPhaseShifterCharacter::Enum character)
{
    // Per character: (frequency in Hz, Q) of sections 0, 2, 4, 6 (chain A),
    // then of sections 1, 3, 5, 7 (chain B), at 44100 Hz.
    static constexpr double coefs[MPhaseShifterCharacter::Count][16] = {
        {11629.519168, 0.089854, 13678.52373, 0.282245, 10391.091572, 0.365443, 72.411621, 0.289566, 14284.124297,
         0.186869, 16529.744963, 0.106929, 15265.468762, 0.432385, 222.787805, 0.342432},
        {3653.41648, 0.581283, 14245.116716, 0.410442, 90.659485, 0.26767, 3269.131597, 0.781633, 5442.672761, 0.558864,
         18588.652068, 0.356319, 313.151032, 0.308785, 3217.662235, 0.936966},
        {3586.494248, 0.576997, 13956.144219, 0.407778, 88.003961, 0.278659, 3450.337761, 0.764502, 5114.922844,
         0.549216, 18717.670741, 0.344937, 296.397423, 0.332946, 3492.548474, 0.966604},
        {3841.563842, 0.573919, 13864.172427, 0.427956, 202.512405, 0.237361, 3045.122682, 0.791918, 4423.872157,
         0.555974, 18558.467804, 0.348683, 592.129864, 0.440726, 3797.800371, 0.986079},
    };
    const int row = character >= 0 && character < MPhaseShifterCharacter::Count ? character : 0;
    for (int section = 0; section < SectionCount; ++section)
    {
        // Even sections take pairs 0..3, odd sections pairs 4..7.
        const int pair = section % 2 == 0 ? section / 2 : 4 + section / 2;
        // Section 3 takes pair 4 + 1 = 5, so with row 0 it reads columns 10 and 11: 16529.744963
        // Hz with Q 0.106929.
        sections[section].Initialize(MFilterType::AllPass, 0.0, coefs[row][2 * pair], DesignRate,
                                     coefs[row][2 * pair + 1]);
    }
}

void MPhaseShifter::Process(State& state, const float* in, float* a, float* b, int n)
{
    if (n <= 0)
        return;
    // b is filled before anything is written to a: when a is in, chain A overwrites the input, and
    // chain B would then start from filtered samples.
    std::copy(in, in + n, b);
    for (int k = 1; k < SectionCount; k += 2)
        MFilterProcessSamplesFloatPtr(sections[k], state.sections[k], b, b, n);
    if (a != in)
        std::copy(in, in + n, a);
    for (int k = 0; k < SectionCount; k += 2)
        MFilterProcessSamplesFloatPtr(sections[k], state.sections[k], a, a, n);
}
