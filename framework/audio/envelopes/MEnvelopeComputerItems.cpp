// The item kinds of the envelope computer: their point formulas, their
// slopes, and their run and position forms, which go to the vector kernels.

#include <algorithm>
#include <cmath>

#include "MAccelerate.h"
#include "envelopes/MEnvelopeComputer.h"
#include "interpolation/MInterpolationShapes.h"
#include "kernels/MEnvelopeKernels.h"
#include "kernels/MInterpolationKernels.h"

using Item = MEnvelopeComputer::Item;
using ItemKind = MEnvelopeComputer::ItemKind;

namespace
{
constexpr double HalfPi = 1.57079632679489661923;
using MEnvelopeTolerance::Epsilon;

// frac(t) = t - floor(t).
double Fraction(double t)
{
    // Floor, unlike a truncation, keeps the result from going negative when t does: -0.25 gives
    // -0.25 - (-1) = 0.75, so the repeating kinds carry on unbroken to the left of their start.
    return t - std::floor(t);
}

// The parameters as the shapes the interpolation kernels take. The items
// keep plain doubles, so each call lays out the few values the kernel reads.
MInterpolation::Quadratic AsQuadratic(const double* p)
{
    // The shapes are filled by position, so the order here has to match both the member order of
    // the shape and the slots the item constructors write.
    return {p[0], p[1], p[2]};
}
MInterpolation::Cubic AsCubic(const double* p)
{
    return {p[0], p[1], p[2], p[3]};
}
MInterpolation::FourthOrder AsFourthOrder(const double* p)
{
    return {p[0], p[1], p[2], p[3], p[4], p[5]};
}
MInterpolation::Exponential AsExponential(const double* p)
{
    return {p[0], p[1], p[2], p[3], p[4], p[5]};
}
MInterpolation::BezierQuadratic AsBezier(const double* p)
{
    // The literal 0 stands where the item keeps its explicit flag. The Bezier forms call this only
    // after IsExplicit has returned false, so the flag is known to be clear.
    return {p[0], p[1], p[2], 0, p[4], p[5], p[6], p[7]};
}
MInterpolation::DoubleFourthOrder AsDoubleFourthOrder(const double* p)
{
    // A two-section item takes 13 parameters: six for each section, the second starting at index
    // 6, and the split at index 12. SplitRun and the point formulas count on the same layout.
    return {AsFourthOrder(p), AsFourthOrder(p + 6), p[12]};
}
MInterpolation::DoubleExponential AsDoubleExponential(const double* p)
{
    return {AsExponential(p), AsExponential(p + 6), p[12]};
}

// The inverse of AsFourthOrder: offset first, then the coefficients from the highest power down.
// FourthOrderValue and FourthOrderSlope read the slots in this order, so a change here has to be
// made in all of them.
void Put(double* p, const MInterpolation::FourthOrder& s)
{
    p[0] = s.offset;
    p[1] = s.c4;
    p[2] = s.c3;
    p[3] = s.c2;
    p[4] = s.c1;
    p[5] = s.c0;
}
// The counterpart of AsExponential. Like the fourth-order form it fills six slots, which lets the
// two-section items place a second section at parameters + 6.
void Put(double* p, const MInterpolation::Exponential& s)
{
    p[0] = s.offset;
    p[1] = s.scale;
    p[2] = s.base;
    p[3] = s.delta;
    p[4] = s.p;
    p[5] = s.q;
}

// The point formulas over the parameters.
double FourthOrderValue(const double* p, double x)
{
    // The offset is added, so a curve that starts at x = 2 carries -2. With p = {-2, 0, 0, 1, 0,
    // 3} and x = 5, u is 3 and the nested products give 1 * 3 * 3 + 3 = 12.
    const double u = x + p[0];
    return (((p[1] * u + p[2]) * u + p[3]) * u + p[4]) * u + p[5];
}
double ExponentialValue(const double* p, double x)
{
    // Maps x to the section's own position t: 0 yields base and 1 yields base + delta when both
    // exponents are positive. With offset -2, scale 0.25, base 1, delta 4, p = 2 and q = 1, x = 4
    // gives t = 0.5, then 1 - 0.25 = 0.75, and the result 1 + 4 * 0.25 = 2.
    const double t = (x + p[0]) * p[1];
    // Rounding can push t just past 1 and the inner difference below 0. Without the clamp, pow of
    // a negative base with a fractional exponent would give NaN; with it the curve rests at base +
    // delta.
    return p[2] + p[3] * (1.0 - std::pow(std::max(0.0, 1.0 - std::pow(t, p[4])), p[5]));
}

// Serves as both the left and the right slope of the constant, stairs and pulses kinds. These are
// level between their jumps, and a jump itself is reported as 0 too.
double ZeroSlope(const Item&, double)
{
    return 0.0;
}

// The run forms of the two-section kinds: positions below the split from
// the first section, the rest from the second, each through the single
// section's run kernel.
template <class T, class Section>
void SplitRun(const Item& item, T* out, double start, double step, int count, Section section)
{
    // An empty run leaves before any division by the step, and out is not touched.
    if (count <= 0)
        return;
    // m becomes the number of leading positions taken from the first section; the remaining count
    // - m come from the second.
    const double split = item.parameters[12];
    int m;
    if (split <= start)
        m = 0;
    else if (std::fabs(step) < Epsilon || step < 0.0)
        m = count; // every position stays at or below start, under the split
    else
    {
        // Written so that a position that is no number takes the whole run.
        const double whole = std::trunc((split - start) / step) + 1.0;
        // The last position under the split has index trunc((split - start) / step), and the added
        // 1 turns it into a count. With start 0, step 0.3 and split 1, that is trunc(3.33) + 1 =
        // 4, covering 0, 0.3, 0.6 and 0.9. The comparison is made in double before the cast, so a
        // huge quotient is never converted to int.
        m = !(whole < static_cast<double>(count)) ? count : static_cast<int>(whole);
    }
    // Either part may be empty, when the run lies wholly on one side of the split; its kernel is
    // then not called at all.
    if (m > 0)
        section(item.parameters, out, start, step, m);
    // The second part resumes at position m of the same grid, with out moved on by m, so the two
    // calls fill the buffer without gap or overlap. The product m * step avoids the error that
    // adding the step up m times would gather.
    if (m < count)
        section(item.parameters + 6, out + m, start + static_cast<double>(m) * step, step, count - m);
}

// --- ItemConstant

double ConstantGet(const Item& item, double)
{
    return item.parameters[0];
}
void ConstantIncreasingDouble(const Item& item, double* out, double, double, int count)
{
    // vDSP_Length is unsigned, so a negative count would turn into an enormous length; the test
    // has to come before the cast.
    if (count > 0)
        vDSP_vfillD(&item.parameters[0], out, 1, static_cast<vDSP_Length>(count));
}
void ConstantIncreasingFloat(const Item& item, float* out, double, double, int count)
{
    // vDSP_vfill reads its value through a float pointer, so the parameter is narrowed into a
    // local first.
    const float value = static_cast<float>(item.parameters[0]);
    if (count > 0)
        vDSP_vfill(&value, out, 1, static_cast<vDSP_Length>(count));
}
void ConstantByIndicesDouble(const Item& item, double* out, const double*, int count)
{
    // The value is the same everywhere, so the positions are dropped and the zeros passed for
    // start and step are never read.
    ConstantIncreasingDouble(item, out, 0.0, 0.0, count);
}
void ConstantByIndicesFloat(const Item& item, float* out, const float*, int count)
{
    ConstantIncreasingFloat(item, out, 0.0, 0.0, count);
}

// --- the kinds whose kernels take the item data (end and five parameters)

#define DRIFT_ITEM_DATA_FORMS(Name)                                                                                    \
    void Name##IncreasingDouble(const Item& item, double* out, double start, double step, int count)                   \
    {                                                                                                                  \
        MEnvelope_Item##Name##_GetIncreasing_DoublePtr(item.GetData(), out, start, step, count);                       \
    }                                                                                                                  \
    void Name##IncreasingFloat(const Item& item, float* out, double start, double step, int count)                     \
    {                                                                                                                  \
        MEnvelope_Item##Name##_GetIncreasing_FloatPtr(item.GetData(), out, start, step, count);                        \
    }                                                                                                                  \
    void Name##ByIndicesDouble(const Item& item, double* out, const double* x, int count)                              \
    {                                                                                                                  \
        MEnvelope_Item##Name##_GetByIndices_DoublePtr(item.GetData(), out, x, count);                                  \
    }                                                                                                                  \
    void Name##ByIndicesFloat(const Item& item, float* out, const float* x, int count)                                 \
    {                                                                                                                  \
        MEnvelope_Item##Name##_GetByIndices_FloatPtr(item.GetData(), out, x, count);                                   \
    }

// --- the kinds whose kernels take an interpolation shape

#define DRIFT_ITEM_SHAPE_FORMS(Name, Family, Shape)                                                                    \
    void Name##IncreasingDouble(const Item& item, double* out, double start, double step, int count)                   \
    {                                                                                                                  \
        MInterpolation_##Family##_GetIncreasing_DoublePtr(Shape(item.parameters), out, start, step, count);            \
    }                                                                                                                  \
    void Name##IncreasingFloat(const Item& item, float* out, double start, double step, int count)                     \
    {                                                                                                                  \
        MInterpolation_##Family##_GetIncreasing_FloatPtr(Shape(item.parameters), out, start, step, count);             \
    }                                                                                                                  \
    void Name##ByIndicesDouble(const Item& item, double* out, const double* x, int count)                              \
    {                                                                                                                  \
        MInterpolation_##Family##_GetByIndices_DoublePtr(Shape(item.parameters), out, x, count);                       \
    }                                                                                                                  \
    void Name##ByIndicesFloat(const Item& item, float* out, const float* x, int count)                                 \
    {                                                                                                                  \
        MInterpolation_##Family##_GetByIndices_FloatPtr(Shape(item.parameters), out, x, count);                        \
    }

// --- ItemStairs: x0, y0, width, 1 / width, height

double StairsGet(const Item& item, double x)
{
    const double* p = item.parameters;
    // Counts whole steps since x0 by multiplying with the stored 1 / width. With x0 = 1, base 0,
    // width 0.5 and height 2, x = 2.2 gives 1.2 * 2 = 2.4, cut to 2 steps, so 4. The truncation
    // goes towards zero, so the base level also holds for one width before x0.
    return p[1] + p[4] * std::trunc((x - p[0]) * p[3]);
}
DRIFT_ITEM_DATA_FORMS(Stairs)

// --- ItemPulses: x0, first, second, half period, 1 / half period

double PulsesGet(const Item& item, double x)
{
    const double* p = item.parameters;
    // The number of half periods passed stays a double, so a distant x cannot overflow an integer.
    const double half = std::trunc((x - p[0]) * p[4]);
    // Even half periods take the first level and odd ones the second: with x0 = 0 and a half
    // period of 0.5, x = 0.7 gives 1.4, cut to 1, hence the second. Comparing with 0 rather than 1
    // also works left of x0, where fmod returns -1 or -0.0.
    return std::fmod(half, 2.0) == 0.0 ? p[1] : p[2];
}
DRIFT_ITEM_DATA_FORMS(Pulses)

// --- ItemSaw: x0, base, delta, rate

double SawGet(const Item& item, double x)
{
    const double* p = item.parameters;
    // Each tooth runs from base towards base + delta and then drops back to base. With x0 = 0,
    // base 1, delta 4 and rate 2, x = 0.6 is 1.2 teeth in, so the value is 1 + 4 * 0.2 = 1.8.
    return p[1] + p[2] * Fraction((x - p[0]) * p[3]);
}
DRIFT_ITEM_DATA_FORMS(Saw)

// --- ItemTriangles: x0, base, delta, (spare), rate

double TrianglesGet(const Item& item, double x)
{
    const double* p = item.parameters;
    // Folds the fraction of a wave into a rise and a fall: 0 gives base, 0.5 gives base + delta,
    // and 0.75 is halfway down again. The rate is read from slot 4, not from slot 3 as in the saw.
    return p[1] + p[2] * (1.0 - std::fabs(2.0 * Fraction((x - p[0]) * p[4]) - 1.0));
}
DRIFT_ITEM_DATA_FORMS(Triangles)

// --- ItemSines: x0, middle, amplitude, (spare), omega

double SinesGet(const Item& item, double x)
{
    const double* p = item.parameters;
    // Going back a quarter turn puts x0 at the trough: the wave starts at middle - amplitude and
    // reaches middle + amplitude half a turn later.
    return p[1] + p[2] * std::sin((x - p[0]) * p[4] - HalfPi);
}
DRIFT_ITEM_DATA_FORMS(Sines)

// --- ItemLinear: intercept, slope

double LinearGet(const Item& item, double x)
{
    // Here x is the absolute position, not the distance from the item's start, so the intercept is
    // the value at x = 0.
    return item.parameters[0] + item.parameters[1] * x;
}
double LinearSlope(const Item& item, double)
{
    return item.parameters[1];
}
DRIFT_ITEM_DATA_FORMS(Linear)

// --- ItemQuadratic: a, b, c

double QuadraticGet(const Item& item, double x)
{
    const double* p = item.parameters;
    return (p[0] * x + p[1]) * x + p[2];
}
double QuadraticSlope(const Item& item, double x)
{
    // The derivative of a * x * x + b * x + c. It is exact, so it serves for both sides in the
    // kind table.
    return 2.0 * item.parameters[0] * x + item.parameters[1];
}
DRIFT_ITEM_SHAPE_FORMS(Quadratic, Quadratic, AsQuadratic)

// --- ItemFourthOrder: offset, c4, c3, c2, c1, c0

double FourthOrderGet(const Item& item, double x)
{
    return FourthOrderValue(item.parameters, x);
}
double FourthOrderSlope(const Item& item, double x)
{
    const double* p = item.parameters;
    const double u = x + p[0];
    // The derivative is taken in u, which equals the one in x because u is x plus a constant. c0
    // drops out, and c1 alone remains at u = 0.
    return ((4.0 * p[1] * u + 3.0 * p[2]) * u + 2.0 * p[3]) * u + p[4];
}
DRIFT_ITEM_SHAPE_FORMS(FourthOrder, FourthOrder, AsFourthOrder)

// --- ItemDoubleFourthOrder: first section, second section, split

double DoubleFourthOrderGet(const Item& item, double x)
{
    const double* p = item.parameters;
    // A position exactly on the split belongs to the second section. A NaN fails the comparison
    // and goes to the first, as it does in SplitRun.
    return x >= p[12] ? FourthOrderValue(p + 6, x) : FourthOrderValue(p, x);
}
template <class T>
void DoubleFourthOrderIncreasing(const Item& item, T* out, double start, double step, int count)
{
    // The lambda is given either section's six parameters and evaluates them with the single-curve
    // kernel. The choice by the size of T is made at compile time, since each kernel takes only
    // one pointer type.
    SplitRun(item, out, start, step, count,
             [](const double* section, T* o, double s, double d, int n)
             {
                 if constexpr (sizeof(T) == sizeof(double))
                     MInterpolation_FourthOrder_GetIncreasing_DoublePtr(AsFourthOrder(section), o, s, d, n);
                 else
                     MInterpolation_FourthOrder_GetIncreasing_FloatPtr(AsFourthOrder(section), o, s, d, n);
             });
}
void DoubleFourthOrderByIndicesDouble(const Item& item, double* out, const double* x, int count)
{
    // An array of positions has no start and step from which one cut could be worked out, as
    // SplitRun does, so the kernel receives both sections and the split.
    MInterpolation_DoubleFourthOrder_GetByIndices_DoublePtr(AsDoubleFourthOrder(item.parameters), out, x, count);
}
void DoubleFourthOrderByIndicesFloat(const Item& item, float* out, const float* x, int count)
{
    MInterpolation_DoubleFourthOrder_GetByIndices_FloatPtr(AsDoubleFourthOrder(item.parameters), out, x, count);
}

// --- ItemExponencial: offset, scale, base, delta, p, q

double ExponentialGet(const Item& item, double x)
{
    return ExponentialValue(item.parameters, x);
}
DRIFT_ITEM_SHAPE_FORMS(Exponential, Exponential, AsExponential)

// --- ItemDoubleExponential: first section, second section, split

double DoubleExponentialGet(const Item& item, double x)
{
    const double* p = item.parameters;
    // Both sections stay in absolute x, each with an offset and scale of its own, so nothing is
    // rebased when the curve passes the split.
    return x >= p[12] ? ExponentialValue(p + 6, x) : ExponentialValue(p, x);
}
template <class T>
void DoubleExponentialIncreasing(const Item& item, T* out, double start, double step, int count)
{
    // Same division of the run as for the fourth-order pair, with the exponential kernels doing
    // each part.
    SplitRun(item, out, start, step, count,
             [](const double* section, T* o, double s, double d, int n)
             {
                 if constexpr (sizeof(T) == sizeof(double))
                     MInterpolation_Exponential_GetIncreasing_DoublePtr(AsExponential(section), o, s, d, n);
                 else
                     MInterpolation_Exponential_GetIncreasing_FloatPtr(AsExponential(section), o, s, d, n);
             });
}
void DoubleExponentialByIndicesDouble(const Item& item, double* out, const double* x, int count)
{
    MInterpolation_DoubleExponential_GetByIndices_DoublePtr(AsDoubleExponential(item.parameters), out, x, count);
}
void DoubleExponentialByIndicesFloat(const Item& item, float* out, const float* x, int count)
{
    MInterpolation_DoubleExponential_GetByIndices_FloatPtr(AsDoubleExponential(item.parameters), out, x, count);
}

// --- ItemBezier: a, b, c, explicit flag, t offset, root base, x curvature,
// inverse x curvature. With the flag set the curve is a quadratic in x.

bool IsExplicit(const Item& item)
{
    // The constructor stores exactly 1.0 or 0.0 here, so comparing a double with 0 is reliable.
    return item.parameters[3] != 0.0;
}
double BezierGet(const Item& item, double x)
{
    const double* p = item.parameters;
    // In the root form x is itself a quadratic in t, so t is solved for first. With t offset 0,
    // root base 0 and both curvature values 1, x = 0.25 gives t = 0.5; a = 0, b = 4, c = 1 then
    // give 3. The clamp stops rounding from making the radicand negative and the result NaN. As
    // the root is never negative, the sign of p[7] decides on which side of the offset t lies.
    const double t = IsExplicit(item) ? x : p[4] + std::sqrt(std::max(0.0, p[5] + p[6] * x)) * p[7];
    return (p[0] * t + p[1]) * t + p[2];
}
void BezierIncreasingDouble(const Item& item, double* out, double start, double step, int count)
{
    // The flag is tested once per run, not per position. An explicit curve can go to the quadratic
    // kernel because a, b and c sit in the very slots AsQuadratic reads.
    if (IsExplicit(item))
        MInterpolation_Quadratic_GetIncreasing_DoublePtr(AsQuadratic(item.parameters), out, start, step, count);
    else
        MInterpolation_BezierQuadratic_GetIncreasing_DoublePtr(AsBezier(item.parameters), out, start, step, count);
}
void BezierIncreasingFloat(const Item& item, float* out, double start, double step, int count)
{
    if (IsExplicit(item))
        MInterpolation_Quadratic_GetIncreasing_FloatPtr(AsQuadratic(item.parameters), out, start, step, count);
    else
        MInterpolation_BezierQuadratic_GetIncreasing_FloatPtr(AsBezier(item.parameters), out, start, step, count);
}
void BezierByIndicesDouble(const Item& item, double* out, const double* x, int count)
{
    // The positions form makes the same choice as the run form and BezierGet; all of them have to
    // agree, or a curve would change with the way it is read.
    if (IsExplicit(item))
        MInterpolation_Quadratic_GetByIndices_DoublePtr(AsQuadratic(item.parameters), out, x, count);
    else
        MInterpolation_BezierQuadratic_GetByIndices_DoublePtr(AsBezier(item.parameters), out, x, count);
}
void BezierByIndicesFloat(const Item& item, float* out, const float* x, int count)
{
    if (IsExplicit(item))
        MInterpolation_Quadratic_GetByIndices_FloatPtr(AsQuadratic(item.parameters), out, x, count);
    else
        MInterpolation_BezierQuadratic_GetByIndices_FloatPtr(AsBezier(item.parameters), out, x, count);
}

// --- ItemCubic: a, b, c, d

double CubicGet(const Item& item, double x)
{
    const double* p = item.parameters;
    return ((p[0] * x + p[1]) * x + p[2]) * x + p[3];
}
double CubicSlope(const Item& item, double x)
{
    const double* p = item.parameters;
    // Exact derivative of the cubic in nested form; d has no part in it.
    return (3.0 * p[0] * x + 2.0 * p[1]) * x + p[2];
}
DRIFT_ITEM_SHAPE_FORMS(Cubic, Cubic, AsCubic)

#undef DRIFT_ITEM_DATA_FORMS
#undef DRIFT_ITEM_SHAPE_FORMS

constexpr auto NumericLeft = &Item::NumericDerivativeLeft;
constexpr auto NumericRight = &Item::NumericDerivativeRight;
} // namespace

// The entries are positional: point value, double and float runs, double and float positions, then
// left and right slope. Name is the prefix of the functions above, not the class name, which is
// why ItemExponencial passes Exponential.
#define DRIFT_ITEM_KIND(Name, Left, Right)                                                                             \
    {                                                                                                                  \
        &Name##Get, &Name##IncreasingDouble, &Name##IncreasingFloat, &Name##ByIndicesDouble, &Name##ByIndicesFloat,    \
            Left, Right                                                                                                \
    }

// Items hold the address of their table rather than a copy, so the tables have to outlive every
// item; as static members they do.
const ItemKind MEnvelopeComputer::ItemConstant::Kind = DRIFT_ITEM_KIND(Constant, &ZeroSlope, &ZeroSlope);
const ItemKind MEnvelopeComputer::ItemStairs::Kind = DRIFT_ITEM_KIND(Stairs, &ZeroSlope, &ZeroSlope);
const ItemKind MEnvelopeComputer::ItemPulses::Kind = DRIFT_ITEM_KIND(Pulses, &ZeroSlope, &ZeroSlope);
// The saw and the triangles have jumps or corners, where the slope depends on the side, so they
// use two one-sided differences instead of a single formula.
const ItemKind MEnvelopeComputer::ItemSaw::Kind = DRIFT_ITEM_KIND(Saw, NumericLeft, NumericRight);
const ItemKind MEnvelopeComputer::ItemTriangles::Kind = DRIFT_ITEM_KIND(Triangles, NumericLeft, NumericRight);
const ItemKind MEnvelopeComputer::ItemSines::Kind = DRIFT_ITEM_KIND(Sines, NumericLeft, NumericRight);
const ItemKind MEnvelopeComputer::ItemLinear::Kind = DRIFT_ITEM_KIND(Linear, &LinearSlope, &LinearSlope);
const ItemKind MEnvelopeComputer::ItemQuadratic::Kind = DRIFT_ITEM_KIND(Quadratic, &QuadraticSlope, &QuadraticSlope);
const ItemKind MEnvelopeComputer::ItemFourthOrder::Kind =
    DRIFT_ITEM_KIND(FourthOrder, &FourthOrderSlope, &FourthOrderSlope);
// Written out because the run forms are instances of one template, which the name pasting of the
// macro cannot produce.
const ItemKind MEnvelopeComputer::ItemDoubleFourthOrder::Kind = {&DoubleFourthOrderGet,
                                                                 &DoubleFourthOrderIncreasing<double>,
                                                                 &DoubleFourthOrderIncreasing<float>,
                                                                 &DoubleFourthOrderByIndicesDouble,
                                                                 &DoubleFourthOrderByIndicesFloat,
                                                                 NumericLeft,
                                                                 NumericRight};
const ItemKind MEnvelopeComputer::ItemExponencial::Kind = DRIFT_ITEM_KIND(Exponential, NumericLeft, NumericRight);
const ItemKind MEnvelopeComputer::ItemDoubleExponential::Kind = {&DoubleExponentialGet,
                                                                 &DoubleExponentialIncreasing<double>,
                                                                 &DoubleExponentialIncreasing<float>,
                                                                 &DoubleExponentialByIndicesDouble,
                                                                 &DoubleExponentialByIndicesFloat,
                                                                 NumericLeft,
                                                                 NumericRight};
const ItemKind MEnvelopeComputer::ItemBezier::Kind = DRIFT_ITEM_KIND(Bezier, NumericLeft, NumericRight);
const ItemKind MEnvelopeComputer::ItemCubic::Kind = DRIFT_ITEM_KIND(Cubic, &CubicSlope, &CubicSlope);

#undef DRIFT_ITEM_KIND

// --- the base

MEnvelopeComputer::Item::Item() : kind(&ItemConstant::Kind), end(Far), parameters{} {}

// All parameters start at zero. The constructors below rely on it for the slots they leave out,
// since GetData copies five of them whatever the kind.
MEnvelopeComputer::Item::Item(const ItemKind& itemKind, double itemEnd) : kind(&itemKind), end(itemEnd), parameters{} {}

double MEnvelopeComputer::Item::NumericDerivativeLeft(const Item& item, double x)
{
    // A backward difference: it samples only x and a point just before it, so a slope taken at the
    // item's end does not look beyond it. The step of 1e-10 has to register in x, which holds
    // easily near 1, where doubles lie about 2.2e-16 apart.
    return (item.Get(x) - item.Get(x - 1e-10)) * 1e10;
}

double MEnvelopeComputer::Item::NumericDerivativeRight(const Item& item, double x)
{
    // The forward counterpart, which does not look before x and so suits the start of an item.
    return (item.Get(x + 1e-10) - item.Get(x)) * 1e10;
}

MEnvelopeComputerItemData MEnvelopeComputer::Item::GetData() const
{
    // Only the first five parameters travel, which is enough for the kinds built with the item
    // data forms. Kinds that need more pass a shape instead.
    return {end, {parameters[0], parameters[1], parameters[2], parameters[3], parameters[4]}};
}

// --- the kinds

MEnvelopeComputer::ItemConstant::ItemConstant(double end, double value) : Item(Kind, end)
{
    parameters[0] = value;
}

MEnvelopeComputer::ItemStairs::ItemStairs(double end, double x0, double y0, double width, double height)
    : Item(Kind, end)
{
    parameters[0] = x0;
    parameters[1] = y0;
    parameters[2] = width;
    // The reciprocal is worked out once, so evaluation multiplies instead of dividing. The width
    // must not be 0, as the reciprocal would be infinite and the value at x0 NaN.
    parameters[3] = 1.0 / width;
    parameters[4] = height;
}

MEnvelopeComputer::ItemPulses::ItemPulses(double end, double x0, double first, double second, double halfPeriod)
    : Item(Kind, end)
{
    parameters[0] = x0;
    parameters[1] = first;
    parameters[2] = second;
    parameters[3] = halfPeriod;
    // Slot 4 is the one PulsesGet multiplies by, and the same rule applies: a half period of 0 has
    // no usable reciprocal.
    parameters[4] = 1.0 / halfPeriod;
}

MEnvelopeComputer::ItemSaw::ItemSaw(double end, double x0, double base, double delta, double rate) : Item(Kind, end)
{
    parameters[0] = x0;
    parameters[1] = base;
    parameters[2] = delta;
    parameters[3] = rate;
}

MEnvelopeComputer::ItemTriangles::ItemTriangles(double end, double x0, double base, double delta, double rate)
    : Item(Kind, end)
{
    parameters[0] = x0;
    parameters[1] = base;
    parameters[2] = delta;
    // Slot 3 is skipped and keeps the zero from the base constructor; the rate belongs in slot 4,
    // where TrianglesGet looks for it.
    parameters[4] = rate;
}

MEnvelopeComputer::ItemSines::ItemSines(double end, double x0, double middle, double amplitude, double omega)
    : Item(Kind, end)
{
    parameters[0] = x0;
    parameters[1] = middle;
    parameters[2] = amplitude;
    // An angular rate in radians per unit of x, so n waves over a length L need 2 * pi * n / L.
    parameters[4] = omega;
}

MEnvelopeComputer::ItemLinear::ItemLinear(double end, double intercept, double slope) : Item(Kind, end)
{
    parameters[0] = intercept;
    parameters[1] = slope;
}

MEnvelopeComputer::ItemQuadratic::ItemQuadratic(double end, const MInterpolation::Quadratic& shape) : Item(Kind, end)
{
    // Highest power first, the order in which QuadraticGet nests its products.
    parameters[0] = shape.c2;
    parameters[1] = shape.c1;
    parameters[2] = shape.c0;
}

MEnvelopeComputer::ItemFourthOrder::ItemFourthOrder(double end, const MInterpolation::FourthOrder& shape)
    : Item(Kind, end)
{
    Put(parameters, shape);
}

MEnvelopeComputer::ItemDoubleFourthOrder::ItemDoubleFourthOrder(double end,
                                                                const MInterpolation::DoubleFourthOrder& shape)
    : Item(Kind, end)
{
    // The two sections share one format, so the same Put writes both; the second must start at 6
    // to stay clear of the first.
    Put(parameters, shape.first);
    Put(parameters + 6, shape.second);
    parameters[12] = shape.split;
}

MEnvelopeComputer::ItemExponencial::ItemExponencial(double end, const MInterpolation::Exponential& shape)
    : Item(Kind, end)
{
    Put(parameters, shape);
}

MEnvelopeComputer::ItemDoubleExponential::ItemDoubleExponential(double end,
                                                                const MInterpolation::DoubleExponential& shape)
    : Item(Kind, end)
{
    Put(parameters, shape.first);
    Put(parameters + 6, shape.second);
    parameters[12] = shape.split;
}

MEnvelopeComputer::ItemBezier::ItemBezier(double end, const MInterpolation::BezierQuadratic& shape) : Item(Kind, end)
{
    parameters[0] = shape.a;
    parameters[1] = shape.b;
    parameters[2] = shape.c;
    // The flag has to live among doubles, so any nonzero value is stored as 1.0. When it is set,
    // slots 4 to 7 are filled but not used in evaluation.
    parameters[3] = shape.explicitForm != 0 ? 1.0 : 0.0;
    parameters[4] = shape.tOffset;
    parameters[5] = shape.rootBase;
    parameters[6] = shape.xCurvature;
    parameters[7] = shape.inverseXCurvature;
}

MEnvelopeComputer::ItemCubic::ItemCubic(double end, const MInterpolation::Cubic& shape) : Item(Kind, end)
{
    // Highest power first again, matching CubicGet, CubicSlope and AsCubic.
    parameters[0] = shape.c3;
    parameters[1] = shape.c2;
    parameters[2] = shape.c1;
    parameters[3] = shape.c0;
}
