#pragma once

#include "containers/MList.h"
#include "crossovers/MTransientDetector.h"
#include "reverb_network/MRSProcessor.h"

namespace MRS
{
// A transient shaper ("transient"): a detector measures per sample how
// fast the short-term level rises, and the input is multiplied by a gain
// reaching the given amount (dB) at the strongest rise the detector
// reports. Parameters: amount / 20, release time and window time in
// seconds, and "0" to give every channel its own detector (by default all
// channels follow channel 0's gains, so channel 0 is processed first in
// every block). Windows are sized in Initialize and the gain buffer for
// blocks of up to the chunk limit, so processing allocates nothing.
class Transient : public Processor
{
public:
    MList<MTransientDetectorC, 2> detectors;
    double amount = -6.0;     // dB at the strongest transient
    double windowTime = 0.05; // seconds
    double releaseTime = 0.0; // seconds
    bool linked = true;
    MStaticList<float, 0> gains; // the current block's gains

    // The strongest rise the detector reports for a window of w seconds.
    static double MaximumOf(double w) noexcept;

    void LoadParameters(MStringT<60> parameters) override;
    void Reset() override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;

private:
    void MakeRoom(int samples);

    int gainSamples = 0; // samples of channel 0's gains in the buffer
};
} // namespace MRS
