#pragma once

#include "pitch/MPitchDetectorFFT.h"
#include "text/MString.h"
#include "threads/MLock.h"

// A single-pitch tuner: the FFT pitch detector set up for an instrument's
// fundamental (20..1000 Hz), read as the nearest note and the deviation
// from it. Initialize (set-up) and Process (audio thread) run under the
// owner's analyser lock; GetState runs on the GUI thread. The tuner lock
// keeps GetState from reading the pitch while a frame is being analysed.
class MTuner : public MPitchDetectorFFT
{
public:
    MTuner();

    // Nothing below 1 Hz. A size other than 0 is scaled from 48 kHz to the
    // rate and taken to the nearest power of two (the smaller on a tie);
    // then the detector is prepared and the stream reset. Allocates.
    void Initialize(double sampleRate, int size);
    // Feeds samples; complete frames run the detector. Never waits: a block
    // that finds the tuner lock held by the GUI is skipped.
    void Process(float* samples, int count);
    // False while no pitch is detected (deviation and note untouched);
    // otherwise the nearest note ("A4") and the deviation from it in
    // semitones (-0.5..0.5) against referenceFrequency.
    bool GetState(double& frequency, double& deviation, MStringT<60>& note);

    // The FFT size Initialize chooses for size at sampleRate.
    static int ScaledFFTSize(int size, double sampleRate);
    // The power of two nearest to value, the smaller on a tie; values below
    // 3 unchanged.
    static long long NearestPowerOfTwo(long long value);

    MLock tunerLock;
    double referenceFrequency = 440.0;
};
