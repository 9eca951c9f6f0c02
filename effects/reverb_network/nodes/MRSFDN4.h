#pragma once

#include "containers/MArray.h"
#include "containers/MList.h"
#include "delays/MDelaySeparateRead.h"
#include "kernels/MDelayLineKernels.h"
#include "reverb_network/MRSProcessor.h"

namespace MRS
{
// A feedback delay network of four lines per channel: each line's output is
// mixed back into the four line inputs through a fixed orthogonal matrix
// (sparse here, scale 1/sqrt(2)), every line is attenuated so that a loop of
// its own length decays by 60 dB in the generator's length, the input is
// spread over the lines with generated input coefficients (unit energy) and
// the output sums the lines with generated output coefficients scaled by the
// power law (K = 0, sqrt(1 - G^2)) or the amplitude law (K = 1, 1 - G).
// No direct path, no parameters, no children ("fdn4", "xfdn4"); also the
// block of the sparse reverb rings, which call ProcessFDN and
// ProcessFeedbackSamples directly. Processes in steps of at most the
// shortest line (and 1024 samples); audio thread, allocation-free.
template <int K>
class FDN4T : public Processor
{
public:
    using Lines = MArray<MDelaySeparateRead<float>, 4>;
    using Gains = MArray<float, 4>;

    MListT<Lines, MItemType::Object, 0, 2> lines;
    MStaticList<int, 2> blockLengths;
    MStaticList<Gains, 2> inputGains;
    MStaticList<Gains, 2> outputGains;
    MStaticList<Gains, 2> feedbackGains; // loop gain times the matrix scale
    // The three gains of a channel as the four-line step takes them (output,
    // input, feedback), for ProcessLines: made by InitializeFDN, remade by
    // UpdateStepGains after an owner changes the gains.
    MStaticList<MArray<float, 12>, 2> stepGains;
    // The room past each line's end (ReserveSpare) that the owner takes
    // right after InitializeFDN: a line set up from empty reserves it with
    // its ring, in one block, rather than growing (and copying) again.
    int spareRoom = 0;

    ~FDN4T() override;
    void UpdateRequirements(GeneratorSettings const& generator, Requirements& requirements) override;
    void Reset() override;
    int GetDelay(int channel) override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;
    // Replaces d0..d3 by the new line inputs of the samples (in: the node's
    // input).
    virtual void PerformFeedbackMatrix(int channel, float const* in, float* d0, float* d1, float* d2, float* d3,
                                       int samples);

    // Takes the channel's four delays, inputs and outputs and sets up its
    // lines and gains.
    void InitializeFDN(int channel, Settings& settings, float matrixScale);
    // Takes the channel's gains into stepGains.
    void UpdateStepGains(int channel);
    // Reads the four lines into d0..d3, forms the output (or adds it), then
    // the four new line inputs in d0..d3. out must not be in.
    void ProcessFDN(int channel, float const* in, float* out, float* d0, float* d1, float* d2, float* d3, int samples,
                    char accumulate);
    // Writes d0..d3 into the four lines.
    void ProcessFeedbackSamples(int channel, float const* d0, float const* d1, float const* d2, float const* d3,
                                int samples);

    // Whether the class's matrix is the dense one (FDN4DenseT).
    static constexpr bool DenseMatrix = false;
    // ProcessFDN with the sparse (Dense false) or the dense matrix, in one
    // pass that reads the lines where their samples lie instead of copying
    // them into d0..d3 first: the same values, in the same order of
    // operations. For owners that know the class of the block (the sparse
    // reverb rings); out, in, d0..d3 and the lines do not overlap.
    // The step where no line's read wraps (the usual case at short blocks)
    // is inline: its owners run it once per block and chunk, where a call's
    // set-up costs as much as the step's 32 samples.
    template <bool Dense>
    void ProcessLines(int channel, float const* in, float* out, float* d0, float* d1, float* d2, float* d3, int samples,
                      char accumulate)
    {
        Lines& four = lines[channel];
        MDelaySeparateRead<float>& l0 = four[0];
        MDelaySeparateRead<float>& l1 = four[1];
        MDelaySeparateRead<float>& l2 = four[2];
        MDelaySeparateRead<float>& l3 = four[3];
        if (samples > 0 && samples <= l0.ReadRun() && samples <= l1.ReadRun() && samples <= l2.ReadRun() &&
            samples <= l3.ReadRun())
        {
            MDelayLines_FourLineStep_FloatPtr(out, d0, d1, d2, d3, l0.ReadPointer(), l1.ReadPointer(), l2.ReadPointer(),
                                              l3.ReadPointer(), in, stepGains[channel].begin(), samples, Dense,
                                              accumulate);
            l0.SkipRead(samples);
            l1.SkipRead(samples);
            l2.SkipRead(samples);
            l3.SkipRead(samples);
            return;
        }
        ProcessLinesInPieces<Dense>(channel, in, out, d0, d1, d2, d3, samples, accumulate);
    }
    // ProcessLines where some line's read wraps within the samples.
    template <bool Dense>
    void ProcessLinesInPieces(int channel, float const* in, float* out, float* d0, float* d1, float* d2, float* d3,
                              int samples, char accumulate);

    // Where the four-line step puts the new inputs of line j: run[j]
    // samples from at[j] on, the rest from wrap[j] on (the start of the
    // ring at[j] lies in; run[j] at least the step's samples for an array).
    struct Targets
    {
        float* at[4];
        float* wrap[4];
        int run[4];
    };
};

// The four-line network with the dense matrix (twice a cyclic permutation
// minus all ones, scale 0.5): "fdn4d", "xfdn4d". Same ownership and
// threading as FDN4T.
template <int K>
class FDN4DenseT : public FDN4T<K>
{
public:
    static constexpr bool DenseMatrix = true;

    void Initialize(int channel, Settings& settings) override;
    void PerformFeedbackMatrix(int channel, float const* in, float* d0, float* d1, float* d2, float* d3,
                               int samples) override;
};

extern template class FDN4T<0>;
extern template class FDN4T<1>;
extern template class FDN4DenseT<0>;
extern template class FDN4DenseT<1>;
} // namespace MRS
