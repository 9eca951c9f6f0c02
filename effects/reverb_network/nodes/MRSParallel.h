#pragma once

#include "containers/MList.h"
#include "reverb_network/MRSProcessor.h"
#include "reverb_network/nodes/MRSNodeSupport.h"

namespace MRS
{
// A weighted sum of the children, each run from the node's input ("p" with
// W = 0: every weight 1; "pw" with W = 1: weights from the input
// coefficients, the parameter list or random draws), normalised by the
// square root of the summed power. Base is the container the children live
// in: MultiProcessor<Processor> for "p" and "pw", a comb container for
// "stfb", which adds its own processing. Owns the children; processing on
// the audio thread, allocation-free, in == out allowed.
template <char W, class Base>
class ParallelT : public Base
{
public:
    bool useInputCoefficients = false;
    MStaticList<float, 0> weights;                                         // as given, in branch order
    MStaticList<float, 2> normalization;                                   // per channel
    MListT<MStaticList<float, 0>, MItemType::Object, 0, 2> channelWeights; // per channel, per branch

    void LoadParameters(MStringT<60> parameters) override;
    void UpdateRequirements(GeneratorSettings const& generator, Requirements& requirements) override;
    int GetDelay(int channel) override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;

protected:
    // The weights and normalisation of the channel (after the base's
    // Initialize has run).
    void InitializeWeights(int channel, Settings& settings);
    // Reads the weight list from text.
    void ReadWeights(MStringT<60> text);
    // Branch i's weight for the channel.
    float Weight(int channel, int i) const noexcept
    {
        if constexpr (W == 0)
            return 1.0f;
        else
            return channelWeights[channel][i];
    }
    // acc += w x block.
    void AddWeighted(float* acc, float const* block, int m, float w) const noexcept;

    NodeSupport::ChannelTables tables;
};

// The children in a chain whose every stage is tapped into a weighted,
// normalised sum ("st", "stw"): the input passes child 0, 1, ... in turn.
// Same parameters, requirements, ownership and threading as ParallelT.
template <char W>
class SerialTapT : public ParallelT<W, MultiProcessor<Processor>>
{
public:
    int GetDelay(int channel) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;
};

extern template class ParallelT<0, MultiProcessor<Processor>>;
extern template class ParallelT<1, MultiProcessor<Processor>>;
extern template class SerialTapT<0>;
extern template class SerialTapT<1>;
} // namespace MRS
