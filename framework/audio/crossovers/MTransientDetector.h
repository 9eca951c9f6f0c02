#pragma once

#include "delays/MRMS.h"

// A rise detector on a stream of power values: the RMS of a power window
// is followed by a second window, and the ratio of that window's new mean
// to its previous one, above 1, scaled by scale and limited to limit, gives
// the rise from 0 to 1. The owner sets time, rate, scale and limit and sizes
// both windows (set-up); processing allocates nothing. One thread at a time.
class MTransientDetector
{
public:
    MTransientDetector();

    // Prepares the detector for a sample rate: rate, the rate's ratio to
    // 44.1 kHz as scale, RiseLimit(time) as limit, and the two windows at
    // max(time, 0.01) and time seconds (a window keeps its history when its
    // length is unchanged). Allocates only for a window longer than any
    // before: set-up.
    void Initialize(double sampleRate);

    // The largest relative rise the detector reports for windows of t
    // seconds (a fitted polynomial; 0.003914884068869563 at 0.05 s).
    static double RiseLimit(double t);

    // Per value: out = rise, or rise x power with multiply set. The windows
    // and the last RMS value persist between calls. Instantiated for
    // <0, float>.
    template <int Mode, class T>
    void ProcessSamples(const T* power, T* out, int count, char multiply);

    double time = 0.01;
    double rate = 0;
    double scale = 0;
    double limit = 0;
    double lastRms = 0;
    MRMS powerWindow;
    MRMS rmsWindow;
};

// The detector of one spectral bin or one channel: its rise feeds an
// envelope that decays by releaseCoefficient per frame or sample.
class MTransientDetectorC : public MTransientDetector
{
public:
    // One power value through both windows: the relative rise of the
    // window's mean RMS over this value, times scale and limited to limit
    // (not normalised), held in envelope, which falls back by
    // releaseCoefficient per value. Windows without length give 0 and keep
    // every field. Audio thread; allocates nothing.
    float ProcessSample(float power) noexcept;

    double releaseTime = 0;
    double releaseCoefficient = 0;
    double envelope = 0;
};
