#pragma once

#include "containers/MList.h"

// The rule of a split by level into n bands at thresholds T_0 .. T_(n-2)
// (dB) with steepness s: band j gets, for a level A in dB,
//   G_j(A) = sum over l < j of min((A - upper_l) s, 0)
//          + sum over l >= j of min((lower_l - A) s, 0)   (dB)
// with upper_l = T_l + 6/s and lower_l = T_l - 6/s, so both bands beside a
// threshold are 6 dB down at it and their amplitudes sum to about 1. Up to
// 8 bands without allocation; any thread once initialised (read only), so
// Process may run on the audio thread; it keeps no signal state.
class MCrossoverLevel
{
public:
    // thresholds: bandCount - 1 values. The steepness must not be 0.
    void Initialize(int bandCount, const double* thresholds, double steepness);
    // G_j(A) in dB.
    double GetGainDb(int band, double level) const;
    // The linear gain 10^(G_j(A) / 20).
    double GetGain(int band, double level) const;
    // Band band of n samples: out[i] = in[i] times the gain at levels[i]
    // (the detector level of each sample in dB, from the caller); the gain
    // is formed in double, its dB value rounded to the sample precision. One
    // band is a copy; a band outside 0 .. bandCount - 1 writes nothing. in
    // and out may be the same array.
    template <class T>
    void Process(int band, const T* in, T* out, int n, const T* levels) const;

    int GetBandCount() const { return bandCount; }

private:
    int bandCount = 0;
    MStaticList<double, 8> upperEdges;
    MStaticList<double, 8> lowerEdges;
    double steepness = 0;
};
