#pragma once

#include "reverb_network/nodes/MRSComb.h"
#include "reverb_network/nodes/MRSNodeSupport.h"

namespace MRS
{
// A feedback comb whose loop runs the node's children, so that diffusers,
// filters or further delays sit inside the recirculating loop; its loop gain
// follows the whole loop delay (own line plus the children's). A = 0 takes
// the output from the delay output before the children ("cn", "xn"), A = 1
// from the new loop value ("cnb", "xnb"); B is the comb's output gain law.
// Children take their settings before the comb. Owns its children and
// lines; processing on the audio thread, allocation-free, in == out allowed.
template <char A, char B>
class CombNestedT : public CombWithMultiProcessor<A, B, SeparateDelay>
{
public:
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;

private:
    NodeSupport::ChannelTables tables;
};

// A nested comb whose first child sits on the common path of output and
// loop, the others on the loop only ("cni", "xni"). Same ownership and
// threading as CombNestedT.
template <char B>
class CombNestedIT : public CombWithMultiProcessor<0, B, SeparateDelay>
{
public:
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;

private:
    NodeSupport::ChannelTables tables;
};

extern template class CombNestedT<0, 0>;
extern template class CombNestedT<1, 0>;
extern template class CombNestedT<0, 1>;
extern template class CombNestedT<1, 1>;
extern template class CombNestedIT<0>;
extern template class CombNestedIT<1>;
} // namespace MRS
