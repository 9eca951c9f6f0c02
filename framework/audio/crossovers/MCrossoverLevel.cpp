#include "crossovers/MCrossoverLevel.h"

#include <algorithm>
#include <cmath>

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
