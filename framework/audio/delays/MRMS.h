#pragma once

#include "containers/MList.h"

// A moving-window mean of power values: a ring of the last L values and
// their running sum. The mean of the window is sum * scale (scale = 1 / L).
// The fields are open: owners that run their own ring update (the transient
// detectors, the spectral crossover) use them directly, and the automatic
// gain control sets sum and scale to give plug-ins without inputs a fixed
// input level.
//
// Windows of up to 8 values live inside the object. One thread at a time:
// the push operations run on the audio thread and never allocate; the window
// setters allocate when a longer window needs storage, so owners call them in
// set-up, or reserve the longest window there (ReserveWindow) and change the
// length later with SetWindowSizeInterpolated, which then allocates nothing.
class MRMS
{
public:
    // Position 0, sum 0, ring storage released (window length 0).
    void Clear();
    // Position 0, sum 0, ring values zeroed; the window length stays.
    void Reset();
    // A window of max(1, (int)samples) zeros; nothing when that is the
    // current length.
    void SetWindowSize(double samples);
    // Changes the window length keeping the history, stretched or squeezed
    // in time; values below 0 are set to 0 unless keepNegative is set. The
    // ring keeps its storage when it shrinks, and grows into reserved room
    // without allocating.
    void SetWindowSizeInterpolated(double samples, char keepNegative);
    // Makes room for windows of up to max(1, (int)samples) values, so that
    // SetWindowSizeInterpolated up to that length allocates nothing; length,
    // history and sum stay. Set-up.
    void ReserveWindow(double samples);
    // Pushes n values.
    void WriteSamplesLinear(const float* values, int n);
    // Pushes n values, writing the window mean after each one into out (never
    // below 0). A window without length gives zeros.
    void ProcessSamplesLinear(const float* in, float* out, int n);

    int GetWindowLength() const noexcept { return ring.GetCount(); }
    double GetMean() const noexcept { return sum * scale; }

    int position = 0;           // next slot to overwrite
    double sum = 0.0;           // running sum of the ring's values
    double scale = 0.0;         // 1 / window length
    MStaticList<float, 8> ring; // its count is the window length

private:
    static int LengthOf(double samples);
    void RecomputeSum();
};
