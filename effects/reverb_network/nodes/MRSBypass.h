#pragma once

#include "reverb_network/MRSProcessor.h"

namespace MRS
{
// A serial chain switched off at random ("b"): at channel 0's Initialize a
// draw decides, with the given probability, whether the chain passes its
// input through for this generation (the children are then reset); other
// channels follow channel 0's decision. Owns its children; processing on
// the audio thread, allocation-free.
class Bypass : public MultiProcessor<Processor>
{
public:
    bool bypassed = false;
    float probability = 0.5f;

    void LoadParameters(MStringT<60> parameters) override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;
};
} // namespace MRS
