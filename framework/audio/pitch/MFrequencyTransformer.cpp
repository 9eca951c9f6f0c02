/*
 * Rebuilds a spectrum from detected peaks with their frequencies scaled by a ratio.
 * SynthesizePitchShiftT walks the peaks and gives each to ShiftPeak or KeepPeak, or drops it;
 * these collect the loudest contribution per bin, and FinishSynthesis turns magnitudes and phases
 * into complex bins. The base class analysis, the peaks and, for the envelope form, the envelope
 * must be filled for the frame beforehand. Output phases carry over between frames in the Voice,
 * which must have been cleared at the current frame size, or nothing is written.
 */
#include "pitch/MFrequencyTransformer.h"

#include <algorithm>
#include <cmath>

void MFrequencyTransformer::Voice::Clear(int frameSize)
{
    phases.SetCountZeroIfChanged(frameSize / 2);
    std::fill(phases.begin(), phases.end(), 0.0);
    silent = 0;
    shiftingDown = 0;
}

void MFrequencyTransformer::Initialize(double newOverlap, double newRate, int newSize)
{
    InitializePitchDetector(newOverlap, newRate, newSize);
    const int half = newSize / 2;
    envelope.SetCountZeroIfChanged(half);
    outputMagnitudes.SetCountZeroIfChanged(half);
    cosines.SetCountZeroIfChanged(half);
    sines.SetCountZeroIfChanged(half);
    phaseScratch.SetCountZeroIfChanged(half);
    peakBins.SetCountZeroIfChanged(half);
    // One bound more than there can be peaks.
    peakBounds.SetCountZeroIfChanged(half + 1);
    // Peaks of an earlier set-up must not be synthesised, since their bins could lie outside the
    // new arrays.
    peakCount = 0;
}

template <char Envelope>
bool MFrequencyTransformer::ShiftPeak(int peak, double a, double g, double d, double e, double const* previous,
                                      double* outPhases)
{
    const int half = frameSize / 2;
    const int m = peakBins[peak];
    int b0 = peakBounds[peak], b1 = peakBounds[peak + 1];
    if (m * a < 1)
        return false;
    const int k = int(std::lround(m * a));
    const int s = k - m;
    if (b1 + s > half)
        return false;
    if (b1 + s <= 0)
        return true;
    const double f = trueFrequencies[m];
    int targetStart;
    if (f > f * a)
    {
        // Shifting down: the region shrinks around its peak.
        const double w = f * a / std::fmax(f, 1.0);
        // With m 20, bounds 16 and 26 and ratio 0.5, k is 10, the source bins become 18 .. 22 and
        // targetStart is 8, so bin 20 lands on bin 10.
        const int oldB0 = b0;
        b0 = m + int(std::lround((b0 - m) * w));
        b1 = m + int(std::lround((b1 - m) * w));
        targetStart = k + int(std::lround((oldB0 - m) * w));
    }
    else
        targetStart = b0 + s;
    // The phase at the new centre is last frame's output phase there plus one hop at the shifted
    // frequency. Adding the same relation to every bin of the region keeps the phase differences
    // around the peak as analysed.
    const double P = MPitchWrapPhase(((f * a - binWidth * k) * binsPerHz + k) * phaseAdvance + previous[k]);
    const double relation = P - phases[m];
    float const* magnitude = magnitudes.GetData();
    for (int j = b0; j < b1; ++j)
    {
        const int t = j + (targetStart - b0);
        if (t < 1 || t >= half || j < 0 || j >= half)
            continue;
        double c = magnitude[j] * g;
        if constexpr (Envelope)
        {
            // With j 40, t 60 and e 1, d = 1 reads the envelope at 60, so the bin takes the level
            // belonging to its new place; d = 0 reads it at 40 and the gain is 1.
            int q = int(((t - j) * d + j) * e);
            q = std::clamp(q, 0, half - 1);
            c *= std::fmin(double(envelope[q]) / double(envelope[j]), 100.0);
        }
        // Where regions overlap the louder contribution wins, and its phase goes with it;
        // magnitudes are not summed.
        if (c > outputMagnitudes[t])
        {
            outputMagnitudes[t] = c;
            outPhases[t] = phases[j] + relation;
        }
    }
    return true;
}

template <char Envelope>
bool MFrequencyTransformer::KeepPeak(int peak, double g, double e, double const* previous, double* outPhases)
{
    const int half = frameSize / 2;
    const int m = peakBins[peak];
    const int b0 = peakBounds[peak], b1 = peakBounds[peak + 1];
    if (m < 1 || b1 > half)
        return false;
    // Same phase continuation as in ShiftPeak with the frequency unchanged: the true frequency in
    // bins times the advance of one bin per hop.
    const double P = MPitchWrapPhase(previous[m] + phaseAdvance * (trueFrequencies[m] / binWidth));
    const double relation = P - phases[m];
    float const* magnitude = magnitudes.GetData();
    for (int j = b0 < 1 ? 1 : b0; j < b1; ++j)
    {
        double c = magnitude[j] * g;
        if constexpr (Envelope)
        {
            int q = std::clamp(int(j * e), 0, half - 1);
            c *= std::fmin(double(envelope[q]) / double(envelope[j]), 100.0);
        }
        if (c > outputMagnitudes[j])
        {
            outputMagnitudes[j] = c;
            outPhases[j] = phases[j] + relation;
        }
    }
    return true;
}

template <class Form>
void MFrequencyTransformer::SynthesizePitchShiftT(double a, double g, double d, double e, Voice& voice, float* spectrum,
                                                  Form, char add)
{
    const int half = frameSize / 2;
    if (half <= 0 || voice.phases.GetCount() < half)
        return;
    std::fill(outputMagnitudes.begin(), outputMagnitudes.end(), 0.0);
    voice.shiftingDown = a < 1;
    double* outPhases = voice.phases.GetData();
    // A ratio below 1 packs the regions closer together, so new phases go to the scratch array and
    // previous still holds last frame's values where an earlier peak has already written.
    if (voice.shiftingDown)
    {
        std::copy(voice.phases.begin(), voice.phases.begin() + half, phaseScratch.begin());
        outPhases = phaseScratch.GetData();
    }
    // The first frame after silence starts from phase 0 instead of continuing phases from before
    // the gap.
    if (peakMagnitude < SilentLimit)
        voice.silent = 1;
    else if (voice.silent)
    {
        voice.silent = 0;
        std::fill(voice.phases.begin(), voice.phases.end(), 0.0);
    }
    double const* previous = voice.phases.GetData();
    // Once a pitch is known, only peaks from currentBin upwards are shifted. Lower ones are
    // dropped if dropBelowPitch is set, which outranks keepBelowPitch, and otherwise stay in
    // place.
    const bool pitchAware = pitchDetection && (keepBelowPitch || dropBelowPitch) && currentPitch >= 0;
    for (int i = 0; i < peakCount; ++i)
    {
        if (!pitchAware || peakBins[i] >= currentBin)
        {
            if (!ShiftPeak<Form::value>(i, a, g, d, e, previous, outPhases))
                break;
        }
        else if (!dropBelowPitch)
        {
            if (!KeepPeak<Form::value>(i, g, e, previous, outPhases))
                break;
        }
    }
    FinishSynthesis(voice, spectrum, add);
}

void MFrequencyTransformer::FinishSynthesis(Voice& voice, float* spectrum, char add)
{
    const int half = frameSize / 2;
    if (half <= 0 || voice.phases.GetCount() < half)
        return;
    // The scratch phases become the voice's state here; without this copy the next frame would
    // continue from outdated phases.
    if (voice.shiftingDown)
        std::copy(phaseScratch.begin(), phaseScratch.begin() + half, voice.phases.begin());
    for (int k = 0; k < half; ++k)
    {
        cosines[k] = std::cos(voice.phases[k]);
        sines[k] = std::sin(voice.phases[k]);
    }
    // Bin 0 gets no synthesised content: it is cleared when overwriting and left as it is when
    // adding.
    if (!add)
        spectrum[0] = spectrum[1] = 0;
    for (int k = 1; k < half; ++k)
    {
        const float re = float(outputMagnitudes[k] * cosines[k]);
        const float im = float(outputMagnitudes[k] * sines[k]);
        if (add)
        {
            spectrum[2 * k] += re;
            spectrum[2 * k + 1] += im;
        }
        else
        {
            spectrum[2 * k] = re;
            spectrum[2 * k + 1] = im;
        }
    }
}

// The template bodies exist only in this source file, so each Form used elsewhere needs an
// instantiation here and its extern declaration in the header.
template void MFrequencyTransformer::SynthesizePitchShiftT<MBoolValue<0>>(double, double, double, double, Voice&,
                                                                          float*, MBoolValue<0>, char);
template void MFrequencyTransformer::SynthesizePitchShiftT<MBoolValue<1>>(double, double, double, double, Voice&,
                                                                          float*, MBoolValue<1>, char);
