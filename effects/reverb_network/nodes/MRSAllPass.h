#pragma once

#include <type_traits>
#include <typeinfo>

#include "containers/MList.h"
#include "reverb_network/nodes/MRSDelayBase.h"
#include "reverb_network/nodes/MRSNodeSupport.h"

namespace MRS
{
// The all-pass over the delay part DP (a DelayBaseT): v[k] = x[k] - g v[k-L], y[k] = g v[k] +
// v[k-L], with g a given coefficient or 2/3 of a generated one, scaled by
// the decay gain of its own line. It reports no delay, so an enclosing comb
// counts none for it. Over MDelay<float> it is the node "a"; over
// MDelaySeparateRead<float> the all-pass part of "an". Processing on the
// audio thread, allocation-free, in == out allowed.
template <class DP>
class AllPassT : public DP
{
public:
    bool fixedCoefficient = false;
    float coefficient = 0.0f;
    MStaticList<float, 2> coefficients;
    // The longest line whose signal a takeover stretches onto another
    // length: a second of samples (set in Initialize), so that the audio
    // thread never resamples a long line between two blocks.
    int stretchLimit = 0;

    ~AllPassT() override;
    void LoadParameters(MStringT<60> parameters) override;
    void UpdateRequirements(GeneratorSettings const& generator, Requirements& requirements) override;
    int GetDelay(int channel) override;
    void Initialize(int channel, Settings& settings) override;
    // Over the plain line only: the same length leaves the line as it is and
    // the coefficient is a value per channel (the nested one's tables are
    // its own matter, as is any kind derived from this one).
    bool ReinitializesInPlace() const noexcept override
    {
        return std::is_same_v<DP, DelayBaseT<MDelay<float>>> && typeid(*this) == typeid(AllPassT<DP>);
    }
    // Over the plain line only: the lines are the signal state (the
    // coefficients stay this node's). A line of another length, both at
    // most stretchLimit long, takes the previous signal resampled onto its
    // own length as MDelay::SetCount would (oldest to newest, linear
    // interpolation), copied and stretched within the storage the build
    // gave it (or squeezed in the previous line's, which is given up), so
    // nothing is allocated; the previous node then keeps its own line.
    bool CanTakeStateFrom(Processor const& previous) const noexcept override;
    void SwapStateWith(Processor& previous) noexcept override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;
};

// The nested all-pass ("an"): the delay path of the all-pass runs the
// node's children, so a sub-network sits inside the lattice. Children take
// their settings first. Owns children and lines; same threading as AllPassT.
class AllPassNested : public MultiProcessor<AllPassT<DelayBaseT<MDelaySeparateRead<float>>>>
{
public:
    int GetDelay(int channel) override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;

private:
    NodeSupport::ChannelTables tables;
};

extern template class AllPassT<DelayBaseT<MDelay<float>>>;
extern template class AllPassT<DelayBaseT<MDelaySeparateRead<float>>>;
} // namespace MRS
