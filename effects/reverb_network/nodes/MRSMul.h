#pragma once

#include "reverb_network/MRSProcessor.h"
#include "reverb_network/nodes/MRSNodeSupport.h"

namespace MRS
{
// Multiplies its input by (1 - depth) + depth x (the input run through its
// children) ("mul"): the children only make the modulator. Without children
// the modulator is the input itself. Owns its children; processing on the
// audio thread, allocation-free (modulator blocks come from the scratch).
class Mul : public MultiProcessor<Processor>
{
public:
    float depth = 1.0f;

    void LoadParameters(MStringT<60> parameters) override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;

private:
    NodeSupport::ChannelTables tables;
};
} // namespace MRS
