// The portable build of the fixed-point ramp, the cubic stretch and the
// spectral slope.

#include "kernels/MArrayStretchKernels.h"
#include "kernels/MVectorize.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace MSimd;

namespace
{
constexpr int stackPositions = 1024;

#include "kernels/MKernelScalars.inc"

// The fixed-point start, step and limit of a stretch, or false for a call
// that would walk before the source or never stop: a negative or non-finite
// start, a step of 0 or less or not finite, or a start and step so large
// that a position or its successor would leave the 64-bit range.
bool MStretchPositions(int sourceCount, double start, double step, std::int64_t& startFix, std::int64_t& stepFix,
                       std::int64_t& maximum)
{
    constexpr double limit = 2147483648.0; // 2^31 samples: the range of a position's integer part
    if (!(start >= 0.0 && step > 0.0 && start < limit && step < limit))
        return false;
    startFix = ToFixedPoint(start);
    stepFix = ToFixedPoint(step);
    maximum = static_cast<std::int64_t>(sourceCount) * 4294967296ll;
    // Every position the ramp stores is at most the maximum (or the start),
    // so its successor stays in range when the step fits above both.
    const std::int64_t highest = std::max<std::int64_t>(maximum, startFix);
    return stepFix > 0 && stepFix <= INT64_MAX - highest;
}

// Catmull-Rom interpolation of the source at fixed-point positions. The
// single element and the vector step evaluate the spline in two algebraic
// forms, both in single precision with the fraction converted to float
// (24 significant bits) before it is scaled.
struct MArray_InterpolateByIndicesCubic_Processor_Default
{
    // The element before the source's first one, so that index n addresses
    // the four samples source[n - 1] .. source[n + 2] as base[n] .. base[n + 3].
    const float* base;
    // Set for evenly spaced, increasing positions: a step whose fourth index
    // is the first plus 3 then reads four contiguous runs.
    char contiguous;

    const float* Around(std::int32_t index) const { return base + index; }

    float Process1(std::int64_t item) const
    {
        const float* y = Around(MFixedPointIndex(item));
        const float ym1 = y[0], y0 = y[1], y1 = y[2], y2 = y[3];
        const float t = static_cast<float>(MFixedPointFraction(item)) * 0x1p-32f;
        return ((2.0f * y1 + ym1 + 0.5f * (-5.0f * y0 - y2 + t * (y2 - ym1 + 3.0f * (y0 - y1)))) * t +
                0.5f * (y1 - ym1)) *
                   t +
               y0;
    }

    MFloat4 Process4(const std::int64_t* items) const
    {
        const std::int32_t n[4] = {MFixedPointIndex(items[0]), MFixedPointIndex(items[1]), MFixedPointIndex(items[2]),
                                   MFixedPointIndex(items[3])};
        const float f[4] = {
            static_cast<float>(MFixedPointFraction(items[0])), static_cast<float>(MFixedPointFraction(items[1])),
            static_cast<float>(MFixedPointFraction(items[2])), static_cast<float>(MFixedPointFraction(items[3]))};
        MFloat4 ym1, y0, y1, y2;
        if (contiguous && n[3] == n[0] + 3)
        {
            const float* y = Around(n[0]);
            ym1 = MFloat4::Load(y);
            y0 = MFloat4::Load(y + 1);
            y1 = MFloat4::Load(y + 2);
            y2 = MFloat4::Load(y + 3);
        }
        else
        {
            const float* a = Around(n[0]);
            const float* b = Around(n[1]);
            const float* c = Around(n[2]);
            const float* d = Around(n[3]);
            ym1 = MFloat4::Lanes(a[0], b[0], c[0], d[0]);
            y0 = MFloat4::Lanes(a[1], b[1], c[1], d[1]);
            y1 = MFloat4::Lanes(a[2], b[2], c[2], d[2]);
            y2 = MFloat4::Lanes(a[3], b[3], c[3], d[3]);
        }
        const MFloat4 fraction = MFloat4::Lanes(f[0], f[1], f[2], f[3]);
        const MFloat4 t = fraction * 0x1p-32f;
        const MFloat4 halfT = fraction * 0x1p-33f;
        return (((5.0f * y0 + y2) * -0.5f + (2.0f * y1 + ym1) + halfT * (y2 - ym1 + 3.0f * (y0 - y1))) * t +
                0.5f * (y1 - ym1)) *
                   t +
               y0;
    }
};
} // namespace

void MArray_CopyIncreasingMaxCntInt64_Int64_Default(std::int64_t* d, int n, std::int64_t start, std::int64_t step,
                                                    std::int64_t maximum, int& written)
{
    if (n <= 0)
    {
        written = n;
        return;
    }
    // Two's-complement addition, so a run that wraps is defined.
    std::uint64_t v = static_cast<std::uint64_t>(start);
    for (int i = 0; i < n; ++i)
    {
        d[i] = static_cast<std::int64_t>(v);
        v += static_cast<std::uint64_t>(step);
        if (static_cast<std::int64_t>(v) > maximum)
        {
            written = i;
            return;
        }
    }
    written = n;
}

void MArrayStretch_CubicFast_Default(float* d, int n, const float* s, int sourceCount, double start, double step)
{
    if (n <= 0)
        return;
    std::int64_t startFix = 0, stepFix = 0, maximum = 0;
    if (!MStretchPositions(sourceCount, start, step, startFix, stepFix, maximum))
    {
        std::fill(d, d + n, 0.0f);
        return;
    }
    // The positions in chunks on the stack: each chunk's ramp continues from
    // where the last one ended, with the same look-ahead, so the run is the
    // one a single ramp over all n outputs gives.
    std::int64_t positions[stackPositions];
    int done = 0;
    while (done < n)
    {
        const int m = std::min(stackPositions, n - done);
        int written = 0;
        MArray_CopyIncreasingMaxCntInt64_Int64Ptr(positions, m, startFix, stepFix, maximum, written);
        // The caller keeps s[-1] readable, so s - 1 lies inside its buffer.
        MVectorizeManualto1(MArray_InterpolateByIndicesCubic_Processor_Default{s - 1, 1}, d + done, positions, written);
        done += written;
        if (written < m)
            break;
        startFix = static_cast<std::int64_t>(static_cast<std::uint64_t>(startFix) +
                                             static_cast<std::uint64_t>(stepFix) * static_cast<std::uint64_t>(m));
    }
    std::fill(d + done, d + n, 0.0f);
}

void MArray_SlopeFFT_Default(float* d, const float* s, int n, double slope, double rate)
{
    if (n <= 0)
        return;
    // slope * log2(10) / 20: the exponent of the gain per unit of ln(ratio).
    const float exponent = static_cast<float>(slope * 0.16609640474436813);
    const double perIndex = 1.0 / static_cast<double>(40ll * n);
    auto gain = [=](float ratio)
    {
        return std::exp(exponent * std::log(Max(ratio, 1.0f)));
    };
    float ratios[stackPositions];
    for (int first = 0; first < n; first += stackPositions)
    {
        const int m = std::min(stackPositions, n - first);
        // The ratios come from each element's index in the whole array.
        for (int k = 0; k < m; ++k)
            ratios[k] = static_cast<float>(static_cast<double>(first + k) * rate * perIndex);
        int k = 0;
        for (; k + 4 <= m; k += 4)
            (MFloat4::Load(s + first + k) * PerLane(MFloat4::Load(ratios + k), gain)).Store(d + first + k);
        for (; k < m; ++k)
            d[first + k] = s[first + k] * gain(ratios[k]);
    }
}
