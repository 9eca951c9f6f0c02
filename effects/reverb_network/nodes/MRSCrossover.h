#pragma once

#include "containers/MList.h"
#include "crossovers/MCrossoverFIRFFT.h"
#include "crossovers/MCrossoverGeneralized.h"
#include "reverb_network/MRSProcessor.h"
#include "reverb_network/nodes/MRSNodeSupport.h"

namespace MRS
{
// Splits its input into frequency bands, runs band i through child i and
// adds the processed bands back up ("cross" with N = 0: the IIR band
// splitter; "crosslp" with N = 1: linear-phase FIR bands designed from the
// same splitter, delayed by 1.5 x their tap count). Parameters: the slope in
// dB/oct, for "crosslp" the FIR length at 48 kHz, then up to 32 ascending
// split frequencies; missing ones are spread on the logarithmic axis up to
// 20 kHz. At most 32 bands; further children are kept but get no band.
//
// The design is rebuilt at every Initialize; each channel's filter
// memories persist until Reset. Initialize sizes every state for blocks of
// up to the chunk limit, so processing on the audio thread allocates
// nothing (band and conversion buffers come from the chunk scratch).
template <int N>
class CrossoverT : public MultiProcessor<Processor>
{
public:
    static constexpr int MaximumBands = 32;

    int slope = 24;      // dB per octave
    int firLength = 512; // taps at 48000 Hz
    double frequencies[MaximumBands] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    MCrossoverGeneralized crossover;
    MList<MCrossoverGeneralized::StateOptimized<double>, 0> states;
    MCrossoverFIRFFT<double> firCrossover;
    MList<MCrossoverFIRFFT<double>::State, 0> firStates;

    // The IIR slope type of a slope in dB per octave.
    static MCrossoverGeneralizedType::Enum TypeOf(int slope) noexcept;
    // The FIR tap count for a length at 48 kHz and a sample rate: the power
    // of two nearest to the scaled length, ties to the smaller.
    static int TapsOf(int firLength, double sampleRate) noexcept;

    void LoadParameters(MStringT<60> parameters) override;
    void Reset() override;
    int GetDelay(int channel) override;
    void Initialize(int channel, Settings& settings) override;
    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;

private:
    int BandCount() const noexcept;
    // Whether the channel's states fit the current design.
    bool Ready(int channel) const noexcept;
    // Band band of the channel from the double input, as double.
    void Split(int channel, int band, double const* in, double* out, int samples);
    void ProcessChunk(int channel, float* in, float* out, int samples);
    void ProcessMultiChunk(float** in, float** out, int samples, int channels);

    int designedBands = 0;       // bands of the current design, 0 before any
    MStaticList<int, 2> firTaps; // per channel: taps its FIR states were prepared for
    int designTaps = 0;
    NodeSupport::ChannelTables tables;
};

extern template class CrossoverT<0>;
extern template class CrossoverT<1>;
} // namespace MRS
