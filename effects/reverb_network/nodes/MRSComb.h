#pragma once

#include "containers/MList.h"
#include "reverb_network/nodes/MRSDelayBase.h"

namespace MRS
{
// The feedback comb over the delay part D (a DelayBaseT): a line whose output returns to
// its input with the loop gain g, chosen per channel so that the loop decays
// by 60 dB in the generator's length (times a given or generated
// coefficient when parameters are given), with a random sign. A selects the
// output point (0 the delay output, 1 the value entering the line); B the
// output gain law (0: sqrt(1 - g^2), 1: 1 - |g|), also with a random sign.
// Every comb makes two random steps per channel and Initialize. Over
// MDelay<float> these are the nodes "c", "cb", "x" and "xb"; over
// MDelaySeparateRead<float> the comb part of the nested combs and "stfb".
// Processing runs on the audio thread in chunks no longer than the line,
// allocates nothing and allows in == out.
template <char A, char B, class D>
class CombT : public D
{
public:
    bool parametersGiven = false;
    bool fixedCoefficient = false;
    float coefficient = 0.0f;
    MStaticList<float, 2> feedbackGains;
    MStaticList<float, 2> outputGains;

    ~CombT() override;
    void LoadParameters(MStringT<60> parameters) override;
    void UpdateRequirements(GeneratorSettings const& generator, Requirements& requirements) override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;

protected:
    // The comb's own counts, without children.
    void CountComb(GeneratorSettings const& generator, Requirements& requirements) const;
    // The delay, then the gains from the node's own GetDelay (the loop).
    void InitializeComb(int channel, Settings& settings);
};

// A comb over a separate-read line whose children sit in its loop: its delay
// (and so its loop gain) is its own line plus every child's delay. The base
// of the nested combs and of "stfb"; never made by itself.
template <char A, char B, class D>
class CombWithMultiProcessor : public MultiProcessor<CombT<A, B, D>>
{
public:
    int GetDelay(int channel) override;
};

extern template class CombT<0, 0, PlainDelay>;
extern template class CombT<1, 0, PlainDelay>;
extern template class CombT<0, 1, PlainDelay>;
extern template class CombT<1, 1, PlainDelay>;
extern template class CombT<0, 0, SeparateDelay>;
extern template class CombT<1, 0, SeparateDelay>;
extern template class CombT<0, 1, SeparateDelay>;
extern template class CombT<1, 1, SeparateDelay>;
extern template class CombWithMultiProcessor<0, 0, SeparateDelay>;
extern template class CombWithMultiProcessor<1, 0, SeparateDelay>;
extern template class CombWithMultiProcessor<0, 1, SeparateDelay>;
extern template class CombWithMultiProcessor<1, 1, SeparateDelay>;
} // namespace MRS
