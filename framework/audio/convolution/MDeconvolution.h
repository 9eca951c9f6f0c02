#pragma once

// Gains that match a freshly generated or loaded impulse response in level
// before it is used for convolution. Both are preparation-time operations
// (the loudness gain works on seconds of audio and plans a transform); any
// thread, no shared state.
class MDeconvolution
{
public:
    enum LoudnessType
    {
        PinkKWeighted = 0, // K-weighted pink-noise reference (in use)
        White = 1          // white-noise reference without weighting
    };

    // The gain that brings the peak over all channels to 0.5, or, where the
    // square root of the largest channel energy exceeds the squared peak,
    // brings that root to half the peak. 1 for no samples or silence.
    static float GetAdjustLevelGain(const float* const* channels, int n, int channelCount);
    // The gain that makes a fixed reference noise as loud after the
    // response as before it, measured over the last max(length, one second)
    // samples of a circular convolution. 1 for a silent response.
    static double GetAdjustLoudnessGain(double sampleRate, const float* response, int length, LoudnessType type);
};
