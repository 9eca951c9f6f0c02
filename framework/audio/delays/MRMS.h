#pragma once

#include <algorithm>

#include "containers/MList.h"

// A moving window over the last L power values: a ring of L floats, the
// next slot to overwrite, the running sum (double) and 1/L. The mean of the
// window is sum x scale. Owners that run their own ring update (the
// transient detectors) use the fields directly. SetWindowSize allocates
// beyond 8 values (set-up); the rest allocates nothing. One thread at a
// time.
class MRMS
{
public:
    // L = max(1, (int)samples); a new length gives a ring of L zeros.
    void SetWindowSize(double samples)
    {
        const int length = samples >= 1 ? static_cast<int>(std::min(samples, 2147483647.0)) : 1;
        if (length == ring.GetCount())
            return;
        ring.Clear();
        ring.SetCountZeroIfChanged(length);
        scale = 1.0 / length;
        position = 0;
        sum = 0;
    }
    // Position and sum 0, the ring values zeroed; the length stays.
    void Reset()
    {
        position = 0;
        sum = 0;
        std::fill(ring.begin(), ring.end(), 0.0f);
    }
    // Position and sum 0, the ring released.
    void Clear()
    {
        position = 0;
        sum = 0;
        ring.Clear(0, 1);
    }

    int position = 0;
    double sum = 0;
    double scale = 0;
    MStaticList<float, 8> ring;
};
