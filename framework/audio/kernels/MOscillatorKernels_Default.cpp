// The portable build of the oscillator table reads.

#include "kernels/MOscillatorKernels.h"
#include "kernels/MVectorize.h"

#include <cmath>
#include <cstdint>

using namespace MSimd;

namespace
{
constexpr std::uint32_t indexMask = MOscillatorInterpolator::TableSize - 1;
constexpr float tableScale = 8192.0f;
constexpr double tableScaleDouble = 8192.0;

#include "kernels/MKernelScalars.inc"

// The table index of one accumulator value (FractionOf its fraction).
std::uint32_t IndexOf(std::uint32_t accumulator)
{
    return accumulator >> fractionBits;
}

// The index below x = position * 8192, truncated toward zero, and the lanes'
// fractions x - index. Indices are kept unsigned so that neighbours of any
// index (also the indefinite value of an out-of-range position) wrap without
// overflow.
struct GroupCoordinates
{
    std::uint32_t index[4];
    MFloat4 fraction;
};

GroupCoordinates CoordinatesOf(MFloat4 position)
{
    const MFloat4 x = position * tableScale;
    const MInt4 i = MInt4::Truncate(x);
    GroupCoordinates c;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(c.index), i.v);
    c.fraction = x - i.ToFloat4();
    return c;
}

// The single element forms x in double precision and rounds only the
// fraction; its index keeps the low 13 bits (the index modulo 8192 for valid
// positions), so that it reads t[k - 1] .. t[k + 2] within the guards.
struct TailCoordinates
{
    std::uint32_t index;
    float fraction;
};

TailCoordinates CoordinatesOf(float position)
{
    const double x = static_cast<double>(position) * tableScaleDouble;
    const std::int32_t i = TruncateToInt(x);
    return {static_cast<std::uint32_t>(i) & indexMask, static_cast<float>(x - static_cast<double>(i))};
}

// Four table points, one per lane, at index + offset taken modulo 8192.
MFloat4 Gather(const float* t, const std::uint32_t* index, std::uint32_t offset)
{
    return MFloat4::Lanes(t[(index[0] + offset) & indexMask], t[(index[1] + offset) & indexMask],
                          t[(index[2] + offset) & indexMask], t[(index[3] + offset) & indexMask]);
}

float Linear(float y0, float y1, float f)
{
    return (y1 - y0) * f + y0;
}
MFloat4 Linear(MFloat4 y0, MFloat4 y1, MFloat4 f)
{
    return (y1 - y0) * f + y0;
}

// The Catmull-Rom cubic through y-1 .. y2 at fraction f between y0 and y1:
// y0 + f * (C + f * (B + f * A)) with C = (y1 - y-1) / 2,
// B = y-1 - 2.5 y0 + 2 y1 - 0.5 y2 and A = 1.5 (y0 - y1) + 0.5 (y2 - y-1),
// in one algebraic form on four lanes and another on a single element
// (CubicSingle, MKernelScalars.inc).
MFloat4 CubicGroup(MFloat4 ym1, MFloat4 y0, MFloat4 y1, MFloat4 y2, MFloat4 f)
{
    return ((0.5f * f * (3.0f * (y0 - y1) - ym1 + y2) + ((2.0f * y1 + ym1) - 0.5f * (5.0f * y0 + y2))) * f +
            0.5f * (y1 - ym1)) *
               f +
           y0;
}

struct MOsc_GetFrom01ByIndices_Processor_Default
{
    const float* t;

    MFloat4 Process4(MFloat4 position) const
    {
        const GroupCoordinates c = CoordinatesOf(position);
        return Linear(Gather(t, c.index, 0), Gather(t, c.index, 1), c.fraction);
    }
    float Process1(float position) const
    {
        const TailCoordinates c = CoordinatesOf(position);
        const float* y = t + c.index;
        return Linear(y[0], y[1], c.fraction);
    }
};

struct MOsc_GetFrom01CubicByIndices_Processor_Default
{
    const float* t;

    MFloat4 Process4(MFloat4 position) const
    {
        const GroupCoordinates c = CoordinatesOf(position);
        return CubicGroup(Gather(t, c.index, indexMask), Gather(t, c.index, 0), Gather(t, c.index, 1),
                          Gather(t, c.index, 2), c.fraction);
    }
    float Process1(float position) const
    {
        const TailCoordinates c = CoordinatesOf(position);
        const float* y = t + c.index;
        return CubicSingle(y[-1], y[0], y[1], y[2], c.fraction);
    }
};
} // namespace

void MOsc_GetFrom01ByIndices_Default(const MOscillatorInterpolator& interpolator, float* out, const float* positions,
                                     int count)
{
    MVectorize1to1(MOsc_GetFrom01ByIndices_Processor_Default{interpolator.table}, out, positions, count);
}

void MOsc_GetFrom01CubicByIndices_Default(const MOscillatorInterpolator& interpolator, float* out,
                                          const float* positions, int count)
{
    MVectorize1to1(MOsc_GetFrom01CubicByIndices_Processor_Default{interpolator.table}, out, positions, count);
}

double MOsc_GeneratePositions_Default(float* positions, double phase, double phaseStep, int count)
{
    std::uint32_t a = ToAccumulator(phase);
    const std::uint32_t d = ToAccumulator(phaseStep);
    for (int i = 0; i < count; ++i)
    {
        positions[i] = static_cast<float>(FromAccumulator(a));
        a += d;
    }
    // Only single precision: the phase that comes back is float(a) / 2^32.
    return static_cast<double>(static_cast<float>(a) * 0x1p-32f);
}

double MOsc_GetFrom01_Default(const MOscillatorInterpolator& interpolator, float* out, double phase, double phaseStep,
                              int count)
{
    const float* t = interpolator.table;
    std::uint32_t a = ToAccumulator(phase);
    const std::uint32_t d = ToAccumulator(phaseStep);
    for (int i = 0; i < count; ++i)
    {
        const float* y = t + IndexOf(a);
        out[i] = Linear(y[0], y[1], FractionOf(a));
        a += d;
    }
    return FromAccumulator(a);
}

double MOsc_GetFrom01Cubic_Default(const MOscillatorInterpolator& interpolator, float* out, double phase,
                                   double phaseStep, int count)
{
    const float* t = interpolator.table;
    std::uint32_t a = ToAccumulator(phase);
    const std::uint32_t d = ToAccumulator(phaseStep);
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const std::uint32_t lanes[4] = {a, a + d, a + 2 * d, a + 3 * d};
        const std::uint32_t index[4] = {IndexOf(lanes[0]), IndexOf(lanes[1]), IndexOf(lanes[2]), IndexOf(lanes[3])};
        const MFloat4 f =
            MFloat4::Lanes(FractionOf(lanes[0]), FractionOf(lanes[1]), FractionOf(lanes[2]), FractionOf(lanes[3]));
        CubicGroup(Gather(t, index, indexMask), Gather(t, index, 0), Gather(t, index, 1), Gather(t, index, 2), f)
            .Store(out + i);
        a += 4 * d;
    }
    for (; i < count; ++i)
    {
        const float* y = t + IndexOf(a);
        out[i] = CubicSingle(y[-1], y[0], y[1], y[2], FractionOf(a));
        a += d;
    }
    return FromAccumulator(a);
}
