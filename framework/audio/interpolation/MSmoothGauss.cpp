/*
 * Builds a normalised Gaussian kernel and applies it to blocks of samples. Each processing method
 * first has InitializeFFT size the work buffer, then copies the signal there with r extra samples
 * on both sides, and only then writes the output, which is why input and output may be the same
 * array. Narrow kernels are summed tap by tap, while wide ones may go through ConvolveWork, which
 * needs the spectrum that InitializeFFT keeps. Changing the kernel or reserving room marks that
 * spectrum as stale.
 */
#include "interpolation/MSmoothGauss.h"

#include "kernels/MArrayKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace MInterpolation
{
namespace
{
int NextPowerOfTwo(int n)
{
    int m = 1;
    while (m < n)
        m <<= 1;
    return m;
}
} // namespace

template <class T>
SmoothGauss<T>::SmoothGauss(int width_)
{
    Initialize(width_, 0.0);
}

template <class T>
SmoothGauss<T>::~SmoothGauss() = default;

template <class T>
void SmoothGauss<T>::Initialize(double width_, double mix_)
{
    if (std::fabs(width_ - width) < 1e-10 && std::fabs(mix_ - mix) < 1e-10)
        return;
    width = width_;
    mix = mix_;
    int r = width_ > 0.0 ? static_cast<int>(std::ceil(width_)) : 0;
    radius = std::min(r, MaxRadius);
    // The width can change while the rounded radius stays the same, so the radius alone would not
    // reveal a stale spectrum; -1 matches no radius.
    spectrumRadius = -1;
    kernelSum = 1.0;
    if (radius < 1)
    {
        radius = 0;
        return;
    }
    double values[2 * MaxRadius + 1];
    double sum = 0.0;
    for (int m = -radius; m <= radius; ++m)
    {
        // The divisor is the full width even when the radius was capped. For width 4 the outermost
        // tap is exp(-4), about 0.018, and a mix of 0.5 lifts it to about 0.509; for width 2048
        // the kernel is cut at 1024, where the tap is still about 0.37.
        double const a = 2.0 * m / width_;
        double tap = std::exp(-a * a);
        if (m != 0 && mix_ != 0.0)
            tap = tap * (1.0 - mix_) + mix_;
        values[m + radius] = tap;
        sum += tap;
    }
    kernelSum = sum;
    for (int i = 0; i <= 2 * radius; ++i)
        taps[i] = static_cast<T>(values[i] / sum);
}

template <class T>
void SmoothGauss<T>::EnsureWork(int floats)
{
    if (floats <= workCapacity)
        return;
    // The old contents are dropped, so room has to be made before the buffer is filled and
    // pointers to it have to be fetched afterwards.
    work.reset(new T[floats]);
    workCapacity = floats;
}

template <class T>
int SmoothGauss<T>::InitializeFFT(int n, char useFFT)
{
    // n outputs of 2r + 1 taps read n + 2r samples. With n = 1000 and r = 40 that is 1080, which
    // the FFT path rounds up to 2048.
    int const direct = n + 2 * radius;
    if (!useFFT)
    {
        EnsureWork(direct);
        return direct;
    }
    int const m = NextPowerOfTwo(direct);
    EnsureWork(m);
    if (m == spectrumLength && radius == spectrumRadius)
        return m;
    fft.SetSize(m);
    fft.normalise = 1;
    fft.outputScale = 1.0f;
    if (m > spectrumCapacity)
    {
        spectrum.reset(new T[m]);
        spectrumCapacity = m;
    }
    T* k = spectrum.get();
    std::fill(k, k + m, T(0));
    // The kernel starts at index 0 instead of being centred, which delays the convolution by r
    // samples; callers allow for this when they copy the result out.
    std::copy(taps, taps + 2 * radius + 1, k);
    fft.Forward(k);
    for (int i = 0; i < m; ++i)
        k[i] *= T(0.5);
    spectrumLength = m;
    spectrumRadius = radius;
    return m;
}

template <class T>
void SmoothGauss<T>::Reserve(int n)
{
    // Sizing for MaxRadius rather than the current radius lets later Initialize calls widen the
    // kernel without outgrowing the buffers.
    int const m = NextPowerOfTwo(n + 2 * MaxRadius);
    EnsureWork(m);
    if (m > spectrumCapacity)
    {
        spectrum.reset(new T[m]);
        spectrumCapacity = m;
    }
    fft.SetSize(m);
    // The kernel's spectrum is for another transform length now.
    spectrumLength = 0;
}

template <class T>
bool SmoothGauss<T>::IsReserved(int n) const noexcept
{
    int const m = NextPowerOfTwo(n + 2 * MaxRadius);
    return workCapacity >= m && spectrumCapacity >= m;
}

template <class T>
void SmoothGauss<T>::ProcessWrapped(T* dst, T* src, int n, char allowFFT)
{
    int const r = radius;
    if (n <= 0)
        return;
    if (r <= 1)
    {
        if (dst != src)
            std::memmove(dst, src, sizeof(T) * static_cast<std::size_t>(n));
        return;
    }
    bool const useFFT = allowFFT && r > DirectRadiusLimit;
    int const m = InitializeFFT(n, useFFT ? 1 : 0);
    // The loop below also works when the radius exceeds the signal: for n = 10 and r = 31 the
    // first index is -21, which wraps to 9.
    T* p = work.get();
    // src[n - R .. n - 1], src, then src again from its start (wrapping).
    for (int i = 0; i < r; ++i)
        p[i] = src[((n - r + i) % n + n) % n];
    std::memcpy(p + r, src, sizeof(T) * static_cast<std::size_t>(n));
    for (int i = r + n, j = 0; i < m; ++i, ++j)
        p[i] = src[j % n];
    if (!useFFT)
    {
        std::fill(dst, dst + n, T(0));
        for (int i = 0; i <= 2 * r; ++i)
            MArray_MultiplyAdd_FloatPtr(dst, p + i, n, taps[i]);
        return;
    }
    ConvolveWork(m);
    // Output j sits at 2r + j: r samples of front padding plus r of kernel delay. These positions
    // read only work samples j to j + 2r, so the circular wrap of the transform does not reach
    // them.
    std::memcpy(dst, p + 2 * r, sizeof(T) * static_cast<std::size_t>(n));
}

template <class T>
void SmoothGauss<T>::ConvolveWork(int m)
{
    T* p = work.get();
    fft.Forward(p);
    T const* k = spectrum.get();
    // The first two slots are separate real bins and are multiplied on their own; from index 2 on,
    // pairs hold the real and imaginary parts of one bin.
    p[0] = p[0] * T(0.5) * k[0];
    p[1] = p[1] * T(0.5) * k[1];
    for (int i = 2; i < m; i += 2)
    {
        T const re = p[i] * T(0.5);
        T const im = p[i + 1] * T(0.5);
        p[i] = re * k[i] - im * k[i + 1];
        p[i + 1] = re * k[i + 1] + im * k[i];
    }
    fft.Inverse(p);
}

template <class T>
void SmoothGauss<T>::Pad(T const* in, int n, int length)
{
    T* p = work.get();
    int const r = radius;
    std::fill(p, p + r, in[0]);
    std::memcpy(p + r, in, sizeof(T) * static_cast<std::size_t>(n));
    std::fill(p + r + n, p + length, in[n - 1]);
}

template <class T>
void SmoothGauss<T>::ProcessSamples(T* in, T* out, int n, char allowFFT)
{
    int const r = radius;
    if (n <= 0)
        return;
    if (r <= 1)
    {
        if (out != in)
            std::memmove(out, in, sizeof(T) * static_cast<std::size_t>(n));
        return;
    }
    bool const useFFT = allowFFT && r > DirectRadiusLimit;
    int const m = InitializeFFT(n, useFFT ? 1 : 0);
    T* p = work.get();
    if (!useFFT)
    {
        Pad(in, n, n + 2 * r);
        // The first tap overwrites out, so it needs no clearing before the remaining taps are
        // added.
        MArray_Multiply_FloatPtr(out, p, n, taps[0]);
        for (int i = 1; i <= 2 * r; ++i)
            MArray_MultiplyAdd_FloatPtr(out, p + i, n, taps[i]);
        return;
    }
    // The padded signal, then zeros: the outputs read only the padded part.
    Pad(in, n, n + 2 * r);
    std::fill(p + n + 2 * r, p + m, T(0));
    ConvolveWork(m);
    std::memcpy(out, p + 2 * r, sizeof(T) * static_cast<std::size_t>(n));
}

template <class T>
void SmoothGauss<T>::ProcessMaximized(T* out, T* in, int n, char)
{
    int const r = radius;
    if (n <= 0)
        return;
    if (r <= 1)
    {
        if (out != in)
            std::memmove(out, in, sizeof(T) * static_cast<std::size_t>(n));
        return;
    }
    InitializeFFT(n, 0);
    Pad(in, n, n + 2 * r);
    T const* p = work.get();
    // Multiplying by the sum undoes the normalisation of the taps, so a lone peak of 1 comes out
    // as 1 at its own position, up to rounding.
    T const scale = static_cast<T>(kernelSum);
    for (int j = 0; j < n; ++j)
    {
        // Starting from the first weighted sample rather than 0 lets a signal of negative values
        // keep a negative maximum.
        T best = p[j] * taps[0];
        for (int i = 1; i <= 2 * r; ++i)
        {
            T const v = p[j + i] * taps[i];
            best = v > best ? v : best;
        }
        out[j] = best * scale;
    }
}

template class SmoothGauss<float>;
} // namespace MInterpolation
