/*
 * Designs odd-length low-pass filters and applies them by block convolution in the frequency
 * domain. InitializeLowPass, ApplyWindowing and Invert change the taps alone, so InitializeFFT has
 * to follow them before the spectrum matches. ProcessSamplesFFT queues input into half-FFT blocks,
 * multiplies each block's spectrum by the stored one, adds the previous tail and delivers from an
 * output queue. The running samples live in the caller's StateFFT, apart from the design.
 */
#include "crossovers/MFIR.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

#include "memory/MTemp.h"

template <class T>
void MFIR<T>::SetTapCount(int count)
{
    taps.SetCountZeroIfChanged(std::max(count, 0));
}

template <class T>
void MFIR<T>::InitializeLowPass(double cutoff, double sampleRate, int count, double transition, char window)
{
    // Setting the lowest bit makes the count odd, which gives the filter a centre tap: 64 becomes
    // 65 and 0 becomes 1.
    const int t = std::max(count, 0) | 1;
    activeLength = t;
    SetTapCount(t);
    if (transition > 0.0)
    {
        const double estimate = 180.0 * sampleRate / (transition * 14.357078426905355);
        // With 44100 Hz and a transition of 1000 Hz the estimate is 552.9, hence 553 taps. It is
        // compared as a double, so a huge estimate from a tiny transition is never converted to
        // int.
        if (estimate < t)
            activeLength = std::min(t, static_cast<int>(estimate) | 1);
    }
    T* p = taps.GetData();
    std::fill(p, p + t, T(0));
    const int centre = (t - 1) / 2;
    const double a = 2.0 * cutoff / sampleRate;
    // The sinc formula is 0 / 0 at the centre, so its limit a is set directly.
    p[centre] = static_cast<T>(a);
    for (int i = 1; i <= (activeLength - 1) / 2; ++i)
    {
        const T v = static_cast<T>(std::sin(a * i * std::numbers::pi) / (i * std::numbers::pi));
        p[centre - i] = v;
        p[centre + i] = v;
    }
    if (window)
        ApplyWindowing(MSignalWindowType::Kaiser);
}

template <class T>
void MFIR<T>::ApplyWindowing(MSignalWindowType::Enum type)
{
    const int t = taps.GetCount();
    const int l = activeLength;
    if (l <= 0 || l > t)
        return;
    window.Actualise(l, type, 0);
    const float* w = window.GetValues();
    // With t = 65 and l = 33 the window covers taps 16 to 48, evenly around tap 32.
    T* p = taps.GetData() + (t - l) / 2;
    for (int j = 0; j < l; ++j)
        p[j] *= w[j];
}

template <class T>
void MFIR<T>::Invert()
{
    const int t = taps.GetCount();
    const int l = activeLength;
    if (t <= 0)
        return;
    T* p = taps.GetData();
    if (l > 0 && l <= t)
        for (int i = (t - l) / 2; i < (t + l) / 2; ++i)
            p[i] = -p[i];
    // Comes after the negation, or the 1 would change sign too.
    p[t / 2] += T(1);
}

template <class T>
void MFIRFFT<T>::MultiplyFFTWithInverse(MFIRFFT& other)
{
    const int s = other.fftSize;
    if (s < 2)
        return;
    const int t = this->taps.GetCount();
    MTemp temp(s * static_cast<int>(sizeof(T)));
    T* complement = temp.Take<T>(s);
    std::fill(complement, complement + s, T(0));
    const T* h = this->taps.GetData();
    // Starts from the taps rather than this filter's own spectrum, whose size may differ from
    // other's.
    for (int i = 0; i < std::min(t, s); ++i)
        complement[i] = -h[i];
    if (t > 0 && t / 2 < s)
        complement[t / 2] += T(1);
    other.fft.Forward(complement);
    T* spectrum = other.spectrum.GetData();
    // Forward yields twice the plain DFT, hence the halving. The first two values are DC and
    // Nyquist, both real, so they are multiplied separately and not as one complex pair.
    spectrum[0] *= T(0.5) * complement[0];
    spectrum[1] *= T(0.5) * complement[1];
    for (int k = 1; k < s / 2; ++k)
    {
        const T re = T(0.5) * complement[2 * k], im = T(0.5) * complement[2 * k + 1];
        const T sr = spectrum[2 * k], si = spectrum[2 * k + 1];
        spectrum[2 * k] = sr * re - si * im;
        spectrum[2 * k + 1] = sr * im + si * re;
    }
}

template <class T>
void MFIRFFT<T>::CopyDesignFrom(const MFIRFFT& other)
{
    this->taps = other.taps;
    this->activeLength = other.activeLength;
    this->window = other.window;
    spectrum = other.spectrum;
    fftSize = other.fftSize;
    fft.SetSize(other.fft.GetSize());
    fft.normalise = other.fft.normalise;
    fft.outputScale = other.fft.outputScale;
}

template <class T>
void MFIRFFT<T>::StateFFT::Reset() noexcept
{
    input.Clear();
    output.Clear();
    std::fill(overlap.begin(), overlap.end(), T(0));
    prime = 1;
}

template <class T>
void MFIRFFT<T>::InitializeFFT()
{
    const int t = this->taps.GetCount();
    // At least 2, so that a one-tap filter still works in blocks of 1.
    const int needed = std::max(2 * t - 2, 2);
    // 65 taps need 128, so a block of 64 samples plus a tail of 64 just fits and nothing wraps
    // round.
    const int s = static_cast<int>(std::bit_ceil(static_cast<unsigned>(needed)));
    fft.SetSize(s);
    fftSize = s;
    spectrum.SetCountZeroIfChanged(s);
    T* p = spectrum.GetData();
    std::fill(p, p + s, T(0));
    std::copy(this->taps.GetData(), this->taps.GetData() + std::min(t, s), p);
    fft.Forward(p);
    for (int i = 0; i < s; ++i)
        p[i] *= T(0.5);
}

template <class T>
void MFIRFFT<T>::Reserve(StateFFT& state, int maximumBlock) const
{
    const int b = fftSize / 2;
    if (state.overlap.GetCount() < b)
        state.overlap.SetCountZeroIfChanged(b);
    state.input.Reserve(b + std::max(maximumBlock, 0));
    state.output.Reserve(b + std::max(maximumBlock, 0));
    if (state.block.GetCount() < fftSize)
        state.block.SetCountZeroIfChanged(fftSize);
}

template <class T>
void MFIRFFT<T>::ProcessSamplesFFT(StateFFT& state, const T* in, T* out, int n)
{
    if (n <= 0)
        return;
    const int s = fftSize;
    const int b = s / 2;
    // Before InitializeFFT there is no spectrum, and samples pass unfiltered and undelayed.
    if (b < 1)
    {
        if (in != out)
            std::memmove(out, in, static_cast<size_t>(n) * sizeof(T));
        return;
    }
    if (state.overlap.GetCount() < b)
        state.overlap.SetCountZeroIfChanged(b);
    if (state.block.GetCount() < s)
        state.block.SetCountZeroIfChanged(s);
    if (state.prime)
    {
        state.prime = 0;
        state.output.Put(T(0), b);
    }
    state.input.Put(in, n);
    if (state.input.GetCount() >= b)
    {
        T* block = state.block.GetData();
        const T* h = spectrum.GetData();
        T* overlap = state.overlap.GetData();
        while (state.input.GetCount() >= b)
        {
            state.input.Get(block, b);
            // The zero half makes room for the filter's tail, which would otherwise wrap onto the
            // block's start.
            std::fill(block + b, block + s, T(0));
            fft.Forward(block);
            block[0] *= T(0.5) * h[0];
            block[1] *= T(0.5) * h[1];
            for (int k = 1; k < b; ++k)
            {
                const T re = T(0.5) * block[2 * k], im = T(0.5) * block[2 * k + 1];
                const T hr = h[2 * k], hi = h[2 * k + 1];
                block[2 * k] = re * hr - im * hi;
                block[2 * k + 1] = re * hi + im * hr;
            }
            fft.Inverse(block); // scaled by 1/S
            for (int i = 0; i < b; ++i)
                block[i] += overlap[i];
            state.output.Put(block, b);
            std::copy(block + b, block + s, overlap);
        }
    }
    // Once primed, and while the FFT size stays the same, both queues together hold b samples
    // between calls, so n are always ready. With b = 64 and n = 100, one block leaves 36 waiting
    // and 128 ready; 100 go out and 28 + 36 = 64 remain.
    state.output.Get(out, n);
}

template class MFIR<float>;
template class MFIR<double>;
template class MFIRFFT<float>;
template class MFIRFFT<double>;
