/*
 * Estimates the fundamental frequency of successive FFT frames. ProcessFFTBinAnalysis must run
 * first in a frame: it derives true frequencies from the phase change since the last frame and
 * leaves the magnitudes that ProcessPitchDetector searches. An autocorrelation run before that may
 * supply fundamentalBin and sets autoCorrelationValid, which selects between refining that bin and
 * searching the magnitudes. An accepted bin goes to UpdatePitch, directly or after enough agreeing
 * frames; a rejected frame leaves currentPitch at its last value.
 */
#include "pitch/MPitchFFTBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "spectrum/MSpectralUtils.h"

namespace
{
}

// Removes whole turns by counting half turns: for d = 7, m is 2 and turns is 1, giving about 0.72;
// for d = 4, m is 1 and turns is 1, giving about -2.28.
double MPitchWrapPhase(double d)
{
    const double m = std::trunc(std::fabs(d) / std::numbers::pi);
    const double turns = std::floor((m + 1) / 2);
    return d > 0 ? d - 2 * std::numbers::pi * turns : d + 2 * std::numbers::pi * turns;
}

// The first of equal maxima wins. An empty range gives from - 1, which callers detect as a bin
// below their range.
int MPitchFFTBase::ArgMax(float const* values, int from, int to)
{
    if (to <= from)
        return from - 1;
    int best = from;
    for (int i = from + 1; i < to; ++i)
        if (values[i] > values[best])
            best = i;
    return best;
}

void MPitchFFTBase::InitializePitchDetector(double newOverlap, double newRate, int newSize)
{
    overlap = newOverlap;
    sampleRate = newRate;
    frameSize = newSize;
    fundamentalBin = -1;
    const double k = overlap * frameSize;
    // The overlap is held within 0 .. frameSize - 1, so hop is at least 1 for a non-empty frame.
    // With 2048 samples and overlap 0.875 it is 1792, hop is 256 and phaseAdvance is pi / 4.
    overlapSamples = k >= frameSize - 1 ? (frameSize > 0 ? frameSize - 1 : 0) : k > 0 ? int(k) : 0;
    overlapRatio = frameSize > 0 ? double(overlapSamples) / frameSize : 0;
    hopRatio = 1 - overlap;
    hop = frameSize - overlapSamples;
    phaseAdvance = frameSize > 0 ? 2 * std::numbers::pi - 2 * std::numbers::pi * overlapSamples / frameSize : 0;
    binWidth = frameSize > 0 ? sampleRate / frameSize : 0;
    binsPerHz = sampleRate > 0 ? frameSize / sampleRate : 0;
    const int half = frameSize / 2;
    magnitudes.SetCountZeroIfChanged(half);
    phases.SetCountZeroIfChanged(half);
    work.SetCountZeroIfChanged(half);
    trueFrequencies.SetCountZeroIfChanged(half);
    previousPhases.SetCountZeroIfChanged(half);
    harmonics.SetCountZeroIfChanged(half + 1);
    std::fill(previousPhases.begin(), previousPhases.end(), 0.0);
    std::fill(trueFrequencies.begin(), trueFrequencies.end(), 0.0);
    std::fill(magnitudes.begin(), magnitudes.end(), 0.0f);
    // The autocorrelation works on twice the frame: planned here, not on
    // the audio thread.
    if (frameSize >= 2)
    {
        int m = 1;
        while (m < 2 * frameSize)
            m <<= 1;
        fft.SetSize(m);
    }
    currentBin = -1;
    currentPitch = -1;
    candidatePitch = 0;
    countdown = 0;
    // These need the hop and rate set above, and UpdateSpeed must follow UpdateStabilization
    // because it multiplies by stabilizationHops.
    UpdateStabilization();
    UpdateSpeed();
    UpdateFrequencyRange();
}

void MPitchFFTBase::UpdateStabilization()
{
    if (sampleRate < 1 || frameSize == 0 || hop <= 0)
        return;
    // A time shorter than half a hop rounds to 0, which makes ProcessPitchDetector accept each
    // valid estimate at once.
    stabilizationHops = int(std::lround(sampleRate * stabilizationTime / hop));
}

void MPitchFFTBase::UpdateSpeed()
{
    if (sampleRate < 1)
        return;
    if (speed + 1e-10 < 1)
    {
        // The limit is in decades (log10 of frequency) per update: speed 0.5 allows 1.26 decades
        // per second. With stabilisation on, a steady pitch is updated once per stabilizationHops
        // frames, so the step is enlarged to match.
        slewLimit = hop * (20 * std::pow(speed, 4) + 0.01) / sampleRate;
        if (stabilizationHops > 0)
            slewLimit *= stabilizationHops;
        slewLimitOn = 1;
    }
    else
        slewLimitOn = 0;
}

void MPitchFFTBase::UpdateFrequencyRange()
{
    if (sampleRate < 1)
        return;
    const int top = frameSize / 2 - 1;
    // Rounded outwards so the limits themselves stay covered: with 2048 samples at 44100 Hz, 20 Hz
    // gives bin 0 and 1000 Hz gives bin 47.
    lowestBin = int(std::floor(lowestFrequency * frameSize / sampleRate));
    lowestBin = std::clamp(lowestBin, 0, top > 0 ? top : 0);
    highestBin = int(std::ceil(frameSize * highestFrequency / sampleRate));
    if (highestBin > top)
        highestBin = top;
    if (highestBin < lowestBin)
        highestBin = lowestBin;
}

void MPitchFFTBase::ProcessFFTBinAnalysis(float* spectrum, int firstBin, int endBin)
{
    const int half = frameSize / 2;
    if (half <= 0 || magnitudes.GetCount() < half)
        return;
    float* phase = phases.GetData();
    float* magnitude = magnitudes.GetData();
    phase[0] = std::atan2(spectrum[1], spectrum[0]);
    for (int k = 1; k < half; ++k)
        phase[k] = std::atan2(spectrum[2 * k + 1], spectrum[2 * k]);
    const int end = endBin < half ? endBin : half;
    for (int k = firstBin < 0 ? 0 : firstBin; k < end; ++k)
    {
        // The expected advance of bin k is subtracted, and the wrapped rest is the offset from the
        // bin centre: with phaseAdvance pi / 4, a rest of pi / 8 in bin 10 means 10.5 bins. Only
        // analysed bins store their phase, so a bin newly added to the range compares with an old
        // one.
        double d = phase[k] - (phaseAdvance * k + previousPhases[k]);
        previousPhases[k] = phase[k];
        d = MPitchWrapPhase(d);
        trueFrequencies[k] = (k + d / phaseAdvance) * binWidth;
    }
    float peak = 0;
    for (int k = 0; k < half; ++k)
    {
        magnitude[k] = std::hypot(spectrum[2 * k], spectrum[2 * k + 1]);
        peak = std::fmax(peak, magnitude[k]);
    }
    // Taken before the product passes, so the gate and silence tests see the level of the real
    // spectrum.
    peakMagnitude = peak;
    float* w = work.GetData();
    int passes = 0;
    for (int p = 1; p <= productPasses; ++p)
    {
        const int L = half >> p;
        if (L <= 0)
            break;
        float largest = 0;
        for (int i = 0; i < L; ++i)
        {
            // Each pass multiplies a bin by the pair an octave above, so bin 50 gains from 100 and
            // 101, and halves the usable length. Rescaling to the old peak keeps repeated products
            // in range.
            w[i] = (magnitude[2 * i] + magnitude[2 * i + 1]) * magnitude[i];
            largest = std::fmax(largest, w[i]);
        }
        const float scale = peak / std::fmax(largest, 1e-10f);
        for (int i = 0; i < L; ++i)
            magnitude[i] = w[i] * scale;
        passes = p;
    }
    // Bins past the last pass's length hold no finished product and would mislead the peak search:
    // with half 1024 and two passes, 256 and up are cleared.
    if (passes > 0)
        for (int k = half >> passes; k < half; ++k)
            magnitude[k] = 0;
}

int MPitchFFTBase::GetFundamentalFromMagnitudes()
{
    const int half = frameSize / 2;
    float* w = work.GetData();
    float const* magnitude = magnitudes.GetData();
    if (frameSize < 2 || half <= 0)
        return -1;
    std::memcpy(w, magnitude, sizeof(float) * size_t(half));
    if (*std::max_element(magnitude, magnitude + half) < 1)
        return -1;
    // A second candidate at least two bins below the strongest, with 1% of its magnitude or more,
    // suggests that the strongest bin is a harmonic. Only then are the bins weighted by their
    // second and third harmonics.
    const int p = ArgMax(w, lowestBin, highestBin);
    if (p > lowestBin && p - 1 > lowestBin && p >= 0)
    {
        const int below = ArgMax(w, lowestBin, p - 1);
        if (below >= lowestBin && w[below] >= 0.01f * w[p])
        {
            const float t = 0.01f * w[p];
            int q = p;
            for (int j = p - 1; j >= lowestBin; --j)
            {
                if (w[j] < t)
                    w[j] = 0;
                else
                    q = j;
            }
            for (int j = q; 2 * j < half - 2; ++j)
                w[j] *= magnitude[2 * j] + magnitude[2 * j + 1];
            int j = q;
            for (; 3 * j < half - 3; ++j)
                w[j] *= magnitude[3 * j] + magnitude[3 * j + 1] + magnitude[3 * j + 2];
            // Bins whose third harmonic lies beyond the spectrum have no full product and are
            // dropped: with half 1024, from bin 341 up unless q is higher.
            for (int e = j; e < half; ++e)
                w[e] = 0;
        }
    }
    const int p2 = ArgMax(w, lowestBin, highestBin);
    if (p2 <= lowestBin)
    {
        fundamentalBin = -1;
        return -1;
    }
    if (p2 < 4)
    {
        fundamentalBin = p2;
        return p2;
    }
    const float v = 0.1f * w[p2];
    int r = p2;
    // Looks for a subharmonic with at least 10% of the winner's value. For p2 = 41 it tries 20,
    // 21, 19, then 13, 14, 12, then 10, 11, 9; a later divisor replaces an earlier hit, so the
    // lowest match wins.
    for (int divisor : {2, 3, 4})
    {
        if ((divisor == 3 && p2 < 6) || (divisor == 4 && p2 < 8))
            continue;
        const int c = p2 / divisor;
        for (int candidate : {c, c + 1, c - 1})
            if (w[candidate] >= v)
            {
                r = candidate;
                break;
            }
    }
    fundamentalBin = r;
    return r;
}

int MPitchFFTBase::GetFundamentalUsingAutoCorrelation(int size, float* frame)
{
    const int lag = MSpectralUtils::GetFundamentalUsingAutoCorrelation(size, frame, fundamentalBin, fft);
    // From 500 Hz up the autocorrelation result is discarded, and clearing autoCorrelationValid
    // sends ProcessPitchDetector to the magnitude search instead.
    if (fundamentalBin >= 1 && fundamentalBin < trueFrequencies.GetCount() && trueFrequencies[fundamentalBin] >= 500)
    {
        autoCorrelationValid = 0;
        fundamentalBin = -1;
        return -1;
    }
    autoCorrelationValid = lag > 0;
    return lag;
}

// Walks uphill to a local maximum and stops on ties or at the range ends. Both neighbours are
// read, so endBin must be a valid index; a start outside the range is only clamped.
int MPitchFFTBase::Climb(int i, int lowBin, int endBin) const
{
    float const* magnitude = magnitudes.GetData();
    while (lowBin < i && i < endBin)
    {
        const int toward = magnitude[i - 1] >= magnitude[i + 1] ? i - 1 : i + 1;
        if (magnitude[i] >= magnitude[toward])
            break;
        i = toward;
    }
    return std::clamp(i, lowBin, endBin);
}

int MPitchFFTBase::PostProcessFundamentalUsingAutoCorrelation(int lowBin, int highBin)
{
    const int half = frameSize / 2;
    const int e = highBin < half - 1 ? highBin : half - 1;
    if (e < lowBin)
        return lowBin;
    int f = Climb(fundamentalBin, lowBin, e);
    // The octave above must lie in the spectrum to be looked at.
    if (2 * f < half && trueFrequencies[f] >= 500 && magnitudes[f] < 0.0316f * magnitudes[2 * f])
        f = Climb(2 * f, lowBin, e);
    fundamentalBin = f;
    return std::clamp(f, lowBin, e);
}

void MPitchFFTBase::UpdatePitch(int bin)
{
    const int half = frameSize / 2;
    double f0 = trueFrequencies[bin];
    if (f0 >= 1 && harmonicCount > 0)
    {
        int count = 0;
        harmonics[count++] = f0;
        for (int n = 2; n <= harmonicCount + 1; ++n)
        {
            const int h = n * bin;
            if (h + 4 >= half)
                break;
            if (magnitudes[h] >= 0.1f * magnitudes[bin])
            {
                // Each harmonic gives its own estimate of the fundamental: 303 Hz at n = 3 gives
                // 101 Hz. Weak harmonics and estimates 10% or more away from f0 are left out, and
                // fewer than three values leave f0 as it was.
                const double e = trueFrequencies[h] / n;
                if (std::fabs(e / f0 - 1) < 0.1 && count < harmonics.GetCount())
                    harmonics[count++] = e;
            }
        }
        if (count > 2)
        {
            std::sort(harmonics.begin(), harmonics.begin() + count);
            f0 = harmonics[count / 2];
        }
    }
    currentBin = bin;
    // The first detection is taken unlimited because currentPitch is still -1. Later, a limit of
    // 0.01 lets 200 Hz rise to at most about 204.7 Hz in one update.
    if (slewLimitOn && currentPitch >= 1)
    {
        if (f0 >= 1)
        {
            const double now = std::log10(currentPitch);
            currentPitch = std::pow(10.0, std::clamp(std::log10(f0), now - slewLimit, now + slewLimit));
        }
    }
    else
        currentPitch = f0;
}

void MPitchFFTBase::ProcessPitchDetector(float*)
{
    if (frameSize / 2 <= 0)
        return;
    // A gate of 0 or less is off; otherwise it scales with half the frame size, as it is compared
    // with an unnormalised FFT magnitude.
    if (gate > 1e-20 && gate * (frameSize / 2) > peakMagnitude)
        return;
    int k;
    if (strongestBinMode)
        k = ArgMax(magnitudes.GetData(), lowestBin, highestBin);
    else if (autoCorrelationValid)
        k = PostProcessFundamentalUsingAutoCorrelation(lowestBin, highestBin);
    else
        k = GetFundamentalFromMagnitudes();
    // k < 1 must be tested first, since -1 stands for no result and would index outside the array.
    if (k < 1 || trueFrequencies[k] < lowestFrequency || trueFrequencies[k] > highestFrequency)
        return;
    if (stabilizationHops < 1)
    {
        UpdatePitch(k);
        return;
    }
    const double f = trueFrequencies[k];
    // Agreement is measured against the previous accepted frame, so a slow glide still counts as
    // stable. With stabilizationHops 3, a new candidate is confirmed on the fourth agreeing frame
    // and then updated on every third.
    if (f < 0.8 * candidatePitch || f > 1.25 * candidatePitch)
    {
        candidatePitch = f;
        countdown = stabilizationHops;
    }
    else if (countdown-- > 1)
        candidatePitch = f;
    else
    {
        UpdatePitch(k);
        candidatePitch = f;
        countdown = stabilizationHops;
    }
}
