#include "crossovers/MCrossoverFIRFFT.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <type_traits>

#include <xmmintrin.h>

namespace
{
// Tap counts of the designs: powers of two, at least 4 (the outer bands move
// by a quarter of them).
int DesignTaps(int taps)
{
    return static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::clamp(taps, 4, 1 << 24))));
}

// The magnitude of one bin. The float form takes the square root from the
// reciprocal-square-root estimate refined by one Newton step and gives 0
// below the smallest normal float; the double form is exact.
inline float Magnitude(float re, float im)
{
    const float x = re * re + im * im;
    if (!(x >= FLT_MIN))
        return 0.0f;
    const float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
    return 0.5f * x * r * (3.0f - x * r * r);
}
inline double Magnitude(double re, double im)
{
    return std::sqrt(re * re + im * im);
}
} // namespace

template <class T>
void MCrossoverFIRFFT<T>::SetBandCount(int bands)
{
    bandCount = bands;
    firs.SetCount(std::max(bands, 0), true);
}

template <class T>
void MCrossoverFIRFFT<T>::Initialize(int bands, const double* frequencies, double sampleRate, int taps, char hybrid)
{
    if (bands < 2)
    {
        SetBandCount(std::max(bands, 0));
        firs.DeleteAllFrom(0);
        return;
    }
    SetBandCount(bands);
    const int n = DesignTaps(taps);
    const double rate = static_cast<float>(sampleRate);
    // A split at or above half the sample rate is kept just below it.
    const double highest = MFilter::MaximumFrequencyRatio * rate;
    for (int s = 0; s + 1 < bands; ++s)
    {
        double f = static_cast<float>(frequencies[s]);
        if (std::isfinite(rate) && rate > 0.0)
            f = std::fmin(f, highest);
        firs[s]->InitializeLowPass(f, rate, n / 2, hybrid ? f : -1.0, 1);
    }
    // The top band: the complement of the highest low-pass.
    firs[bands - 1]->CopyDesignFrom(*firs[bands - 2]);
    firs[bands - 1]->Invert();
    // The middle bands: LP_b (1 - LP_(b-1)), twice the low-pass delay.
    for (int b = bands - 2; b >= 1; --b)
    {
        firs[b]->SetTapCount(n);
        firs[b]->InitializeFFT();
        firs[b - 1]->MultiplyFFTWithInverse(*firs[b]);
    }
    // The outer bands are moved by n / 4 to the same delay n / 2. All their
    // n / 2 + 1 taps move (the last one too), so that the move is a pure delay.
    for (int b : {bands - 1, 0})
    {
        MFIRFFT<T>& fir = *firs[b];
        const int length = fir.GetTapCount();
        fir.SetTapCount(n);
        T* p = fir.GetTaps();
        std::memmove(p + n / 4, p, static_cast<size_t>(std::min(length, n - n / 4)) * sizeof(T));
        std::fill(p, p + n / 4, T(0));
        fir.InitializeFFT();
    }
}

template <class T>
void MCrossoverFIRFFT<T>::InitializeByCrossover(int, MCrossoverGeneralized& crossover, int taps)
{
    const int bands = crossover.GetBandCount();
    if (bands < 2)
    {
        SetBandCount(std::max(bands, 0));
        firs.DeleteAllFrom(0);
        return;
    }
    SetBandCount(bands);
    const int n = taps < 3 ? std::max(taps, 1) : static_cast<int>(std::bit_ceil(static_cast<unsigned>(taps)));
    // B = S / 2 = n: the band analysis works on n samples.
    fft.SetSize(n);
    // One local state for every band: each band's chain starts from silence
    // in its own slots; it is released with the scope, also on an exception.
    MCrossoverGeneralized::State analysis;
    for (int b = 0; b < bands; ++b)
    {
        MFIRFFT<T>& fir = *firs[b];
        fir.SetTapCount(n);
        T* h = fir.GetTaps();
        std::fill(h, h + n, T(0));
        h[0] = T(1);
        crossover.ProcessNoAP<T>(analysis, b, h, h, n);
        fft.Forward(h);
        for (int i = 0; i < n; ++i)
            h[i] *= T(0.5);
        if (2 * n >= 8)
            for (int k = 1; k < n / 2; ++k)
            {
                h[2 * k] = Magnitude(h[2 * k], h[2 * k + 1]);
                h[2 * k + 1] = T(0);
            }
        fft.Inverse(h);
        // Zero phase around index 0 becomes linear phase with delay n / 2.
        std::rotate(h, h + n / 2, h + n);
        fir.InitializeFFT();
    }
}

template <class T>
void MCrossoverFIRFFT<T>::PrepareState(State& state, int maximumBlock) const
{
    state.bands.SetCount(firs.GetCount(), true);
    for (int b = 0; b < firs.GetCount(); ++b)
    {
        typename MFIRFFT<T>::StateFFT& band = *state.bands[b];
        band.Reset();
        firs[b]->Reserve(band, maximumBlock);
    }
}

template <class T>
void MCrossoverFIRFFT<T>::ProcessSamplesFFT(State& state, int band, const T* in, T* out, int n)
{
    if (n <= 0)
        return;
    if (firs.GetCount() == 0 && band == 0 && bandCount <= 1)
    {
        if (in != out)
            std::memmove(out, in, static_cast<size_t>(n) * sizeof(T));
        return;
    }
    if (band < 0 || band >= firs.GetCount() || band >= state.bands.GetCount())
    {
        std::fill(out, out + n, T(0));
        return;
    }
    firs[band]->ProcessSamplesFFT(*state.bands[band], in, out, n);
}

template <class T>
int MCrossoverFIRFFT<T>::GetLatency() const
{
    if (firs.GetCount() == 0)
        return 0;
    return (firs[0]->GetTapCount() + firs[0]->GetFFTSize()) / 2;
}

template class MCrossoverFIRFFT<float>;
template class MCrossoverFIRFFT<double>;
