/*
 * Divides a stereo pair into bands by giving each band a fixed share of two signals, left and
 * right or mid and side. Initialize derives the shares and, when the band count is unchanged,
 * saves the old ones and marks every band for a glide. Process uses up that mark on the band's
 * next block and applies constant shares from then on.
 */
#include "crossovers/MCrossoverPanorama.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "kernels/MArrayKernels.h"

namespace
{
// out = in times a constant factor; a factor within 1e-10 of 1 is a copy.
template <class T>
void Scale(const T* in, T* out, int n, double factor)
{
    if (std::fabs(factor - 1.0) < 1e-10)
    {
        if (in != out)
            std::memmove(out, in, static_cast<size_t>(n) * sizeof(T));
        return;
    }
    const T f = static_cast<T>(factor);
    for (int i = 0; i < n; ++i)
        out[i] = in[i] * f;
}

// out = in times start + i step, the factor formed in double; a step below
// 1e-10 in magnitude is a constant factor.
template <class T>
void Ramp(const T* in, T* out, int n, double start, double step)
{
    if (std::fabs(step) < 1e-10)
    {
        Scale(in, out, n, start);
        return;
    }
    if constexpr (std::is_same_v<T, float>)
        MArray_MultiplyIncreasing_FloatPtr(out, in, n, start, step);
    else
        for (int i = 0; i < n; ++i)
            out[i] = in[i] * (start + static_cast<double>(i) * step);
}
} // namespace

void MCrossoverPanorama::Initialize(int bands, const double* positions, char newMidSide)
{
    const int count = bands > 0 ? bands : 0;
    rampPending.SetCountZeroIfChanged(count);
    gainA.SetCountZeroIfChanged(count);
    gainB.SetCountZeroIfChanged(count);
    previousA.SetCountZeroIfChanged(count);
    previousB.SetCountZeroIfChanged(count);
    // The old shares must be saved before they are overwritten below. After a change of count
    // there are no matching old shares to start from.
    if (bands == bandCount)
        for (int b = 0; b < count; ++b)
        {
            rampPending[b] = 1;
            previousA[b] = gainA[b];
            previousB[b] = gainB[b];
        }
    bandCount = bands;
    midSide = newMidSide != 0 ? 1 : 0;
    if (count == 0)
        return;

    // One split at 0.5 gives A = 1, 0.5 and B = 0.5, 1 before scaling, and A = 2/3, 1/3 and B =
    // 1/3, 2/3 after it, so band 0 leans left and band 1 right.
    gainA[0] = 1.0;
    for (int i = 1; i < count; ++i)
        gainA[i] = 1.0 - positions[i - 1];
    gainB[count - 1] = 1.0;
    for (int i = 0; i + 1 < count; ++i)
        gainB[i] = positions[i];

    // In Mid/Side mode the outputs are (L + R) a + (L - R) c and (L + R) a - (L - R) c, which
    // return L and R when a and c each total 0.5.
    const double total = midSide ? 0.5 : 1.0;
    double sumA = 0.0, sumB = 0.0;
    for (int i = 0; i < count; ++i)
    {
        sumA += gainA[i];
        sumB += gainB[i];
    }
    for (int i = 0; i < count; ++i)
    {
        // Positions within 0 .. 1 keep the sums at 1 or more; the test matters for others, such as
        // a single split at 2, where 1 + (1 - 2) = 0.
        if (sumA != 0.0)
            gainA[i] *= total / sumA;
        if (sumB != 0.0)
            gainB[i] *= total / sumB;
    }
}

template <class T>
void MCrossoverPanorama::Process(int band, const T* inLeft, const T* inRight, T* outLeft, T* outRight, int n)
{
    if (band < 0 || band >= bandCount)
        return;
    const bool glide = rampPending[band] != 0;
    rampPending[band] = 0;
    if (n <= 0)
        return;
    const double a = gainA[band];
    const double c = gainB[band];
    double startA = a, startC = c, stepA = 0.0, stepC = 0.0;
    if (glide)
    {
        startA = previousA[band];
        startC = previousB[band];
        // Dividing by n leaves the last step to the next block: from 0 to 1 over four samples the
        // shares are 0, 0.25, 0.5 and 0.75, and the next block starts at 1.
        stepA = (a - startA) / n;
        stepC = (c - startC) / n;
    }
    if (!midSide)
    {
        if (glide)
        {
            // The left output is written in full before the right input is read, so outLeft must
            // not be the inRight array.
            Ramp(inLeft, outLeft, n, static_cast<float>(startA), static_cast<float>(stepA));
            Ramp(inRight, outRight, n, static_cast<float>(startC), static_cast<float>(stepC));
        }
        else
        {
            Scale(inLeft, outLeft, n, a);
            Scale(inRight, outRight, n, c);
        }
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const double shareA = startA + static_cast<double>(i) * stepA;
        const double shareC = startC + static_cast<double>(i) * stepC;
        // Both inputs are read before either output is written, which makes processing in place
        // work.
        const T l = inLeft[i], r = inRight[i];
        const T mid = static_cast<T>((l + r) * shareA);
        const T side = static_cast<T>((l - r) * shareC);
        outLeft[i] = mid + side;
        outRight[i] = mid - side;
    }
}

template void MCrossoverPanorama::Process<float>(int, const float*, const float*, float*, float*, int);
template void MCrossoverPanorama::Process<double>(int, const double*, const double*, double*, double*, int);
