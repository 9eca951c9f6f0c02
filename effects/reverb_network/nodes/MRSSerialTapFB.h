#pragma once

#include "reverb_network/nodes/MRSComb.h"
#include "reverb_network/nodes/MRSParallel.h"

namespace MRS
{
// The feedback serial tap ("stfb"): a comb whose loop runs the children one
// after another, tapping a weighted sum into the output after each child but
// the last (which only shapes what returns into the line). Its loop gain
// follows its own line plus the children's delays. Parameters: an optional
// "c" (weights from the input coefficients), then the comb's coefficient and
// time; the weight list reads the same text again from its first value.
// Owns its children and lines; processing on the audio thread,
// allocation-free, in == out allowed.
class SerialTapFB : public ParallelT<1, CombWithMultiProcessor<0, 0, SeparateDelay>>
{
public:
    void LoadParameters(MStringT<60> parameters) override;
    int GetDelay(int channel) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;
};

extern template class ParallelT<1, CombWithMultiProcessor<0, 0, SeparateDelay>>;
} // namespace MRS
