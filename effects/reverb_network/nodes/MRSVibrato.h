#pragma once

#include "containers/MList.h"
#include "delays/MDelayInterpolated.h"
#include "reverb_network/MRSProcessor.h"

namespace MRS
{
// A short delay whose length swings on a sine ("v"): the output is the
// input delayed by 3 + D x (1 - sin(phase)) samples, cubic-interpolated,
// with D the depth in samples. Parameters: depth in milliseconds, then the
// rate in Hz; an absent rate is drawn per channel. Each channel has its own
// line and phase; phases run on across Initialize and restart at Reset.
// Processing on the audio thread, allocation-free (lines are sized in
// Initialize).
class Vibrato : public Processor
{
public:
    MListT<MDelayInterpolated<float>, MItemType::Object, 0, 2> lines;
    MStaticList<int, 2> depthSamples;
    MStaticList<double, 2> phases;     // radians, in [0, 2 pi) between blocks
    MStaticList<double, 2> phaseSteps; // radians per sample
    bool fixedRate = false;
    double rate = 0.0;    // Hz
    double depth = 0.001; // seconds

    void LoadParameters(MStringT<60> parameters) override;
    void Reset() override;
    int GetDelay(int channel) override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;
};
} // namespace MRS
