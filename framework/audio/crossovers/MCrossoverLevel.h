#pragma once

#include "containers/MList.h"

// The rule of a split by level into n bands at thresholds T_0 .. T_(n-2)
// (dB) with steepness s: band j gets, for a level A in dB,
//   G_j(A) = sum over l < j of min((A - upper_l) s, 0)
//          + sum over l >= j of min((lower_l - A) s, 0)   (dB)
// with upper_l = T_l + 6/s and lower_l = T_l - 6/s, so both bands beside a
// threshold are 6 dB down at it and their amplitudes sum to about 1. Up to
// 8 bands without allocation; any thread once initialised (read only).
class MCrossoverLevel
{
public:
    // thresholds: bandCount - 1 values. The steepness must not be 0.
    void Initialize(int bandCount, const double* thresholds, double steepness);
    // G_j(A) in dB.
    double GetGainDb(int band, double level) const;
    // The linear gain 10^(G_j(A) / 20).
    double GetGain(int band, double level) const;

    int GetBandCount() const { return bandCount; }

private:
    int bandCount = 0;
    MStaticList<double, 8> upperEdges;
    MStaticList<double, 8> lowerEdges;
    double steepness = 0;
};
