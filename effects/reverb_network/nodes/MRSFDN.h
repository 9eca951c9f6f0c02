#pragma once

#include "containers/MList.h"
#include "delays/MDelaySeparateRead.h"
#include "reverb_network/MRSProcessor.h"
#include "reverb_network/nodes/MRSNodeSupport.h"

namespace MRS
{
// A feedback delay network of N lines per channel (N from the parameter,
// 1 to 256, or the generator's complexity) mixed through one dense N x N
// orthogonal matrix drawn from channel 0's settings as a product of one to
// three random Householder reflections or rotation permutations, shared by
// all channels. Each line has its own loop gain (from its own length), input
// and output coefficient (output law by K: 0 "fdn" sqrt(1 - g^2), 1 "xfdn"
// 1 - g); child i runs in the feedback path of line i after the mix. Owns
// children and lines; the work buffers are sized in Initialize, so
// processing (audio thread) allocates nothing.
template <int K>
class FDNT : public MultiProcessor<Processor>
{
public:
    static constexpr int MaximumLines = 256;
    using Lines = MList<MDelaySeparateRead<float>, 0>;

    MListT<Lines, MItemType::Object, 0, 2> lines;
    MStaticList<int, 2> blockLengths;
    int commonBlockLength = 0;
    MListT<MStaticList<float, 0>, MItemType::Object, 0, 2> inputGains;
    MListT<MStaticList<float, 0>, MItemType::Object, 0, 2> outputGains;
    MListT<MStaticList<float, 0>, MItemType::Object, 0, 2> feedbackGains;
    MListT<MStaticList<float, 0>, MItemType::Object, 0, 2> workBuffers;
    MStaticList<float, 0> matrix; // row-major: [i][j] weighs line j into line i
    int lineCount = 4;
    bool lineCountFixed = false;

    ~FDNT() override;
    void LoadParameters(MStringT<60> parameters) override;
    void UpdateRequirements(GeneratorSettings const& generator, Requirements& requirements) override;
    void Reset() override;
    int GetDelay(int channel) override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;

    // Fills dst (N x N) with one random orthogonal matrix drawn from the
    // settings: a Householder reflection or a permutation of 2 x 2 rotations.
    static void CreateRandomMatrix(float* dst, int n, Settings& settings);

private:
    void BuildMatrix(Settings& settings);
    // Reads every line into the work buffer, forms the output and applies
    // the loop gains (the steps every channel shares).
    void TapLines(int channel, float const* in, float* copy, float* out, float* work, int f);

    NodeSupport::ChannelTables tables;
};

extern template class FDNT<0>;
extern template class FDNT<1>;
} // namespace MRS
