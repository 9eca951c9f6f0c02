#pragma once

#include "containers/MList.h"
#include "reverb_network/MRSProcessor.h"
#include "saturation/MSaturation.h"

namespace MRS
{
// A waveshaper mixed with the dry signal, then 1.5 dB down ("sat").
// Parameters: the wet share (negative or absent: drawn from channel 0's
// sequence), then the shaper number 0..8. One shaper for all channels, one
// state per channel. Audio thread; allocates nothing.
class Saturation : public Processor
{
public:
    // 10^(-1.5 / 20) in single precision.
    static constexpr float OutputGain = 0.8413951396942139f;

    Saturation();

    int mode = 0;
    double amount = -1.0; // below 0: draw one
    MSaturation shaper;
    MStaticList<MSaturationState, 2> shaperStates;

    void LoadParameters(MStringT<60> parameters) override;
    void Reset() override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;

private:
    float mix = 1.0f;
};
} // namespace MRS
