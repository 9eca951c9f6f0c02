#pragma once

// What the convolution benchmarks of the audio and the effects share (kept
// apart from AudioBenchSupport.h, which benchmarks without the audio library
// include too).

#include <vector>

#include "convolution/MConvolution.h"

namespace AudioBench
{
// The partitioned convolutions of a stereo response's two channels, each
// with its state (the states go before their engines).
struct StereoConvolution
{
    MConvolution<float, 6> left, right;
    MConvolution<float, 6>::State leftState, rightState;

    StereoConvolution(const std::vector<float>& l, const std::vector<float>& r, int length)
    {
        left.Initialize(l.data(), length, 1);
        right.Initialize(r.data(), length, 1);
        left.InitializeState(leftState);
        right.InitializeState(rightState);
    }
    void Process(const float* inLeft, const float* inRight, float* outLeft, float* outRight, int count)
    {
        left.ProcessSamples(leftState, inLeft, outLeft, count);
        right.ProcessSamples(rightState, inRight, outRight, count);
    }
};
} // namespace AudioBench
