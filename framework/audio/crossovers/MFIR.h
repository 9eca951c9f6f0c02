#pragma once

#include "containers/MList.h"
#include "crossovers/MArrayQueue.h"
#include "fft/MFFT.h"
#include "fft/MSignalWindow.h"

// A linear-phase FIR filter: an odd number of taps, of which the central
// activeLength are non-zero, designed as a windowed-sinc low-pass. Owns its
// taps and its window table (type Hann and a Kaiser attenuation of 170 dB
// until a design asks for another); one thread at a time; designs run in
// set-up.
template <class T>
class MFIR
{
public:
    // Resizes the taps: growing appends zero taps, shrinking keeps the first.
    void SetTapCount(int taps);

    // Windowed-sinc low-pass: taps | 1 taps (odd) around the centre, the
    // normalised cut-off 2 cutoff / sampleRate. A transition above 0 limits
    // the active length to Kaiser's estimate for 180 dB; with window set the
    // active taps are shaped by the Kaiser window.
    void InitializeLowPass(double cutoff, double sampleRate, int taps, double transition, char window);
    // Multiplies the central active taps by a window of their length and the
    // given type (the window table is rebuilt when its length or type
    // differs).
    void ApplyWindowing(MSignalWindowType::Enum type);
    // Turns the low-pass h into its complement: the active taps negated, then
    // 1 added at the centre tap (the filter delta - h).
    void Invert();

    int GetTapCount() const noexcept { return taps.GetCount(); }
    int GetActiveLength() const noexcept { return activeLength; }
    const T* GetTaps() const noexcept { return taps.GetData(); }
    // For designs that write the taps themselves.
    T* GetTaps() noexcept { return taps.GetData(); }

    // The window table; its kaiserAttenuation is the Kaiser form's parameter.
    MSignalWindow<float> window;

protected:
    MStaticList<T, 0> taps;
    int activeLength = 0;
};

// An FIR together with the spectrum of its zero-padded taps, applied by
// overlap-add FFT convolution in blocks of B = S / 2 samples (S the FFT size,
// at least 2 (taps - 1) and at least 2). One filter serves any number of
// channels, each with its own StateFFT; every pass delays by B samples of
// block queueing plus the filter's own delay.
//
// InitializeFFT makes the transform's set-up (never on the audio thread).
// ProcessSamplesFFT runs on the audio thread; it allocates nothing once
// Reserve has sized the state for the largest block (or the state has seen
// it). Its block scratch is the state's own (one FFT block), not pooled
// scratch: a thread's pooled caches start empty, so an audio thread new to
// the state (a host moving the instance to another of its threads, a state
// handed to the audio thread by a rebuild) would otherwise allocate in its
// first block. A filter and its states belong to one thread at a time.
template <class T>
class MFIRFFT : public MFIR<T>
{
public:
    // One channel's running state: samples waiting for a full block,
    // filtered samples not yet delivered, the overlap tail of the last block,
    // the transform's block scratch and the flag that makes the first pass
    // deliver B zeros first.
    struct StateFFT
    {
        MArrayQueue<T> input;
        MArrayQueue<T> output;
        MStaticList<T, 0> overlap;
        MStaticList<T, 0> block;
        char prime = 1;

        // Back to a fresh state: queues emptied (their storage kept), overlap
        // zeroed, the start flag set.
        void Reset() noexcept;
    };

    MFIRFFT() = default;
    MFIRFFT(const MFIRFFT&) = delete;
    MFIRFFT& operator=(const MFIRFFT&) = delete;

    // Computes the FFT size and the spectrum of the current taps.
    void InitializeFFT();
    // Multiplies other's spectrum by the spectrum of this filter's
    // complement delta - h (delta at the centre tap), taken at other's FFT
    // size: other becomes other times (1 - this). Scratch from the pooled
    // MTemp buffers (set-up).
    void MultiplyFFTWithInverse(MFIRFFT& other);
    // Takes other's taps, active length, window, spectrum, FFT size and FFT
    // settings (set-up).
    void CopyDesignFrom(const MFIRFFT& other);
    // Filters n samples; in and out may be the same array.
    void ProcessSamplesFFT(StateFFT& state, const T* in, T* out, int n);
    // Sizes the state's queues, overlap and the block scratch for blocks of
    // up to maximumBlock samples (set-up).
    void Reserve(StateFFT& state, int maximumBlock) const;

    int GetFFTSize() const noexcept { return fftSize; }
    // The plain DFT of the zero-padded taps in the packed layout: DC, Nyquist,
    // then real and imaginary part of bins 1 .. S/2 - 1.
    const T* GetSpectrum() const noexcept { return spectrum.GetData(); }

private:
    MStaticList<T, 0> spectrum;
    int fftSize = 0;
    MFFT<T> fft; // scales inverse transforms by 1/S
};

extern template class MFIR<float>;
extern template class MFIR<double>;
extern template class MFIRFFT<float>;
extern template class MFIRFFT<double>;
