#pragma once

#include "fft/MFFT.h"

#include <memory>

namespace MInterpolation
{
// Gaussian smoothing: 2R + 1 taps exp(-(2m / width)^2) for m = -R .. R,
// R = ceil(width), normalised to sum 1. ProcessWrapped treats the signal as
// periodic (the signal generator's shapes); ProcessSamples and
// ProcessMaximized pad it with R copies of its first value in front and of
// its last value behind, so its ends are not pulled towards zero (the
// analyzer's spectra). Each applies the kernel either directly (one scaled
// add per tap) or, for wide kernels, as a convolution through the FFT; both
// paths give the same result up to rounding.
//
// One object serves one thread at a time. Initialize allocates nothing;
// InitializeFFT and ProcessWrapped allocate only when the signal is longer
// or the kernel wider than any before. Reserve makes that room up front so
// that an owner on the audio thread never allocates. Instances exist for
// float.
template <class T>
class SmoothGauss
{
public:
    // Covers the analyzer's widest smoothing (1024 points).
    static constexpr int MaxRadius = 1024;
    // Above this radius ProcessWrapped uses the FFT when allowed.
    static constexpr int DirectRadiusLimit = 30;

    explicit SmoothGauss(int width);
    SmoothGauss(SmoothGauss const&) = delete;
    SmoothGauss& operator=(SmoothGauss const&) = delete;
    ~SmoothGauss();

    // Nothing when width and mix are unchanged (within 1e-10). Otherwise
    // the kernel for width (R = ceil(width), at most MaxRadius); a non-zero
    // mix blends the outer taps towards 1 (tap (1 - mix) + mix) before the
    // normalisation. A radius below 1 leaves no kernel.
    void Initialize(double width, double mix);
    // The working length for n samples: n + 2R, rounded up to a power of two
    // when fft is set, where it also prepares the kernel's spectrum. Keeps
    // the padded work buffer large enough.
    int InitializeFFT(int n, char fft);
    // Smooths n samples of a periodic signal (dst may be src). Radius 1 or
    // less copies.
    void ProcessWrapped(T* dst, T* src, int n, char allowFFT);
    // Smooths n samples of the edge-padded signal (out may be in). Radius 1
    // or less copies.
    void ProcessSamples(T* in, T* out, int n, char allowFFT);
    // Peak-preserving: out[j] is the largest neighbour of the padded signal
    // weighted by the Gaussian before its normalisation (centre weight 1),
    // so a narrow peak keeps its height and spreads into a Gaussian skirt
    // (out may be in). Radius 1 or less copies.
    void ProcessMaximized(T* out, T* in, int n, char allowFFT);
    // Room for signals of n samples and kernels up to MaxRadius on both
    // paths, including the FFT set-up: later calls allocate nothing. The
    // next FFT smoothing sets its transform up again (Reserve sizes it for
    // the longest signal).
    void Reserve(int n);
    // Whether Reserve(n) has made its room already (nothing to allocate).
    bool IsReserved(int n) const noexcept;

    int GetRadius() const { return radius; }
    double GetWidth() const { return width; }
    T const* GetTaps() const { return taps; }
    // The sum of the taps before their normalisation, 2S + 1.
    double GetKernelSum() const { return kernelSum; }

private:
    void EnsureWork(int floats);
    // The padded work buffer: R copies of the first value, the n values,
    // copies of the last value up to length.
    void Pad(T const* in, int n, int length);
    // Convolves the work buffer of length m with the kernel's spectrum.
    void ConvolveWork(int m);

    double width = -1.0;
    double mix = 0.0;
    int radius = 0;
    double kernelSum = 1.0;
    T taps[2 * MaxRadius + 1] = {};
    // The kernel spectrum is valid for this length and radius.
    int spectrumLength = 0;
    int spectrumRadius = -1;
    std::unique_ptr<T[]> work;
    int workCapacity = 0;
    std::unique_ptr<T[]> spectrum;
    int spectrumCapacity = 0;
    MFFT<T> fft;
};

extern template class SmoothGauss<float>;
} // namespace MInterpolation
