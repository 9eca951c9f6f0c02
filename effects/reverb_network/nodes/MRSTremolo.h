#pragma once

#include "containers/MList.h"
#include "reverb_network/nodes/MRSProcessorMultiChannel.h"

namespace MRS
{
// A slow sine on the gain of every channel ("tremolo"): the gain swings
// between 1 - depth and 1. Parameters: depth in [0, 1], then the rate in
// Hz; either is drawn at Initialize when not given (the rate per channel,
// the depth once for all). Phases run on across Initialize and restart only
// at Reset. Processing on the audio thread, allocation-free.
class Tremolo : public Processor
{
public:
    float depth = 0.0f;
    MStaticList<double, 2> phases;     // radians, in [0, 2 pi) between blocks
    MStaticList<double, 2> phaseSteps; // radians per sample
    bool fixedRate = false;
    bool fixedDepth = false;
    double rate = 0.2;
    double depthParameter = 0.5;

    void LoadParameters(MStringT<60> parameters) override;
    void Reset() override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;
};

// A slow sine moving part of channel 0 into channel 1 and back
// ("autopan"), keeping their sum; channels from 2 on pass through. The
// parameters are the tremolo's; rate and depth come from channel 0 alone.
class Autopan : public ProcessorMultiChannel
{
public:
    float depth = 0.0f;
    double phase = 0.0;
    double phaseStep = 0.0;
    bool fixedRate = false;
    bool fixedDepth = false;
    double rate = 0.2;
    double depthParameter = 0.5;

    void LoadParameters(MStringT<60> parameters) override;
    void Reset() override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;
};
} // namespace MRS
