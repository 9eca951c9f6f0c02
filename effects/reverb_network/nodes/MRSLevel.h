#pragma once

#include "reverb_network/MRSProcessor.h"

namespace MRS
{
// A gain for every channel ("l"): a level in decibels (within +-100 dB), or
// the word "in" / "out" to take the gain from the next input or output
// coefficient. One gain serves all channels (the last channel initialised
// sets it). Processing on the audio thread, allocation-free.
class Level : public Processor
{
public:
    float gain = 1.0f;
    int mode = 0; // 0 fixed, 1 input coefficient, 2 output coefficient

    void LoadParameters(MStringT<60> parameters) override;
    void UpdateRequirements(GeneratorSettings const& generator, Requirements& requirements) override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;
};

// The gain given directly as a factor in [-1, 1] ("lc").
class LevelC : public Level
{
public:
    void LoadParameters(MStringT<60> parameters) override;
};
} // namespace MRS
