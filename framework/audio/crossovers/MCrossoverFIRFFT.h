#pragma once

#include "containers/MList.h"
#include "crossovers/MCrossoverGeneralized.h"
#include "crossovers/MFIR.h"
#include "fft/MFFT.h"

// Splits one channel into N bands with one linear-phase FIR per band, run by
// FFT block convolution. Every band filter has the same length and delay,
// so the bands add back without phase distortion. Two designs:
//
//   Initialize             windowed-sinc low-passes LP_s at the splits (with
//                          hybrid set, each one's length follows Kaiser's
//                          estimate for a transition as wide as its split
//                          frequency): band 0 = LP_0, band b = LP_b (1 -
//                          LP_(b-1)), band N - 1 = 1 - LP_(N-2), the outer
//                          bands delayed to the middle bands' delay taps / 2.
//   InitializeByCrossover  every band has the magnitude of the same band of
//                          an IIR crossover (from its first T response
//                          samples), zero phase and the delay T / 2.
//
// Tap counts are powers of two (others are rounded up, at least 4); the FFT
// size is twice the tap count, and every band delays by B = taps samples of
// block queueing plus its filter delay: GetLatency() = 1.5 taps. Split
// frequencies are kept just below half the sample rate.
//
// Designs run in set-up (they allocate and plan FFTs); PrepareState fits a
// channel's state to the design and the largest block. ProcessSamplesFFT
// then runs on the audio thread without allocating (the band states hold
// their block scratch), on any thread; one channel state belongs to one
// thread at a time.
// Instances exist for float and double samples.
template <class T>
class MCrossoverFIRFFT
{
public:
    // One channel: the running state of every band's FIR.
    struct State
    {
        MList<typename MFIRFFT<T>::StateFFT, 0> bands;
    };

    MCrossoverFIRFFT() = default;
    MCrossoverFIRFFT(const MCrossoverFIRFFT&) = delete;
    MCrossoverFIRFFT& operator=(const MCrossoverFIRFFT&) = delete;

    // The direct design: bands - 1 ascending split frequencies (Hz). With
    // fewer than 2 bands there is no filter and band 0 is the input itself.
    void Initialize(int bands, const double* frequencies, double sampleRate, int taps, char hybrid);
    // The design from an initialised IIR crossover, with that crossover's
    // band count whatever bands says (a band outside its design cannot be
    // run).
    void InitializeByCrossover(int bands, MCrossoverGeneralized& crossover, int taps);

    // One fresh band state per band of the design, sized for blocks of up to
    // maximumBlock samples (set-up; states made for another design must be
    // prepared again).
    void PrepareState(State& state, int maximumBlock) const;
    // Band band of one channel; in and out may be the same array. A band
    // outside the design or a state not prepared for it gives silence.
    void ProcessSamplesFFT(State& state, int band, const T* in, T* out, int n);

    // The delay of every band in samples: (T + S) / 2 for T taps and FFT size S.
    int GetLatency() const;
    int GetBandCount() const noexcept { return bandCount; }
    const MFIRFFT<T>& GetFIR(int band) const { return *firs[band]; }

    // The transform of the band analysis in InitializeByCrossover.
    MFFT<T> fft;

private:
    void SetBandCount(int bands);

    int bandCount = 0;
    MList<MFIRFFT<T>, 0> firs;
};

extern template class MCrossoverFIRFFT<float>;
extern template class MCrossoverFIRFFT<double>;
