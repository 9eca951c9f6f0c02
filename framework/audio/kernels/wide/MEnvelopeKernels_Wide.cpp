// The wide builds of the families of MEnvelopeKernels.h, one source for
// both (MWideBuild.h).
//
// Linear, Stairs, Pulses, Saw and Triangles evaluate the portable build's
// formulas with its roundings, 8 floats or 4 doubles a lane block, so they
// give its bits (the truncations through 32-bit integers with the lanes'
// conversion, a NaN or out-of-range product giving -2^31 in lanes and singly
// alike: Pulses take the first level there). Sines take the lane sine in
// the blocks and the C library's singly: within 2e-6 of the amplitude of
// the portable build; a lane whose phase leaves the sine's reduction range
// gives the midline. Stairs and Sines GetIncreasing write their positions
// first, as the portable build does, and evaluate them in place.

#include "kernels/MEnvelopeKernels.h"
#include "kernels/MArrayDoubleKernels.h"
#include "kernels/MArrayKernels.h"
#include "kernels/wide/MWideBuild.h"
#include "kernels/wide/MWideMath.h"
#include "kernels/wide/MWideShapeLoops.h"

// Evaluates six envelope curves over arrays of float or double, either at evenly spaced positions
// given by start and step or at positions the caller passes in. Each curve except Linear is a
// small struct: its constructor picks and converts the item's parameters once per call, and its
// Value holds the formula, written once for lane blocks and single values. Shared loops walk the
// array and call Value, and a macro near the end turns each struct into its four entry points.
// Linear has its own entry points because its evenly spaced form needs only a ramp of values.
DRIFT_WIDE_GROUP(MEnvelopeKernels)

namespace DRIFT_WIDE_NAMESPACE
{
namespace
{
// Steps of equal width 1 / rate. With x0 = 0, rate = 4, height = 0.5 and base = 1, x = 0.6 gives
// 2.4, truncated to 2, so the value is 2 * 0.5 + 1 = 2.
template <typename S>
struct Stairs
{
    S x0, rate, height, base;
    // The parameter slots differ between shapes: the rate is slot 3 here and in Saw, but slot 4 in
    // Pulses, Triangles and Sines.
    explicit Stairs(const MEnvelopeComputerItemData& item)
        : x0(S(item.parameters[0])), rate(S(item.parameters[3])), height(S(item.parameters[4])),
          base(S(item.parameters[1]))
    {
    }
    template <typename V>
    V Value(V x) const
    {
        // Truncation goes towards zero, not down, so products between -1 and 1 all land on base:
        // the level around x0 is two steps wide. Floor in its place would change the values left
        // of x0.
        return TruncateToReal((x - V(x0)) * V(rate)) * V(height) + V(base);
    }
};

// Two alternating levels, each 1 / rate wide from x0 on, so a full period is 2 / rate. A product
// of 2.4 truncates to 2, which is even, and gives first; 3.7 truncates to 3 and gives second.
template <typename S>
struct Pulses
{
    S x0, rate, first, second;
    explicit Pulses(const MEnvelopeComputerItemData& item)
        : x0(S(item.parameters[0])), rate(S(item.parameters[4])), first(S(item.parameters[1])),
          second(S(item.parameters[2]))
    {
    }
    template <typename V>
    V Value(V x) const
    {
        return Select(TruncatesToOdd((x - V(x0)) * V(rate)), V(second), V(first));
    }
};

// A rising ramp from base towards base + height that restarts every 1 / rate.
template <typename S>
struct Saw
{
    S x0, rate, height, base;
    explicit Saw(const MEnvelopeComputerItemData& item)
        : x0(S(item.parameters[0])), rate(S(item.parameters[3])), height(S(item.parameters[2])),
          base(S(item.parameters[1]))
    {
    }
    template <typename V>
    V Value(V x) const
    {
        const V r = (x - V(x0)) * V(rate);
        // Floor keeps the ramp periodic left of x0 as well: r = -0.25 has floor -1 and fraction
        // 0.75. For a tiny negative r the subtraction can round to exactly 1, so base + height
        // itself can be reached.
        return (r - Floor(r)) * V(height) + V(base);
    }
};

// Starts at base at x0, peaks at base + height half a period later and returns, with period 1 /
// rate.
template <typename S>
struct Triangles
{
    S x0, rate, height, base;
    explicit Triangles(const MEnvelopeComputerItemData& item)
        : x0(S(item.parameters[0])), rate(S(item.parameters[4])), height(S(item.parameters[2])),
          base(S(item.parameters[1]))
    {
    }
    template <typename V>
    V Value(V x) const
    {
        const V r = (x - V(x0)) * V(rate);
        const V fraction = r - Floor(r);
        // Folds the fraction about its middle: 0 gives 0, 0.25 gives 0.5, 0.5 gives 1 and 0.75
        // gives 0.5 again.
        return (V(S(1)) - Abs(V(S(2)) * fraction - V(S(1)))) * V(height) + V(base);
    }
};

// The rate is in radians per unit of x, so a period is 2 pi / rate. Slots 1 and 2, base and height
// in Saw and Triangles, serve here as the midline and the swing to either side of it.
template <typename S>
struct Sines
{
    // pi / 2 in the family's precision.
    static constexpr S quarterTurn = std::is_same_v<S, float> ? S(1.5707964f) : S(1.5707963267948966);
    S x0, rate, halfHeight, midline;
    explicit Sines(const MEnvelopeComputerItemData& item)
        : x0(S(item.parameters[0])), rate(S(item.parameters[4])), halfHeight(S(item.parameters[2])),
          midline(S(item.parameters[1]))
    {
    }
    template <typename V>
    V Value(V x) const
    {
        // The quarter turn back makes the curve start at its lowest point: with midline 1 and
        // halfHeight 0.5, x0 gives 0.5 and a phase of pi gives 1.5.
        return Sin((x - V(x0)) * V(rate) - V(quarterTurn)) * V(halfHeight) + V(midline);
    }
};

// The families that write their positions first and evaluate them in place.
template <typename Shape>
inline void InPlace(const Shape& shape, float* d, double start, double step, int n)
{
    if (n <= 0)
        return;
    // The positions must be complete in d before the shape runs, since d is then both input and
    // output. In this overload they are rounded to float on being stored, and the shape sees the
    // rounded ones.
    MSimd::MShapePositions(d, start, step, n);
    MWideShapeByIndicesSingle(shape, d, d, n);
}
template <typename Shape>
inline void InPlace(const Shape& shape, double* d, double start, double step, int n)
{
    if (n <= 0)
        return;
    MSimd::MShapePositions(d, start, step, n);
    MWideShapeByIndicesDouble(shape, d, d, n);
}

} // namespace
} // namespace DRIFT_WIDE_NAMESPACE

using namespace DRIFT_WIDE_NAMESPACE;

// Linear works on values: the first value and the value step in double.
void DRIFT_WIDE_NAME(MEnvelope_ItemLinear_GetIncreasing_Float)(const MEnvelopeComputerItemData& item, float* d,
                                                               double start, double step, int n)
{
    // With parameters[0] = 1, parameters[1] = 2, start = 0.5 and step = 0.25, first is 2 and
    // valueStep is 0.5, so index 3 gives 3.5, the line's value at x = 1.25.
    const double first = start * item.parameters[1] + item.parameters[0];
    const double valueStep = step * item.parameters[1];
    int i = 0;
    for (; n - i >= 8; i += 8)
        MWideRamp(first, valueStep, MWideIndex<MVec8F>{i}).Store(d + i);
    // At most 7 values remain here, so one block of 4 is enough: n = 15 runs as 8, 4 and three
    // single values. A zero or negative n passes every test and writes nothing.
    if (n - i >= 4)
    {
        MWideRamp(first, valueStep, MWideIndex<MVec4F>{i}).Store(d + i);
        i += 4;
    }
    for (; i < n; ++i)
        d[i] = MWideRamp(first, valueStep, i);
}

void DRIFT_WIDE_NAME(MEnvelope_ItemLinear_GetByIndices_Float)(const MEnvelopeComputerItemData& item, float* d,
                                                              const float* x, int n)
{
    // Slope and offset are narrowed to float first, so results can differ in the last bits from
    // GetIncreasing, which forms its ramp's start and step in double.
    MArray_MultiplyThenAdd_FloatPtr(d, x, n, static_cast<float>(item.parameters[1]),
                                    static_cast<float>(item.parameters[0]));
}

void DRIFT_WIDE_NAME(MEnvelope_ItemLinear_GetIncreasing_Double)(const MEnvelopeComputerItemData& item, double* d,
                                                                double start, double step, int n)
{
    const double first = start * item.parameters[1] + item.parameters[0];
    const double valueStep = step * item.parameters[1];
    int i = 0;
    for (; n - i >= 4; i += 4)
        MWideRampDouble(first, valueStep, i).Store(d + i);
    // The extra argument 0 selects the overload that returns one double instead of a block of
    // four.
    for (; i < n; ++i)
        d[i] = MWideRampDouble(first, valueStep, i, 0);
}

void DRIFT_WIDE_NAME(MEnvelope_ItemLinear_GetByIndices_Double)(const MEnvelopeComputerItemData& item, double* d,
                                                               const double* x, int n)
{
    MArray_MultiplyThenAdd_DoublePtr(d, x, n, item.parameters[1], item.parameters[0]);
}

// Name is both pasted into the function names and used as the struct template, so the two must
// match. Increasing names an overloaded helper, and the type of d picks its float or double form.
#define DRIFT_ENVELOPE_WIDE_SHAPE(Name, Increasing)                                                                    \
    void DRIFT_WIDE_NAME(MEnvelope_Item##Name##_GetIncreasing_Float)(const MEnvelopeComputerItemData& item, float* d,  \
                                                                     double start, double step, int n)                 \
    {                                                                                                                  \
        Increasing(Name<float>(item), d, start, step, n);                                                              \
    }                                                                                                                  \
    void DRIFT_WIDE_NAME(MEnvelope_Item##Name##_GetByIndices_Float)(const MEnvelopeComputerItemData& item, float* d,   \
                                                                    const float* x, int n)                             \
    {                                                                                                                  \
        MWideShapeByIndicesSingle(Name<float>(item), d, x, n);                                                         \
    }                                                                                                                  \
    void DRIFT_WIDE_NAME(MEnvelope_Item##Name##_GetIncreasing_Double)(const MEnvelopeComputerItemData& item,           \
                                                                      double* d, double start, double step, int n)     \
    {                                                                                                                  \
        Increasing(Name<double>(item), d, start, step, n);                                                             \
    }                                                                                                                  \
    void DRIFT_WIDE_NAME(MEnvelope_Item##Name##_GetByIndices_Double)(const MEnvelopeComputerItemData& item, double* d, \
                                                                     const double* x, int n)                           \
    {                                                                                                                  \
        MWideShapeByIndicesDouble(Name<double>(item), d, x, n);                                                        \
    }

namespace DRIFT_WIDE_NAMESPACE
{
namespace
{
// The counterpart of InPlace with the same signature, so the macro can take either: start and step
// go straight to the loop, without filling d with positions first.
template <typename Shape>
inline void Ramped(const Shape& shape, float* d, double start, double step, int n)
{
    MWideShapeIncreasingSingle(shape, d, start, step, n);
}
template <typename Shape>
inline void Ramped(const Shape& shape, double* d, double start, double step, int n)
{
    MWideShapeIncreasingDouble(shape, d, start, step, n);
}
} // namespace
} // namespace DRIFT_WIDE_NAMESPACE

DRIFT_ENVELOPE_WIDE_SHAPE(Stairs, InPlace)
DRIFT_ENVELOPE_WIDE_SHAPE(Pulses, Ramped)
DRIFT_ENVELOPE_WIDE_SHAPE(Saw, Ramped)
DRIFT_ENVELOPE_WIDE_SHAPE(Triangles, Ramped)
DRIFT_ENVELOPE_WIDE_SHAPE(Sines, InPlace)
#undef DRIFT_ENVELOPE_WIDE_SHAPE
