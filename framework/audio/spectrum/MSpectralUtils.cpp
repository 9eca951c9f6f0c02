/*
 * Works on plain arrays to find spectral peaks and the valleys between them, smooth a spectrum
 * into an envelope, and estimate a signal's period. The routines don't call each other and keep no
 * state, but the period search changes the size of the caller's transform.
 */
#include "spectrum/MSpectralUtils.h"

#include <cassert>
#include <cmath>
#include <cstring>

#include "fft/MFFT.h"
#include "kernels/MArrayKernels.h"
#include "memory/MTemp.h"

template <class T>
int MSpectralUtils::DetectPeaks(T* values, int n, int* peaks, int* bounds, int maxPeaks)
{
    // Unchecked by contract (they run once per frame on the audio thread);
    // debug builds catch a caller's slip.
    assert(n <= 0 || (values != nullptr && peaks != nullptr));
    assert(maxPeaks >= 1);
    // The scan runs upwards and stops at this limit, so later peaks are dropped however high they
    // are.
    const int limit = maxPeaks < n ? maxPeaks : n;
    if (n < 5)
    {
        if (bounds)
            bounds[0] = n;
        return 0;
    }
    int count = 0;
    for (int j = 2; j <= n - 3 && count < limit; ++j)
    {
        // All four comparisons are strict, so a flat top of two equal values is no peak, and
        // accepted peaks lie at least three apart.
        const T v = values[j];
        if (v > values[j - 2] && v > values[j - 1] && v > values[j + 1] && v > values[j + 2])
            peaks[count++] = j;
    }
    if (bounds)
    {
        if (count == 0)
        {
            bounds[0] = n;
            return 0;
        }
        bounds[0] = 1;
        for (int k = 1; k < count; ++k)
        {
            // The lowest value between two peaks divides them, the first one on a tie. Peaks at 4
            // and 9 with the valley at 6 give bounds 1, 6, n.
            int best = peaks[k - 1] + 1;
            for (int j = best + 1; j < peaks[k]; ++j)
                if (values[j] < values[best])
                    best = j;
            bounds[k] = best;
        }
        // The closing bound means bounds needs room for one entry more than the peaks found.
        bounds[count] = n;
    }
    return count;
}

template <class T>
void MSpectralUtils::GenerateSpectralEnvelope(T* envelope, T const* magnitudes, int n, double amount)
{
    assert(n <= 0 || (envelope != nullptr && magnitudes != nullptr));
    if (n <= 0)
        return;
    std::memmove(envelope, magnitudes, std::size_t(n) * sizeof(T));
    // A larger amount shortens the smoothing. Amount 48000 with n = 1024 makes a = 1, so c is
    // about 0.7, 0.5 and 0.3 in turn.
    const double a = amount * 0.021333333333333333 / n;
    const double exponents[3] = {-0.5145731728297583 * a, -a, -1.7369655941662063 * a};
    for (double e : exponents)
    {
        const float c = float(std::exp2(e));
        float y = 0;
        for (int i = n - 1; i >= 0; --i)
        {
            y = c * y + (1 - c) * float(envelope[i]);
            envelope[i] = T(y);
        }
        y = 0;
        for (int i = 0; i < n; ++i)
        {
            // This pass has a steady gain of c / (1 - c), unlike the downward one, whose gain is
            // 1. For 0.7, 0.5 and 0.3 the three gains multiply to 1.
            y = c * (y + float(envelope[i]));
            envelope[i] = T(y);
        }
    }
}

template <class T>
int MSpectralUtils::GetFundamentalUsingAutoCorrelation(int n, T* samples, int& bin, MFFT<T>& fft)
{
    // Padding with zeros to at least twice n keeps the circular correlation from wrapping into the
    // lags read below; n = 1000 gives 2048.
    int m = 1;
    while (m < 2 * n)
        m <<= 1;
    if (n < 2)
        m = 2 * n;
    MTemp temp(int(m * sizeof(T)));
    T* r = temp.Take<T>(m);
    std::memcpy(r, samples, std::size_t(n) * sizeof(T));
    std::memset(r + n, 0, std::size_t(m - n) * sizeof(T));
    fft.SetSize(m);
    fft.Forward(r);
    for (int i = 0; i < m; ++i)
        r[i] *= T(0.5);
    // The first two slots hold separate real bins, not a complex pair, so each is squared alone.
    r[0] *= r[0];
    r[1] *= r[1];
    // Every other pair times its own conjugate: the squared magnitude.
    MArray_MultiplyArraysComplexConjugate_FloatPtr(r + 2, r + 2, r + 2, m / 2 - 1);
    fft.Inverse(r);
    if (r[0] <= T(1e-5))
    {
        bin = -1;
        return -1;
    }
    // Skips the lobe around lag 0, which would otherwise win the search: first down to a negative
    // value, then up to a positive one.
    int s = 1;
    while (s < n && !(r[s] < 0))
        ++s;
    while (s < n && !(r[s] > 0))
        ++s;
    if (s < 3)
        s = 3;
    int lag;
    if (s >= n)
        lag = s - 1;
    else
    {
        int best = s;
        for (int i = s + 1; i < n; ++i)
            if (std::fabs(r[i]) > std::fabs(r[best]))
                best = i;
        lag = best;
    }
    // Whole periods that fit in n samples: n = 1024 with lag 100 gives 10.
    bin = n / lag;
    return lag;
}

template int MSpectralUtils::DetectPeaks<float>(float*, int, int*, int*, int);
template void MSpectralUtils::GenerateSpectralEnvelope<float>(float*, float const*, int, double);
template int MSpectralUtils::GetFundamentalUsingAutoCorrelation<float>(int, float*, int&, MFFT<float>&);
