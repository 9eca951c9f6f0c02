/*
 * Builds a logarithmic frequency axis and resamples the linear bins of an FFT onto it. Set-up
 * computes the axis first, then the fractional bin position of each point, and from these where
 * interpolation ends and how many bins it reads. The conversion relies on those tables and on the
 * scratch buffer, so set-up must come first and must match the FFT size of the input.
 */
#include "spectrum/MLogScaleConvertor.h"

#include <cmath>

bool MLogScaleFrequencyConvertor<float>::Initialize(int newCount, double newLowest, double newHighest)
{
    if (newCount == count && std::fabs(newLowest - lowest) < 1e-10 && std::fabs(newHighest - highest) < 1e-10)
        return false;
    count = newCount < 0 ? 0 : newCount;
    lowest = newLowest;
    highest = newHighest;
    logLowest = std::log10(lowest);
    logHighest = std::log10(highest);
    pointsPerDecade = count / (logHighest - logLowest);
    frequencies.SetCountZeroIfChanged(count);
    // There are count - 1 steps between count points, so both ends are hit: 3 points from 20 to
    // 2000 give 20, 200 and 2000. A single point sits at lowest.
    const double span = count > 1 ? (logHighest - logLowest) / (count - 1) : 0.0;
    for (int i = 0; i < count; ++i)
        frequencies[i] = float(std::pow(10.0, logLowest + i * span));
    return true;
}

void MLogScaleConvertor<float>::Initialize(int newSize, int count, double newRate, double lowest, double highest)
{
    // Positions follow the points too: a new count or range recomputes them.
    const bool pointsChanged = frequencies.Initialize(count, lowest, highest);
    if (!pointsChanged && newSize == fftSize && std::fabs(newRate - sampleRate) < 1e-10)
        return;
    fftSize = newSize;
    sampleRate = newRate;
    const int n = frequencies.GetCount();
    positions.SetCountZeroIfChanged(n);
    // Points are held 1 Hz below the Nyquist frequency, which keeps positions under fftSize / 2.
    // At 48000 Hz and size 4096 a bin is 11.72 Hz wide, so 1000 Hz lies at 85.33 and the top at
    // 2047.91.
    const double top = 0.5 * sampleRate - 1;
    const double binsPerHz = 2.0 * (fftSize / 2) / sampleRate;
    float const* f = frequencies.GetFrequencies();
    for (int i = 0; i < n; ++i)
        positions[i] = float((f[i] < top ? double(f[i]) : top) * binsPerHz);
    interpolatedCount = n;
    for (int i = 1; i < n; ++i)
        if (positions[i] > positions[i - 1] + 1.0f)
        {
            interpolatedCount = i;
            break;
        }
    const int at = interpolatedCount < n ? interpolatedCount : n - 1;
    sourceBinCount = n > 0 ? int(positions[at]) + 2 : 0;
    if (scratch.GetCount() < sourceBinCount)
        scratch.SetCountZeroIfChanged(sourceBinCount);
}

template <class In, class Out>
void MLogScaleConvertor<float>::ConvertMagnitudes(In* bins, Out* points, char maximum, char logarithmic)
{
    const int n = frequencies.GetCount();
    const int available = fftSize / 2;
    float* v = scratch.GetData();
    // Bins past the input (the two reads beyond the last position near the
    // Nyquist frequency) count as silent.
    for (int i = 0; i < sourceBinCount; ++i)
        v[i] = i < available ? float(bins[i]) : 0.0f;
    if (!logarithmic)
        for (int i = 0; i < sourceBinCount; ++i)
            v[i] = std::log(v[i] + 1e-15f);
    int i = 0;
    for (; i < interpolatedCount; ++i)
    {
        const float p = positions[i];
        const int j = int(p);
        const float t = p - float(j);
        const float fv = v[j];
        const float g = j + 1 < sourceBinCount ? v[j + 1] : fv;
        float result = fv + t * (g - fv);
        if (j > 0 && j < sourceBinCount - 2)
        {
            const float l = v[j - 1], m = v[j + 2];
            // Bin j or bin j + 1 is a local maximum: a straight line would cut the peak's top off,
            // the cubic rounds it.
            if ((fv > g && fv > l) || (fv < g && g > m))
                result = fv + t * ((g - l) / 2 +
                                   t * (l - 2.5f * fv + 2 * g - 0.5f * m + t * (1.5f * (fv - g) + 0.5f * (m - l))));
        }
        points[i] = Out(logarithmic ? result : std::exp(result));
    }
    for (; i < n; ++i)
    {
        // The half-open range gives each bin to one point: positions 10.4 and 13.2 take bins 10,
        // 11 and 12.
        const int a = int(positions[i - 1]), b = int(positions[i]);
        // Neighbours share a bin once they are held at the top, so this point and the rest read 0.
        if (a == b)
            break;
        float value = maximum ? float(bins[a]) : 0.0f;
        for (int k = a; k < b && k < available; ++k)
            value = maximum ? (float(bins[k]) > value ? float(bins[k]) : value) : value + float(bins[k]);
        points[i] = Out(maximum ? value : value / float(b - a));
    }
    for (; i < n; ++i)
        points[i] = Out(0);
}

template void MLogScaleConvertor<float>::ConvertMagnitudes<float, float>(float*, float*, char, char);
