// The wide builds of the probe families (WideProbe.h), one source for both,
// written as a family of the wide builds is: processors on the drivers, lane
// functions in the blocks, the C library in single elements.

#include "kernels/wide/WideProbe.h"

#include "kernels/wide/MWideDrivers.h"
#include "kernels/wide/MWideMath.h"
#include "kernels/wide/MWideMathDouble.h"

namespace DRIFT_WIDE_NAMESPACE
{
namespace
{
// The switch sits inside the operator, so one template serves each lane width and the single
// float; overload resolution on V picks the matching Exp, Log and so on.
struct LaneFloatProcessor
{
    WideProbeFunction function;

    template <typename V>
    V operator()(V x) const
    {
        switch (function)
        {
        case WideProbeFunction::Exp:
            return Exp(x);
        case WideProbeFunction::Log:
            return Log(x);
        case WideProbeFunction::Sin:
            return Sin(x);
        case WideProbeFunction::Cos:
            return Cos(x);
        case WideProbeFunction::Tanh:
            return Tanh(x);
        case WideProbeFunction::Atan:
            return Atan(x);
        }
        // Reached when function holds a value outside the six cases, since it comes from an
        // unchecked int: the input then passes through unchanged.
        return x;
    }
};

// The template takes the lanes and the plain overload takes single elements.
struct LaneDoubleProcessor
{
    WideProbeFunction function;

    template <typename V>
    V operator()(V x) const
    {
        switch (function)
        {
        case WideProbeFunction::Exp:
            return ExpDouble(x);
        case WideProbeFunction::Log:
            return LogDouble(x);
        case WideProbeFunction::Cos:
            return Cos(x);
        // Anything but Exp, Log and Cos ends up as a sine here, Tanh and Atan included, where
        // LaneFloatProcessor would return its input for an unknown number.
        default:
            return Sin(x);
        }
    }
    // For a double argument a non-template overload wins over the template on an equal match, so
    // single elements come here. Exp and log can therefore differ in the last bits between an
    // element done in a lane and one done alone.
    double operator()(double x) const
    {
        switch (function)
        {
        case WideProbeFunction::Exp:
            return ::exp(x);
        case WideProbeFunction::Log:
            return ::log(x);
        case WideProbeFunction::Cos:
            return Cos(x);
        default:
            return Sin(x);
        }
    }
};

struct PowProcessor
{
    template <typename V>
    V operator()(V base, V exponent) const
    {
        return Pow(base, exponent);
    }
};

struct DivideProcessor
{
    template <typename V>
    V operator()(V n, V d) const
    {
        return n / d;
    }
};

// The result is an integer type and differs from the argument type, so each width has its own
// overload.
struct TruncateFloatProcessor
{
    MVec8I operator()(MVec8F x) const { return Truncate(x); }
    MVec4I operator()(MVec4F x) const { return Truncate(x); }
    std::int32_t operator()(float x) const { return Truncate(x); }
};

// Goes to integers and back, so the output stays an array of doubles; in the single form the
// return converts to double.
struct TruncateDoubleProcessor
{
    MVec4D operator()(MVec4D x) const { return MVec4D::FromInt(Truncate(x)); }
    MVec2D operator()(MVec2D x) const { return MVec2D::FromInt(Truncate(x)); }
    double operator()(double x) const { return Truncate(x); }
};

// The mark of the form: 1000 for the widest lanes, 2000 for the half, 3000
// for one element.
template <typename V>
constexpr float Mark()
{
    if constexpr (std::is_same_v<V, MVec8F> || std::is_same_v<V, MVec4D>)
        return 1000.0f;
    else if constexpr (std::is_same_v<V, MVec4F> || std::is_same_v<V, MVec2D>)
        return 2000.0f;
    else
        return 3000.0f;
}

// An input of 5 comes out as 1005, 2005 or 3005, which tells both the value and the form that
// handled it. This reads back unambiguously only for inputs from 0 up to, but not including, 1000.
struct Record1Processor
{
    template <typename V>
    V operator()(V x) const
    {
        return x + V(Mark<V>());
    }
};

// Subtraction makes the operand order visible: a = 7 and b = 2 give 1005 in the widest lanes,
// swapped they would give 995.
struct Record2Processor
{
    template <typename V>
    V operator()(V a, V b) const
    {
        return a - b + V(Mark<V>());
    }
};

struct RecordManualProcessor
{
    template <typename V>
    V operator()(MWideStep<V> step, const std::int32_t* records) const
    {
        // Has to be a compile-time choice: float has no nested Int, so the lane branch would not
        // compile for it.
        if constexpr (std::is_same_v<V, float>)
            return static_cast<float>(records[1] & 0xFFFF) + static_cast<float>(records[0] & 0xFF) / 256.0f +
                   Mark<float>();
        else
        {
            using I = typename V::Int;
            // The mask drops the upper half of the word, so the conversion sees only 0 to 65535
            // and never a negative number.
            const V index = V::FromInt(MWideRecordWords(records, 1, step) & I(0xFFFF));
            const V fraction = V::FromInt(MWideRecordWords(records, 0, step) & I(0xFF));
            return index + fraction * V(1.0f / 256.0f) + V(Mark<V>());
        }
    }
};
} // namespace
} // namespace DRIFT_WIDE_NAMESPACE

using namespace DRIFT_WIDE_NAMESPACE;

// The number is cast without a check, so callers must pass the value of a WideProbeFunction
// enumerator.
void DRIFT_WIDE_NAME(WideProbe_LaneFloat)(float* out, const float* in, int count, int function)
{
    LaneFloatProcessor processor{static_cast<WideProbeFunction>(function)};
    MVectorize1to1<float, 16>(processor, out, in, count);
}

void DRIFT_WIDE_NAME(WideProbe_LaneDouble)(double* out, const double* in, int count, int function)
{
    LaneDoubleProcessor processor{static_cast<WideProbeFunction>(function)};
    MVectorize1to1<double, 16>(processor, out, in, count);
}

// Base and exponent are separate arrays of count elements each; they may be two halves of one
// buffer, as with six floats, where count is 3 and the exponents start at element 3.
void DRIFT_WIDE_NAME(WideProbe_PowFloat)(float* out, const float* base, const float* exponent, int count)
{
    PowProcessor processor;
    MVectorize2to1<float, 16>(processor, out, base, exponent, count);
}

void DRIFT_WIDE_NAME(WideProbe_DivideFloat)(float* out, const float* n, const float* d, int count)
{
    DivideProcessor processor;
    MVectorize2to1<float, 16>(processor, out, n, d, count);
}

void DRIFT_WIDE_NAME(WideProbe_TruncateFloat)(std::int32_t* out, const float* in, int count)
{
    TruncateFloatProcessor processor;
    MVectorize1to1<float, 16>(processor, out, in, count);
}

void DRIFT_WIDE_NAME(WideProbe_TruncateDouble)(double* out, const double* in, int count)
{
    TruncateDoubleProcessor processor;
    MVectorize1to1<double, 16>(processor, out, in, count);
}

void DRIFT_WIDE_NAME(WideProbe_Record1to1)(float* out, const float* in, int count)
{
    Record1Processor processor;
    MVectorize1to1<float, 16>(processor, out, in, count);
}

void DRIFT_WIDE_NAME(WideProbe_Record2to1)(float* out, const float* a, const float* b, int count)
{
    Record2Processor processor;
    MVectorize2to1<float, 16>(processor, out, a, b, count);
}

void DRIFT_WIDE_NAME(WideProbe_Record2Sto1)(float* out, const float* a, const float* control, int offset, int shift,
                                            int count)
{
    Record2Processor processor;
    MVectorize2Sto1<float, 16>(processor, out, a, control, offset, shift, count);
}

// Names the vector type itself and hands position on by reference, so a change the driver makes to
// it reaches the caller.
void DRIFT_WIDE_NAME(WideProbe_Record2Sto1Blocks)(float* out, const float* a, const float* control, int offset,
                                                  int shift, int& position, int count)
{
    Record2Processor processor;
    MVectorize2Sto1_<MVec8F, float, float>(processor, out, a, control, offset, shift, position, count);
}

void DRIFT_WIDE_NAME(WideProbe_RecordManual)(float* out, const std::int32_t* records, int count)
{
    RecordManualProcessor processor;
    MVectorizeManualto1<float, 8>(processor, out, records, count);
}

// The same processor as for floats: the marks are whole numbers, so they convert to double
// exactly.
void DRIFT_WIDE_NAME(WideProbe_RecordDouble)(double* out, const double* in, int count)
{
    Record1Processor processor;
    MVectorize1to1<double, 16>(processor, out, in, count);
}
