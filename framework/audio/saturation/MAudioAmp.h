#pragma once

#include "filters/MFilter.h"
#include "saturation/MHarmonicGenerator.h"
#include "saturation/MSaturation.h"
#include "text/MString.h"

// A small amplifier simulator: drive into a saturation curve, added odd
// harmonics, an optional hard clip, a make-up gain that keeps the level
// roughly constant and a 20 Hz DC-blocking high-pass; optionally the
// non-linear part runs at 8 times the rate between two 16th-order
// Butterworth low-passes. The owner calls Initialize at set-up,
// SetParameters before each block and ProcessSamples per voice and channel
// with that voice and channel's own State. The owner also sets the gain and
// the weights of harmonics 1, 2 and 4 of the harmonic settings.
// ProcessSamples runs on the audio thread; its work memory lives on the stack
// up to 128 samples and comes from the pooled scratch beyond.
class MAudioAmp
{
public:
    struct Type
    {
        enum Enum
        {
            Vintage1 = 0,
            Vintage2 = 1,
            Modern = 2
        };
        static const char* const Names[3];
        // An unknown or empty text gives Vintage1.
        static Enum ParseString(MStringT<60> const& text);
    };

    // Per voice and channel; a new state is all zero.
    struct State
    {
        MFilterState dcBlocker[2];
        MFilterState up[10];
        MFilterState down[10];
        MSaturationState saturation;
    };

    static constexpr int Oversampling = 8;

    void Initialize(double sampleRate);
    void SetParameters(Type::Enum type, double drive, double character, char oversample);
    // One channel; source and destination may be the same buffer. A null
    // source counts as silence.
    void ProcessSamples(State& state, float* source, float* destination, int n);

    float GetMakeUpGain() const { return makeUpGain; }

    MFilter dcBlocker[2];
    int dcBlockerCount = 0;
    MFilter antiAlias[10];
    int antiAliasCount = 0;
    MSaturation saturation;
    MHarmonicGenerator<5>::Settings harmonics;
    float makeUpGain = 1.0f;
    double sampleRate = 44100.0;
    int type = Type::Vintage1;
    bool oversample = false;
};
