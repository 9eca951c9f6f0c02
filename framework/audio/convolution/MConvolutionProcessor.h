#pragma once

#include "containers/MList.h"
#include "convolution/MConvolution.h"
#include "convolution/MProcessorCrossFaded.h"

// One convolution engine and one state per channel (entry i of both lists
// together). Built on a set-up thread or by the generation task; run by the
// audio thread. Instantiated for <float, 3> and <float, 6>.
template <class T, int N>
class MConvolutionProcessorBase
{
public:
    MConvolutionProcessorBase() = default;
    MConvolutionProcessorBase(MConvolutionProcessorBase const&) = delete;
    MConvolutionProcessorBase& operator=(MConvolutionProcessorBase const&) = delete;
    // States go before engines: their stage tasks read the engines.
    ~MConvolutionProcessorBase();

    // Makes both lists channels long: surplus states (stopping their tasks)
    // and engines are destroyed, missing ones appended empty; existing
    // entries below channels stay as they are.
    void Allocate(int channels);

    MList<MConvolution<T, N>, 2> engines;
    MList<typename MConvolution<T, N>::State, 0> states;
};

// Multichannel convolution whose response is exchanged while audio runs:
// GenerateIR, supplied by the user, gives each engine of the spare
// processor its response (on a pool task, or in Initialize on the calling
// thread); the result is then cross-faded in over 50 ms. GenerateIR must
// catch its own exceptions; engines it leaves without a response pass their
// input through.
template <class T, int N>
class MConvolutionProcessor : public MProcessorCrossFaded<MConvolutionProcessorBase<T, N>>
{
public:
    using Processor = MConvolutionProcessorBase<T, N>;

    // Stops the spare's stage tasks, allocates one engine and state per
    // channel, runs GenerateIR and rebuilds the states.
    void GenerateProcessor(Processor& processor) override;
    void PerformProcessSamples(Processor& processor, const float* const* inputs, float* const* outputs, int count,
                               int channels) override;
    virtual void GenerateIR(Processor& processor) = 0;
};

extern template class MConvolutionProcessorBase<float, 3>;
extern template class MConvolutionProcessorBase<float, 6>;
extern template class MConvolutionProcessor<float, 3>;
extern template class MConvolutionProcessor<float, 6>;
