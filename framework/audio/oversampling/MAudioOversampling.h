#pragma once

#include "containers/MList.h"
#include "crossovers/MFIR.h"
#include "filters/MFilter.h"

// Runs a plug-in's signal processing at an integer multiple of the host's
// sample rate. Per host block and channel the caller upsamples the host
// samples into the channel state's oversampled input buffer (SetSource, or
// SetNullSource for a channel without input), processes n x factor samples
// from the input buffers into the output buffers, and filters and decimates
// each output buffer back into the host buffer (GetDestination). Two filter
// designs: a linear-phase windowed-sinc FIR run by FFT block convolution (the
// default; latency and tail from its length), or a cascade of ten low-pass
// biquads (a 20th-order Butterworth) without latency. A factor below 2 turns
// oversampling off: the buffers then carry the host samples unchanged.
//
// The plug-in core owns the oversampler and one State per channel. The
// Initialize calls, ClearState and ReserveState belong to set-up (the main
// thread); after every rebuild each state is cleared and reserved for the
// largest host block. The processing calls run on the audio thread and
// allocate nothing for blocks up to the reserved size. One thread at a time.
class MAudioOversampling
{
public:
    static constexpr int MaximumSections = 10;

    // One channel's filter memories and oversampled buffers, owned by the
    // caller. The buffers hold n x factor samples after each SetSource.
    struct State
    {
        MFIRFFT<float>::StateFFT upFIR;
        MFIRFFT<float>::StateFFT downFIR;
        MFilterState upIIR[MaximumSections];
        MFilterState downIIR[MaximumSections];
        MStaticList<float, 0> input;
        MStaticList<float, 0> output;
    };

    MAudioOversampling();

    // Stores the settings and rebuilds the filters when the sample rate (by
    // 1e-10 or more), the factor or the linear-phase choice changed; returns
    // 1 then, else 0. States are not touched: the caller clears them.
    char Initialize(double sampleRate, int factor, char linearPhase);
    // Builds the filters for the stored settings; nothing for a factor below
    // 2 or a sample rate that is not a positive number.
    void Initialize();

    // Fresh filter memories for the current design (the buffers are kept).
    void ClearState(State& state) const;
    // Sizes the state's buffers and filter queues for host blocks of up to
    // maximumBlock samples, so that processing allocates nothing.
    void ReserveState(State& state, int maximumBlock) const;

    // Latency and tail in host samples, as reported to the host.
    int GetLatency() const;
    int GetTailSize() const;

    // Upsamples n host samples into the input buffer and clears the output
    // buffer. A null source gives silence without advancing the up filter.
    void SetSource(State& state, const float* source, int n);
    // Clears the output buffer to n x factor samples; nothing else.
    void SetNullSource(State& state, int n);
    // Filters the output buffer and decimates it into n host samples,
    // replacing the destination or adding to it when add is set.
    void GetDestination(State& state, float* destination, int n, char add);

    double GetSampleRate() const noexcept { return sampleRate; }
    int GetFactor() const noexcept { return factor; }
    bool IsLinearPhase() const noexcept { return linearPhase; }
    const MFIRFFT<float>& GetFIR() const noexcept { return fir; }
    const MFilter* GetSections() const noexcept { return sections; }
    int GetSectionCount() const noexcept { return sectionCount; }

private:
    bool Active() const noexcept { return factor >= 2; }
    int Factor() const noexcept { return factor >= 2 ? factor : 1; }

    MFIRFFT<float> fir;
    MFilter sections[MaximumSections];
    int sectionCount = MaximumSections;
    double sampleRate = 0.0;
    int factor = 1;
    bool linearPhase = true;
};
