// The portable builds of the probe families: the references of the wide
// ones (WideProbe.h).

#include "kernels/wide/WideProbe.h"

#include <cmath>
#include <initializer_list>

DRIFT_WIDE_PROBE_KERNELS(DRIFT_KERNEL_DEFINE)

namespace
{
// A function number outside the enum gives x back unchanged.
float LaneFunction(int function, float x)
{
    switch (static_cast<WideProbeFunction>(function))
    {
    case WideProbeFunction::Exp:
        return std::exp(x);
    case WideProbeFunction::Log:
        return std::log(x);
    case WideProbeFunction::Sin:
        return std::sin(x);
    case WideProbeFunction::Cos:
        return std::cos(x);
    case WideProbeFunction::Tanh:
        return std::tanh(x);
    case WideProbeFunction::Atan:
        return std::atan(x);
    }
    return x;
}

// The bounds are open and one past the 32-bit range below, so -2147483648.5 passes and truncates
// to -2147483648, while 2147483648.0 is refused. NaN fails both comparisons and takes the same
// INT32_MIN, whose bits are 0x80000000. A float argument widens to double exactly, so one test
// serves both kinds.
std::int32_t Truncate(double x)
{
    if (x > -2147483649.0 && x < 2147483648.0)
        return static_cast<std::int32_t>(x);
    return INT32_MIN;
}

// The sum is unsigned so that it wraps instead of overflowing a signed int, and it becomes int
// again before the shift so that negative sums keep their sign. The mask holds the shift below 32.
// Offset 3, shift 2 and element 5 give 8 >> 2 = 2.
int SecondIndex(int offset, int shift, int i)
{
    return static_cast<int>(static_cast<unsigned>(offset) + static_cast<unsigned>(i)) >> (shift & 31);
}
} // namespace

void WideProbe_LaneFloat_Default(float* out, const float* in, int count, int function)
{
    for (int i = 0; i < count; ++i)
        out[i] = LaneFunction(function, in[i]);
}

void WideProbe_LaneDouble_Default(double* out, const double* in, int count, int function)
{
    for (int i = 0; i < count; ++i)
        switch (static_cast<WideProbeFunction>(function))
        {
        case WideProbeFunction::Exp:
            out[i] = std::exp(in[i]);
            break;
        case WideProbeFunction::Log:
            out[i] = std::log(in[i]);
            break;
        case WideProbeFunction::Cos:
            out[i] = std::cos(in[i]);
            break;
        // Sin lands here together with every number that has no case above.
        default:
            out[i] = std::sin(in[i]);
        }
}

void WideProbe_PowFloat_Default(float* out, const float* base, const float* exponent, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = std::pow(base[i], exponent[i]);
}

void WideProbe_DivideFloat_Default(float* out, const float* n, const float* d, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = n[i] / d[i];
}

void WideProbe_TruncateFloat_Default(std::int32_t* out, const float* in, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = Truncate(in[i]);
}

void WideProbe_TruncateDouble_Default(double* out, const double* in, int count)
{
    // The trip through an integer drops the sign of zero: -0.5 gives 0.0, not -0.0.
    for (int i = 0; i < count; ++i)
        out[i] = Truncate(in[i]);
}

void WideProbe_Record1to1_Default(float* out, const float* in, int count)
{
    // With 13 elements, 0 to 7 get 1000, 8 to 11 get 2000 and 12 gets 3000.
    for (int i = 0; i < count; ++i)
        out[i] = in[i] + WideProbeMark(i, count, 8);
}

void WideProbe_Record2to1_Default(float* out, const float* a, const float* b, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = a[i] - b[i] + WideProbeMark(i, count, 8);
}

void WideProbe_Record2Sto1_Default(float* out, const float* a, const float* control, int offset, int shift, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = a[i] - control[SecondIndex(offset, shift, i)] + WideProbeMark(i, count, 8);
}

// The caller's position is moved past what was written. From position 1 of 15, one block of 8
// leads to 9 and one of 4 to 13; elements 13 and 14 stay untouched. The control index uses the
// absolute element i, not the distance from the starting position.
void WideProbe_Record2Sto1Blocks_Default(float* out, const float* a, const float* control, int offset, int shift,
                                         int& position, int count)
{
    // 8-lane blocks while 8 remain, then 4-lane blocks while 4 remain.
    for (const int lanes : {8, 4})
        for (; count - position >= lanes; position += lanes)
            for (int i = position; i < position + lanes; ++i)
                out[i] = a[i] - control[SecondIndex(offset, shift, i)] + (lanes == 8 ? 1000.0f : 2000.0f);
}

void WideProbe_RecordManual_Default(float* out, const std::int32_t* records, int count)
{
    // The low word comes first in each pair. A high word of 0x10002 and a low word of 0x180 give 2
    // + 128 / 256 = 2.5 before the mark.
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<float>(records[2 * i + 1] & 0xFFFF) + static_cast<float>(records[2 * i] & 0xFF) / 256.0f +
                 WideProbeMark(i, count, 8);
}

void WideProbe_RecordDouble_Default(double* out, const double* in, int count)
{
    // Doubles go four to a block: of 7 elements, 0 to 3 get 1000, 4 and 5 get 2000 and 6 gets
    // 3000.
    for (int i = 0; i < count; ++i)
        out[i] = in[i] + WideProbeMark(i, count, 4);
}
