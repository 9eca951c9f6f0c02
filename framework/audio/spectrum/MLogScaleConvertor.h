#pragma once

#include "containers/MList.h"

template <class T>
class MLogScaleFrequencyConvertor;
template <class T>
class MLogScaleConvertor;

// The frequencies of count points spaced logarithmically from lowest to
// highest (both included). Initialising with unchanged arguments does
// nothing. Set-up only (it allocates); one thread at a time.
template <>
class MLogScaleFrequencyConvertor<float>
{
public:
    // True when the points were recomputed.
    bool Initialize(int count, double lowest, double highest);

    float const* GetFrequencies() const { return frequencies.GetData(); }
    int GetCount() const { return count; }

private:
    MStaticList<float, 0> frequencies;
    int count = 0;
    double lowest = 0;
    double highest = 0;
    double logLowest = 0;
    double logHighest = 0;
    double pointsPerDecade = 0;
};

// Carries the N/2 linear bins of an FFT onto count logarithmically spaced
// points: points closer than a bin apart are interpolated (on logarithms,
// Catmull-Rom next to a local maximum), wider ones take the mean or maximum
// of the bins between them. Initialize is set-up (it allocates);
// ConvertMagnitudes allocates nothing and may run on any one thread at a
// time.
template <>
class MLogScaleConvertor<float>
{
public:
    void Initialize(int fftSize, int count, double sampleRate, double lowest, double highest);
    // bins holds fftSize / 2 values, points receives count values. maximum:
    // aggregated points take the maximum instead of the mean; logarithmic:
    // the bins are already logarithms.
    template <class In, class Out>
    void ConvertMagnitudes(In* bins, Out* points, char maximum, char logarithmic);

    float const* GetPositions() const { return positions.GetData(); }
    MLogScaleFrequencyConvertor<float> const& GetFrequencyList() const { return frequencies; }
    int GetInterpolatedCount() const { return interpolatedCount; }
    int GetSourceBinCount() const { return sourceBinCount; }

private:
    MLogScaleFrequencyConvertor<float> frequencies;
    int fftSize = 0;
    double sampleRate = 0;
    MStaticList<float, 0> positions;
    int interpolatedCount = 0;
    int sourceBinCount = 0;
    MStaticList<float, 0> scratch;
};

extern template void MLogScaleConvertor<float>::ConvertMagnitudes<float, float>(float*, float*, char, char);
