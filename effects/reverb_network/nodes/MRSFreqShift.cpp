/*
 * Each block is turned into a quadrature pair by the phase shifter and mixed with the sine and
 * cosine of a running angle. Initialize settles the shift, the angle step and the band-limiting
 * filter for one channel; ProcessChannel then advances that channel's phase and filter memories.
 * Initialize has to come first, since a channel without entries is passed through unchanged.
 */
#include "reverb_network/nodes/MRSFreqShift.h"

#include <algorithm>
#include <cmath>

#include "MAccelerate.h"
#include "kernels/MArrayKernels.h"
#include "kernels/MFilterRunners.h"
#include "reverb_network/MRSParameterReader.h"
#include "reverb_network/MRSScratch.h"
#include "reverb_network/nodes/MRSNodeSupport.h"

namespace MRS
{
using namespace NodeSupport;

namespace
{

template <class List>
void ZeroAll(List& list)
{
    for (int i = 0; i < list.GetCount(); ++i)
        list[i] = typename List::Slot();
}
} // namespace

void FreqShift::LoadParameters(MStringT<60> parameters)
{
    ParameterReader reader(parameters);
    MStringT<60> piece;
    if (reader.NextPiece(piece))
        shiftRange = std::clamp(piece.GetDouble(), -10000.0, 10000.0);
    if (reader.NextPiece(piece))
    {
        shift = std::clamp(piece.GetDouble(), -10000.0, 10000.0);
        fixedShift = true;
    }
    if (reader.NextPiece(piece))
    {
        shiftRatio = piece.GetDouble();
        fixedRatio = true;
    }
}

// Zeroes the steps as well as the phases, so the oscillator stands still until Initialize sets a
// step again.
void FreqShift::Reset()
{
    ZeroAll(phaseShifterStates);
    for (auto& states : antiAliasStates)
        ZeroAll(states);
    ZeroAll(phases);
    ZeroAll(phaseSteps);
}

void FreqShift::Initialize(int channel, Settings& settings)
{
    if (channel < 0)
        return;
    // The phase-shift design is shared by the channels and made with channel 0; only the states
    // are per channel.
    if (channel == 0)
        phaseShifter.Initialize(MPhaseShifterCharacter::Wide);
    EnsureEntry(phaseShifterStates, channel);
    // Clears the states of all channels, not just this one.
    ZeroAll(phaseShifterStates);
    EnsureEntry(phases, channel);
    EnsureEntry(phaseSteps, channel);
    EnsureObject(antiAliasFilters, channel, MFilter());
    for (auto& states : antiAliasStates)
    {
        EnsureEntry(states, channel);
        ZeroAll(states);
    }
    EnsureEntry(antiAliasActive, channel);

    // A ratio wins over a shift, and a shift over the draw: range 1000 with ratio 0.25 gives 250
    // Hz whatever the shift says.
    double m = 0.0;
    if (fixedRatio)
        m = shiftRange * shiftRatio;
    else if (fixedShift)
        m = shift;
    else
    {
        double const r = settings.RandomSigned();
        // The fourth power crowds the draws towards zero and the sign is put back: r = -0.5 with
        // range 1000 gives -62.5 Hz.
        double const r4 = r * r * r * r;
        m = (r < 0 ? -r4 : r4) * shiftRange;
    }
    double const fs = settings.sampleRate;
    double step = TwoPi * m / fs;
    if (!std::isfinite(step))
        step = 0.0;
    // A downward shift becomes the same step below 2 pi (one addition for
    // any shift within the sample rate, a remainder beyond it).
    if (step < 0)
        step = std::fmod(step, TwoPi) + TwoPi;
    phaseSteps[channel] = step;
    bool const active = std::fabs(m) > 20;
    antiAliasActive[channel] = active;
    if (active)
    {
        // Going up, content above half the rate minus the shift would fold back: 1000 Hz at 48000
        // puts the low-pass at 23000 Hz. Going down, the high-pass sits at the size of the shift,
        // 100 Hz for -100.
        if (m >= 0)
            antiAliasFilters[channel].Initialize(MFilterType::LowPass, 0.0, std::min(0.499 * fs, 0.5 * fs - m), fs,
                                                 0.7);
        else
            antiAliasFilters[channel].Initialize(MFilterType::HighPass, 0.0, std::min(0.499 * fs, -m), fs, 0.7);
    }
}

void FreqShift::ProcessChannel(int channel, float* in, float* out, int samples)
{
    if (samples <= 0)
        return;
    if (channel < 0 || channel >= phaseShifterStates.GetCount() || channel >= phases.GetCount() ||
        channel >= antiAliasActive.GetCount())
    {
        PassThrough(in, out, samples);
        return;
    }
    double const phase = phases[channel];
    double const step = phaseSteps[channel];
    MPhaseShifter::State& state = phaseShifterStates[channel];
    bool const active = antiAliasActive[channel] != 0;
    int const chunk = std::min(samples, ChunkLimit);
    Scratch scratch(5 * chunk);
    float* const a = scratch.Get();
    float* const sn = a + chunk;
    float* const cs = sn + chunk;
    float* const x = cs + chunk;
    float* const y = x + chunk;
    for (int done = 0; done < samples; done += chunk)
    {
        int size = std::min(chunk, samples - done);
        // Angles are computed in double from the block's starting phase, so rounding does not pile
        // up from piece to piece.
        for (int i = 0; i < size; ++i)
            a[i] = static_cast<float>(phase + static_cast<double>(done + i) * step);
        vvsincosf(sn, cs, a, &size);
        // Filtering a copy leaves the input intact and lets in and out be the same buffer.
        CopyFloats(in + done, x, size);
        if (active)
            for (auto& states : antiAliasStates)
                MFilterProcessSamplesFloatPtr(antiAliasFilters[channel], states[channel], x, x, size);
        phaseShifter.Process(state, x, x, y, size);
        MArray_CombineByArrays_FloatPtr(out + done, y, x, size, sn, cs);
    }
    phases[channel] = std::fmod(phase + samples * step, TwoPi);
}

void FreqShift::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        ProcessChannel(ch, in[ch], out[ch], samples);
}
} // namespace MRS
