// The portable build of the envelope segment kernels.

#include "kernels/MEnvelopeKernels.h"
#include "kernels/MArrayDoubleKernels.h"
#include "kernels/MArrayKernels.h"
#include "kernels/MShapeLoops.h"

#include "MAccelerate.h"

using namespace MSimd;

namespace
{
// The parameter roles of each item kind; S is the precision the kind
// computes in, T the position type (S or its vector).
template <typename S>
struct Stairs
{
    // The item's parameter slots differ between kinds: Stairs takes its height from parameters[4],
    // while Saw and Triangles take theirs from parameters[2], which Stairs never reads. Each value
    // is rounded to S here, once, so Value mixes no precisions.
    S x0, rate, height, base;
    explicit Stairs(const MEnvelopeComputerItemData& item)
        : x0(S(item.parameters[0])), rate(S(item.parameters[3])), height(S(item.parameters[4])),
          base(S(item.parameters[1]))
    {
    }
    template <typename T>
    T Value(T x) const
    {
        // With x0 = 0, rate = 4, height = 0.25 and base = 0, x = 0.6 gives 2.4, truncated to 2, so
        // the result is 0.5. Truncation goes toward zero, so every scaled distance strictly
        // between -1 and 1 yields base, making the tread around x0 twice as wide as the others.
        return TruncateToReal((x - x0) * rate) * height + base;
    }
};

template <typename S>
struct Pulses
{
    // The rate counts half cycles: the output switches level every 1 / rate and repeats after 2 /
    // rate.
    S x0, rate, first, second;
    explicit Pulses(const MEnvelopeComputerItemData& item)
        : x0(S(item.parameters[0])), rate(S(item.parameters[4])), first(S(item.parameters[1])),
          second(S(item.parameters[2]))
    {
    }
    template <typename T>
    T Value(T x) const
    {
        // With x0 = 0 and rate = 2, x = 0.6 scales to 1.2, truncates to 1, which is odd, and picks
        // second; x = 1.1 scales to 2.2 and picks first. T(...) widens both levels to the position
        // type, so one expression serves scalars and vectors.
        return Select(TruncatesToOdd((x - x0) * rate), T(second), T(first));
    }
};

template <typename S>
struct Saw
{
    // Here the rate counts whole teeth per unit of x, so one tooth spans 1 / rate.
    S x0, rate, height, base;
    explicit Saw(const MEnvelopeComputerItemData& item)
        : x0(S(item.parameters[0])), rate(S(item.parameters[3])), height(S(item.parameters[2])),
          base(S(item.parameters[1]))
    {
    }
    template <typename T>
    T Value(T x) const
    {
        const T r = (x - x0) * rate;
        // Floor, unlike truncation, keeps the ramp rising in the same direction left of x0: r =
        // -0.25 has floor -1 and fraction 0.75. The value climbs from base toward base + height
        // and drops back at each whole r.
        return (r - Floor(r)) * height + base;
    }
};

template <typename S>
struct Triangles
{
    // One full rise and fall spans 1 / rate.
    S x0, rate, height, base;
    explicit Triangles(const MEnvelopeComputerItemData& item)
        : x0(S(item.parameters[0])), rate(S(item.parameters[4])), height(S(item.parameters[2])),
          base(S(item.parameters[1]))
    {
    }
    template <typename T>
    T Value(T x) const
    {
        const T r = (x - x0) * rate;
        const T fraction = r - Floor(r);
        // The fold maps fraction 0 to 0, 0.25 to 0.5, 0.5 to 1 and 0.75 back to 0.5. With height =
        // 2 and base = 1, a fraction of 0.25 therefore gives 2. A negative height turns the peaks
        // downward from base.
        return (S(1) - Abs(S(2) * fraction - S(1))) * height + base;
    }
};

template <typename S>
struct Sines
{
    // pi / 2 in the family's precision.
    static constexpr S quarterTurn = std::is_same_v<S, float> ? S(1.5707964f) : S(1.5707963267948966);
    // The rate is in radians per unit of x, so a period is 2 * pi / rate. The swing is halfHeight
    // to either side of midline, not a full height above a base as in Saw and Triangles.
    S x0, rate, halfHeight, midline;
    explicit Sines(const MEnvelopeComputerItemData& item)
        : x0(S(item.parameters[0])), rate(S(item.parameters[4])), halfHeight(S(item.parameters[2])),
          midline(S(item.parameters[1]))
    {
    }
    template <typename T>
    T Value(T x) const
    {
        // The quarter turn makes the wave start at its extreme: at x = x0 the sine is -1 and the
        // result midline - halfHeight. Half a period later it is midline + halfHeight.
        return Sine((x - x0) * rate - quarterTurn) * halfHeight + midline;
    }
};

// The families that write their positions first and evaluate them in place.
template <typename Shape, typename T>
void InPlace(const Shape& shape, T* d, double start, double step, int n)
{
    // This must come before the positions are written: the fill in MShapePositions converts n to
    // an unsigned length, so a negative count would become a huge one.
    if (n <= 0)
        return;
    MShapePositions(d, start, step, n);
    // The destination is also the source, so each element must be read before it is overwritten.
    // The branch is resolved at compile time, and only the call matching the type of d is
    // instantiated.
    if constexpr (std::is_same_v<T, float>)
        ShapeByIndicesSingle(shape, d, d, n);
    else
        ShapeByIndicesDouble(shape, d, d, n);
}
} // namespace

// Callers pass a positive n, since the count is not checked here.
void MSimd::MShapePositions(float* d, double start, double step, int n)
{
    // The absolute value lets descending positions take the ramp too. Below the threshold the
    // ignored drift is tiny: a step of 1e-11 over 1000 elements would move the position by only
    // about 1e-8.
    if (std::fabs(step) >= 1e-10)
        MArray_CopyIncreasing_FloatPtr(d, n, start, step);
    else
    {
        // vDSP_vfill reads its value through a float pointer, so start needs a narrowed local
        // copy.
        const float value = static_cast<float>(start);
        vDSP_vfill(&value, d, 1, static_cast<vDSP_Length>(n));
    }
}

void MSimd::MShapePositions(double* d, double start, double step, int n)
{
    if (std::fabs(step) >= 1e-10)
        MArray_CopyIncreasing_DoublePtr(d, n, start, step);
    else
        vDSP_vfillD(&start, d, 1, static_cast<vDSP_Length>(n));
}

// Linear works on values: the first value and the value step in double.
void MEnvelope_ItemLinear_GetIncreasing_Float_Default(const MEnvelopeComputerItemData& item, float* d, double start,
                                                      double step, int n)
{
    // With parameters[0] = 1, parameters[1] = 2, start = 0.5 and step = 0.25, first is 2 and
    // valueStep is 0.5, giving 2, 2.5, 3 and so on.
    const double first = start * item.parameters[1] + item.parameters[0];
    const double valueStep = step * item.parameters[1];
    // Each output is computed from its index alone, not from the previous output, so rounding
    // errors do not build up along the array. The generic parameter accepts whichever index type
    // MapIndexed supplies.
    MapIndexed(d, n, [=](auto i) { return RampValue(first, valueStep, i); });
}

void MEnvelope_ItemLinear_GetByIndices_Float_Default(const MEnvelopeComputerItemData& item, float* d, const float* x,
                                                     int n)
{
    // The factor comes before the offset, so parameters[1] is passed ahead of parameters[0].
    MArray_MultiplyThenAdd_FloatPtr(d, x, n, static_cast<float>(item.parameters[1]),
                                    static_cast<float>(item.parameters[0]));
}

void MEnvelope_ItemLinear_GetIncreasing_Double_Default(const MEnvelopeComputerItemData& item, double* d, double start,
                                                       double step, int n)
{
    const double first = start * item.parameters[1] + item.parameters[0];
    const double valueStep = step * item.parameters[1];
    MapIndexed(d, n, [=](auto i) { return RampValueDouble(first, valueStep, i); });
}

void MEnvelope_ItemLinear_GetByIndices_Double_Default(const MEnvelopeComputerItemData& item, double* d, const double* x,
                                                      int n)
{
    MArray_MultiplyThenAdd_DoublePtr(d, x, n, item.parameters[1], item.parameters[0]);
}

void MEnvelope_ItemStairs_GetIncreasing_Float_Default(const MEnvelopeComputerItemData& item, float* d, double start,
                                                      double step, int n)
{
    InPlace(Stairs<float>(item), d, start, step, n);
}

void MEnvelope_ItemStairs_GetByIndices_Float_Default(const MEnvelopeComputerItemData& item, float* d, const float* x,
                                                     int n)
{
    ShapeByIndicesSingle(Stairs<float>(item), d, x, n);
}

void MEnvelope_ItemStairs_GetIncreasing_Double_Default(const MEnvelopeComputerItemData& item, double* d, double start,
                                                       double step, int n)
{
    InPlace(Stairs<double>(item), d, start, step, n);
}

void MEnvelope_ItemStairs_GetByIndices_Double_Default(const MEnvelopeComputerItemData& item, double* d, const double* x,
                                                      int n)
{
    ShapeByIndicesDouble(Stairs<double>(item), d, x, n);
}

void MEnvelope_ItemPulses_GetIncreasing_Float_Default(const MEnvelopeComputerItemData& item, float* d, double start,
                                                      double step, int n)
{
    // Pulses, Saw and Triangles evaluate straight from start and step without storing positions in
    // d, so the small-step threshold of MShapePositions does not apply to them.
    ShapeIncreasingSingle(Pulses<float>(item), d, start, step, n);
}

void MEnvelope_ItemPulses_GetByIndices_Float_Default(const MEnvelopeComputerItemData& item, float* d, const float* x,
                                                     int n)
{
    ShapeByIndicesSingle(Pulses<float>(item), d, x, n);
}

void MEnvelope_ItemPulses_GetIncreasing_Double_Default(const MEnvelopeComputerItemData& item, double* d, double start,
                                                       double step, int n)
{
    ShapeIncreasingDouble(Pulses<double>(item), d, start, step, n);
}

void MEnvelope_ItemPulses_GetByIndices_Double_Default(const MEnvelopeComputerItemData& item, double* d, const double* x,
                                                      int n)
{
    ShapeByIndicesDouble(Pulses<double>(item), d, x, n);
}

void MEnvelope_ItemSaw_GetIncreasing_Float_Default(const MEnvelopeComputerItemData& item, float* d, double start,
                                                   double step, int n)
{
    ShapeIncreasingSingle(Saw<float>(item), d, start, step, n);
}

void MEnvelope_ItemSaw_GetByIndices_Float_Default(const MEnvelopeComputerItemData& item, float* d, const float* x,
                                                  int n)
{
    ShapeByIndicesSingle(Saw<float>(item), d, x, n);
}

void MEnvelope_ItemSaw_GetIncreasing_Double_Default(const MEnvelopeComputerItemData& item, double* d, double start,
                                                    double step, int n)
{
    ShapeIncreasingDouble(Saw<double>(item), d, start, step, n);
}

void MEnvelope_ItemSaw_GetByIndices_Double_Default(const MEnvelopeComputerItemData& item, double* d, const double* x,
                                                   int n)
{
    ShapeByIndicesDouble(Saw<double>(item), d, x, n);
}

void MEnvelope_ItemTriangles_GetIncreasing_Float_Default(const MEnvelopeComputerItemData& item, float* d, double start,
                                                         double step, int n)
{
    ShapeIncreasingSingle(Triangles<float>(item), d, start, step, n);
}

void MEnvelope_ItemTriangles_GetByIndices_Float_Default(const MEnvelopeComputerItemData& item, float* d, const float* x,
                                                        int n)
{
    ShapeByIndicesSingle(Triangles<float>(item), d, x, n);
}

void MEnvelope_ItemTriangles_GetIncreasing_Double_Default(const MEnvelopeComputerItemData& item, double* d,
                                                          double start, double step, int n)
{
    ShapeIncreasingDouble(Triangles<double>(item), d, start, step, n);
}

void MEnvelope_ItemTriangles_GetByIndices_Double_Default(const MEnvelopeComputerItemData& item, double* d,
                                                         const double* x, int n)
{
    ShapeByIndicesDouble(Triangles<double>(item), d, x, n);
}

void MEnvelope_ItemSines_GetIncreasing_Float_Default(const MEnvelopeComputerItemData& item, float* d, double start,
                                                     double step, int n)
{
    // The positions are rounded to float when stored in d, before x0 is subtracted and the sine
    // taken.
    InPlace(Sines<float>(item), d, start, step, n);
}

void MEnvelope_ItemSines_GetByIndices_Float_Default(const MEnvelopeComputerItemData& item, float* d, const float* x,
                                                    int n)
{
    ShapeByIndicesSingle(Sines<float>(item), d, x, n);
}

void MEnvelope_ItemSines_GetIncreasing_Double_Default(const MEnvelopeComputerItemData& item, double* d, double start,
                                                      double step, int n)
{
    InPlace(Sines<double>(item), d, start, step, n);
}

void MEnvelope_ItemSines_GetByIndices_Double_Default(const MEnvelopeComputerItemData& item, double* d, const double* x,
                                                     int n)
{
    ShapeByIndicesDouble(Sines<double>(item), d, x, n);
}
