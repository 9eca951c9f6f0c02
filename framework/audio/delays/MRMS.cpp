/*
 * Keeps a ring of the last values and a running sum that each push updates by the value leaving
 * and the value entering. position marks the oldest value, which is the next one replaced. Changes
 * that rewrite the whole ring set the sum anew, to zero or through RecomputeSum, and put position
 * back to 0.
 */
#include "delays/MRMS.h"

#include <algorithm>
#include <climits>

#include "MAccelerate.h"
#include "MIpp.h"
#include "interpolation/MInterpolation.h"

int MRMS::LengthOf(double samples)
{
    if (!(samples >= 1.0))
        return 1; // also not-a-number
    // Caught before the cast, because converting a double outside int's range is undefined.
    if (samples >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(samples);
}

void MRMS::RecomputeSum()
{
    float total = 0.0f;
    vDSP_sve(ring.GetData(), 1, &total, static_cast<vDSP_Length>(ring.GetCount()));
    sum = total;
}

void MRMS::Clear()
{
    position = 0;
    sum = 0.0;
    ring.Clear(false, true);
}

void MRMS::Reset()
{
    position = 0;
    sum = 0.0;
    vDSP_vclr(ring.GetData(), 1, static_cast<vDSP_Length>(ring.GetCount()));
}

void MRMS::SetWindowSize(double samples)
{
    const int length = LengthOf(samples);
    if (length == ring.GetCount())
        return;
    ring.SetCountZeroIfChanged(length);
    vDSP_vclr(ring.GetData(), 1, static_cast<vDSP_Length>(length));
    scale = 1.0 / length;
    position = 0;
    sum = 0.0;
}

void MRMS::SetWindowSizeInterpolated(double samples, char keepNegative)
{
    const int length = LengthOf(samples);
    if (length == ring.GetCount())
        return;
    // Oldest value first, then stretch the history over the new length.
    float* p = ring.GetData();
    // With 4 values and position 1 the order becomes slots 1, 2, 3, 0, so the resampling sees one
    // continuous history.
    if (position > 0 && position < ring.GetCount())
        std::rotate(p, p + position, p + ring.GetCount());
    // The count changes within the storage the ring has (a shrink keeps it),
    // so that a window with reserved room changes length without allocating.
    const int old = ring.GetCount();
    if (length > old)
    {
        ring.SetCountZeroIfChanged(length);
        MInterpolation::ResizeBuffer<float>(ring.GetData(), old, length);
    }
    else
    {
        MInterpolation::ResizeBuffer<float>(ring.GetData(), old, length);
        ring.DeleteRange(length, old - 1);
    }
    // Clamping comes before RecomputeSum so that the sum matches the values the ring ends up with.
    if (!keepNegative)
        ippsThreshold_LT_32f_I(ring.GetData(), length, 0.0f);
    RecomputeSum();
    position = 0;
    scale = 1.0 / length;
}

void MRMS::ReserveWindow(double samples)
{
    const long long fit = MListBase::FitCapacity(LengthOf(samples), 8);
    const int room = fit > INT_MAX ? INT_MAX : static_cast<int>(fit);
    if (room > ring.GetCapacity())
        ring.AllocateSpecific(room);
}

void MRMS::WriteSamplesLinear(const float* values, int n)
{
    if (n < 1)
        return;
    const int length = ring.GetCount();
    float* p = ring.GetData();
    // Only the last length values can survive: with n = 6 and length 4, values 2 to 5 fill the
    // ring, oldest at 0. A ring without length also ends here, so the loop below never indexes an
    // empty one.
    if (n >= length)
    {
        if (length > 0)
            ippsCopy_32f(values + (n - length), p, length);
        position = 0;
        RecomputeSum();
        return;
    }
    double s = sum;
    int at = position;
    for (int i = 0; i < n; ++i)
    {
        // The leaving value must be subtracted before its slot is overwritten.
        s = s - static_cast<double>(p[at]) + static_cast<double>(values[i]);
        p[at] = values[i];
        if (++at == length)
            at = 0;
    }
    sum = s;
    position = at;
}

void MRMS::ProcessSamplesLinear(const float* in, float* out, int n)
{
    if (n < 1)
        return;
    const int length = ring.GetCount();
    if (length == 0)
    {
        vDSP_vclr(out, 1, static_cast<vDSP_Length>(n));
        return;
    }
    float* p = ring.GetData();
    double s = sum;
    int at = position;
    for (int i = 0; i < n; ++i)
    {
        // Read before out[i] is written, so in and out may be the same buffer.
        const float x = in[i];
        s = s - static_cast<double>(p[at]) + static_cast<double>(x);
        p[at] = x;
        if (++at == length)
            at = 0;
        out[i] = static_cast<float>(s);
    }
    sum = s;
    position = at;
    // Until here out holds raw sums. A zeroed window of 4 fed with 4, 4 has sums 4, 8 and gives
    // means 1, 2.
    const float factor = static_cast<float>(scale);
    vDSP_vsmul(out, 1, &factor, out, 1, static_cast<vDSP_Length>(n));
    // Rounding in the running sum can leave a tiny negative mean; only the output is clamped, the
    // sum stays as it is.
    ippsThreshold_LT_32f_I(out, n, 0.0f);
}
