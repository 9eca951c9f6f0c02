#pragma once

#include "reverb_network/MRSProcessor.h"

namespace MRS
{
// A node that mixes channels: it asks for the all-channel path when the
// generator has two or more channels, and passes its input through when
// processed one channel at a time (a single channel, or a parent that works
// channel by channel). Stateless unless a subclass adds state; processing on
// the audio thread, allocation-free.
class ProcessorMultiChannel : public Processor
{
public:
    void UpdateRequirements(GeneratorSettings const& generator, Requirements& requirements) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
};

// Exchanges channels 0 and 1, 2 and 3, ... ("swap"); an odd last channel
// passes through.
class Swap : public ProcessorMultiChannel
{
public:
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;
};

// Every channel becomes the mean of all channels ("mono").
class Mono : public ProcessorMultiChannel
{
public:
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;
};

// The stereo width of channels 0 and 1 ("widening"): 1 unchanged, 0 mono,
// above 1 wider, at equal power. Given in the parameters as an offset in
// [-1, 4] from 1, or drawn near 1 at every Initialize.
class Widening : public ProcessorMultiChannel
{
public:
    bool fixedWidth = false;
    float width = 0.0f;

    void LoadParameters(MStringT<60> parameters) override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;
};

// Left/right (channels 0, 1) to mid/side ("lrtoms"); channels from 2 on
// pass through.
class LRtoMS : public ProcessorMultiChannel
{
public:
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;
};

// Mid/side (channels 0, 1) back to left/right ("mstolr"); channels from 2
// on pass through.
class MStoLR : public ProcessorMultiChannel
{
public:
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;
};
} // namespace MRS
