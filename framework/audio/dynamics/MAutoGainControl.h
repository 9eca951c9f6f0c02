#pragma once

#include "containers/MList.h"
#include "delays/MDelay.h"
#include "delays/MRMS.h"
#include "filters/MMultiFilter.h"

// Keeps the loudness of a plug-in's output equal to that of its input. Both
// sides are measured alike: weighted by a high shelf and a high-pass (a
// K-weighting shape), squared, averaged over the channels and over a moving
// window of 0.4 s; the input measurement is delayed by the plug-in's latency
// so that both describe the same moment. ProcessOut computes the gain from
// the two windows (within +-40 dB, never above 1 for the first two seconds
// after Initialize) and ramps the output block towards it.
//
// The plug-in core owns one per plug-in. It writes measurementDelay (its
// total latency in host samples) and calls Initialize on the main thread
// whenever latency, sample rate or channel count change; ProcessIn and
// ProcessOut run on the audio thread and allocate nothing for blocks up to
// 1024 samples (larger blocks borrow pooled scratch). For a plug-in without
// inputs the core skips ProcessIn and sets inputLevel.sum to 0.05 and
// inputLevel.scale to 1 instead.
class MAutoGainControl
{
public:
    static constexpr int StackBlock = 1024;

    MAutoGainControl();

    // Prepares windows, weighting, states and delay lines for the given
    // channel count and sample rate; the first block afterwards fades in
    // from silence.
    void Initialize(int channels, double sampleRate);
    // Measures the input block; the input is not changed. Channels beyond
    // those of Initialize are not measured.
    void ProcessIn(float** input, int n, int channels);
    // Measures the output block, computes the new gain and applies it in
    // place to every channel.
    void ProcessOut(float** output, int n, int channels);

    // Designs the loudness weighting for a sample rate: the high shelf
    // (+4 dB at 1501.5 Hz, Q 0.7072) and the high-pass (38.05 Hz, Q 0.5,
    // trimmed by +0.0432 dB), count 2. Shared with the grid's automatic gain
    // control module. Any thread that owns the cascade.
    static void InitializeWeighting(MMultiFilter<2>& weighting, double sampleRate);

    double GetPreviousGain() const noexcept { return previousGain; }
    int GetStartupCounter() const noexcept { return startupCounter; }
    int GetChannelCount() const noexcept { return channelCount; }
    double GetSampleRate() const noexcept { return sampleRate; }

    MRMS inputLevel;
    MRMS outputLevel;
    MMultiFilter<2> weighting;
    int measurementDelay = 0;  // samples; written by the owner before Initialize
    double windowLength = 0.4; // seconds
    bool weightingOn = true;

private:
    // Weighted (and, for the input, delayed) mean square over the channels.
    void Measure(float** channels, int n, int count, bool input, MRMS& level);

    MStaticListC<MMultiFilter<2>::State, 2> inputStates;
    MStaticListC<MMultiFilter<2>::State, 2> outputStates;
    MStaticListC<MDelay<float>, 2> delays;
    int startupCounter = 0;
    double sampleRate = 0.0;
    int channelCount = 0;
    double previousGain = 0.0;
};
