/*
 * Gives each band of a split by level its gain, a sum in dB of straight slopes capped at 0.
 * Initialize turns each threshold into two edges, which GetGainDb, GetGain and Process then only
 * read.
 */
#include "crossovers/MCrossoverLevel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void MCrossoverLevel::Initialize(int bands, const double* thresholds, double steep)
{
    bandCount = bands;
    steepness = std::fabs(steep);
    upperEdges.Clear();
    lowerEdges.Clear();
    upperEdges.SetCountZeroIfChanged(bands);
    lowerEdges.SetCountZeroIfChanged(bands);
    for (int l = 0; l + 1 < bands; ++l)
    {
        // A threshold of -20 dB with steepness 2 gives edges -17 and -23. At -20 the band above
        // gets (-20 + 17) * 2 = -6 dB and the band below (-23 + 20) * 2 = -6 dB.
        upperEdges[l] = thresholds[l] + 6 / steepness;
        lowerEdges[l] = thresholds[l] - 6 / steepness;
    }
}

double MCrossoverLevel::GetGainDb(int band, double level) const
{
    double gain = 0;
    for (int l = 0; l < band; ++l)
        gain += std::min((level - upperEdges[l]) * steepness, 0.0);
    for (int l = band; l + 1 < bandCount; ++l)
        gain += std::min((lowerEdges[l] - level) * steepness, 0.0);
    return gain;
}

double MCrossoverLevel::GetGain(int band, double level) const
{
    return std::pow(10.0, GetGainDb(band, level) / 20);
}

template <class T>
void MCrossoverLevel::Process(int band, const T* in, T* out, int n, const T* levels) const
{
    // The max lets an object with no bands act as a single one, which copies and leaves levels
    // unread.
    if (n <= 0 || band < 0 || band >= std::max(bandCount, 1))
        return;
    if (bandCount <= 1)
    {
        if (in != out)
            std::memmove(out, in, static_cast<size_t>(n) * sizeof(T));
        return;
    }
    const double* upper = upperEdges.GetData();
    const double* lower = lowerEdges.GetData();
    const double k = steepness;
    for (int i = 0; i < n; ++i)
    {
        const double x = static_cast<double>(levels[i]);
        double g = 0.0;
        for (int j = 0; j < band; ++j)
            g += std::min(k * (x - upper[j]), 0.0);
        for (int j = band; j + 1 < bandCount; ++j)
            g += std::min(k * (lower[j] - x), 0.0);
        const double db = static_cast<double>(static_cast<T>(g));
        // The factor converts dB to an exponent of e: -6 dB gives about -0.691 and a gain of
        // 0.501, as 10^(-6 / 20) does.
        out[i] = in[i] * static_cast<T>(std::exp(db * 0.11512925464970228));
    }
}

template void MCrossoverLevel::Process<float>(int, const float*, float*, int, const float*) const;
template void MCrossoverLevel::Process<double>(int, const double*, double*, int, const double*) const;
