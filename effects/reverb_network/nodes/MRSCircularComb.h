#pragma once

#include "containers/MList.h"
#include "delays/MDelaySeparateRead.h"
#include "reverb_network/MRSProcessor.h"
#include "reverb_network/nodes/MRSNodeSupport.h"

namespace MRS
{
// A ring of n = children / 2 stages per channel, each with its own line,
// loop gain (from its own length), input and output coefficient: a stage
// takes the input in, gives its contribution to the output and passes what
// it carries through its transfer processor (child n + s) into the next
// stage's line; its stage processor (child s) shapes the stage signal. The
// comb members ("cc", and "xc" with the output coefficient b (1 - g)) combine
// the delayed signal and the input as a feedback comb; the all-pass member
// ("ca", B = 1) runs an all-pass lattice in every stage. Fewer than two
// children pass the input through. Owns children and lines; processing on
// the audio thread, allocation-free, in == out allowed.
template <char A, char B>
class CircularCombT : public MultiProcessor<Processor>
{
public:
    using Lines = MList<MDelaySeparateRead<float>, 0>;

    MListT<MStaticList<float, 0>, MItemType::Object, 0, 2> inputGains;
    MListT<MStaticList<float, 0>, MItemType::Object, 0, 2> outputGains;
    MListT<MStaticList<float, 0>, MItemType::Object, 0, 2> feedbackGains;
    MListT<Lines, MItemType::Object, 0, 2> lines;
    MStaticList<int, 2> blockLengths;
    int commonBlockLength = 0;

    ~CircularCombT() override;
    void UpdateRequirements(GeneratorSettings const& generator, Requirements& requirements) override;
    void Reset() override;
    int GetDelay(int channel) override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;

private:
    int Stages() const noexcept { return processors.GetCount() / 2; }

    NodeSupport::ChannelTables tables;
};

extern template class CircularCombT<0, 0>;
extern template class CircularCombT<1, 0>;
extern template class CircularCombT<0, 1>;
} // namespace MRS
