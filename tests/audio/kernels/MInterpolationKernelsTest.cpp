/*
 * Checks the interpolation kernels for polynomial, Bezier and exponential shapes, in float and
 * double. Stored cases describe a shape as a flat list of doubles, which a template turns into the
 * right record; a static table maps kernel names to lambdas that build the record and call the
 * kernel. Two tests pass that table to the shared runners, and the others call kernels directly on
 * small shapes whose values can be worked out by hand.
 */
#include "kernels/MInterpolationKernels.h"

#include "kernels/KernelGolden.h"
#include "kernels/KernelTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
namespace Shapes = MInterpolation;

// A shape record from the fixture's flat list of fields.
Shapes::FourthOrder FourthOrderFrom(const double* f)
{
    return {f[0], f[1], f[2], f[3], f[4], f[5]};
}
// Reads six numbers just like the fourth-order version, but the record is a separate type whose
// fields mean something else, so the two can't be exchanged.
Shapes::Exponential ExponentialFrom(const double* f)
{
    return {f[0], f[1], f[2], f[3], f[4], f[5]};
}

// Turns the case's flat "shape" list into the requested record. The list's length is not checked,
// so a case must supply as many numbers as the branch reads: 3 for a quadratic, 8 for a Bezier, 13
// for a two-piece shape. The branches are chosen at compile time because each fills a different
// record type. The last one takes any type not named before it, which in this table is
// DoubleExponential, so a new shape needs its own branch ahead of it.
template <typename Shape>
Shape Make(KernelCall& c)
{
    // In a two-piece list, entries 0 to 5 describe the first piece, 6 to 11 the second, and entry
    // 12 is the split position. The fourth Bezier field is an integer stored as a double; brace
    // initialization refuses that narrowing, hence the cast there.
    const double* f = c.D("shape");
    if constexpr (std::is_same_v<Shape, Shapes::Quadratic>)
        return {f[0], f[1], f[2]};
    else if constexpr (std::is_same_v<Shape, Shapes::Cubic>)
        return {f[0], f[1], f[2], f[3]};
    else if constexpr (std::is_same_v<Shape, Shapes::BezierQuadratic>)
        return {f[0], f[1], f[2], static_cast<int>(f[3]), f[4], f[5], f[6], f[7]};
    else if constexpr (std::is_same_v<Shape, Shapes::FourthOrder>)
        return FourthOrderFrom(f);
    else if constexpr (std::is_same_v<Shape, Shapes::DoubleFourthOrder>)
        return {FourthOrderFrom(f), FourthOrderFrom(f + 6), f[12]};
    else if constexpr (std::is_same_v<Shape, Shapes::Exponential>)
        return ExponentialFrom(f);
    else
        return {ExponentialFrom(f), ExponentialFrom(f + 6), f[12]};
}
} // namespace

// Visible to other source files, unlike the helpers above. The table is created on the first call
// and kept until the program ends, so callers may hold on to the reference.
const KernelRunners& InterpolationKernelRunners()
{
    // Name, shape type and buffer precision have to agree within an entry. A wrong shape type or
    // buffer is caught by the compiler, but a wrong name would run a case against another kernel.
    static const KernelRunners runners = {
        {"MInterpolation_Quadratic_GetIncreasing_Float",
         [](KernelCall& c)
         {
             // The shape is built anew for each call from the case's data, and the temporary lives
             // until the kernel returns. Start and step are read with Real even when the output is
             // float.
             MInterpolation_Quadratic_GetIncreasing_FloatPtr(Make<Shapes::Quadratic>(c), c.F("d"), c.Real("start"),
                                                             c.Real("step"), c.N());
         }},
        {"MInterpolation_Quadratic_GetByIndices_Float",
         [](KernelCall& c)
         {
             // Positions and output share one precision here, so the float kernel is given float
             // positions and not narrowed doubles.
             MInterpolation_Quadratic_GetByIndices_FloatPtr(Make<Shapes::Quadratic>(c), c.F("d"), c.F("x"), c.N());
         }},
        {"MInterpolation_Quadratic_GetIncreasing_Double",
         [](KernelCall& c)
         {
             MInterpolation_Quadratic_GetIncreasing_DoublePtr(Make<Shapes::Quadratic>(c), c.D("d"), c.Real("start"),
                                                              c.Real("step"), c.N());
         }},
        {"MInterpolation_Quadratic_GetByIndices_Double",
         [](KernelCall& c)
         {
             MInterpolation_Quadratic_GetByIndices_DoublePtr(Make<Shapes::Quadratic>(c), c.D("d"), c.D("x"), c.N());
         }},
        {"MInterpolation_BezierQuadratic_GetIncreasing_Float",
         [](KernelCall& c)
         {
             MInterpolation_BezierQuadratic_GetIncreasing_FloatPtr(Make<Shapes::BezierQuadratic>(c), c.F("d"),
                                                                   c.Real("start"), c.Real("step"), c.N());
         }},
        {"MInterpolation_BezierQuadratic_GetByIndices_Float",
         [](KernelCall& c)
         {
             MInterpolation_BezierQuadratic_GetByIndices_FloatPtr(Make<Shapes::BezierQuadratic>(c), c.F("d"), c.F("x"),
                                                                  c.N());
         }},
        {"MInterpolation_BezierQuadratic_GetIncreasing_Double",
         [](KernelCall& c)
         {
             MInterpolation_BezierQuadratic_GetIncreasing_DoublePtr(Make<Shapes::BezierQuadratic>(c), c.D("d"),
                                                                    c.Real("start"), c.Real("step"), c.N());
         }},
        {"MInterpolation_BezierQuadratic_GetByIndices_Double",
         [](KernelCall& c)
         {
             MInterpolation_BezierQuadratic_GetByIndices_DoublePtr(Make<Shapes::BezierQuadratic>(c), c.D("d"), c.D("x"),
                                                                   c.N());
         }},
        {"MInterpolation_Cubic_GetIncreasing_Float",
         [](KernelCall& c)
         {
             MInterpolation_Cubic_GetIncreasing_FloatPtr(Make<Shapes::Cubic>(c), c.F("d"), c.Real("start"),
                                                         c.Real("step"), c.N());
         }},
        {"MInterpolation_Cubic_GetByIndices_Float",
         [](KernelCall& c)
         {
             MInterpolation_Cubic_GetByIndices_FloatPtr(Make<Shapes::Cubic>(c), c.F("d"), c.F("x"), c.N());
         }},
        {"MInterpolation_Cubic_GetIncreasing_Double",
         [](KernelCall& c)
         {
             MInterpolation_Cubic_GetIncreasing_DoublePtr(Make<Shapes::Cubic>(c), c.D("d"), c.Real("start"),
                                                          c.Real("step"), c.N());
         }},
        {"MInterpolation_Cubic_GetByIndices_Double",
         [](KernelCall& c)
         {
             MInterpolation_Cubic_GetByIndices_DoublePtr(Make<Shapes::Cubic>(c), c.D("d"), c.D("x"), c.N());
         }},
        {"MInterpolation_FourthOrder_GetIncreasing_Float",
         [](KernelCall& c)
         {
             MInterpolation_FourthOrder_GetIncreasing_FloatPtr(Make<Shapes::FourthOrder>(c), c.F("d"), c.Real("start"),
                                                               c.Real("step"), c.N());
         }},
        {"MInterpolation_FourthOrder_GetByIndices_Float",
         [](KernelCall& c)
         {
             MInterpolation_FourthOrder_GetByIndices_FloatPtr(Make<Shapes::FourthOrder>(c), c.F("d"), c.F("x"), c.N());
         }},
        {"MInterpolation_FourthOrder_GetIncreasing_Double",
         [](KernelCall& c)
         {
             MInterpolation_FourthOrder_GetIncreasing_DoublePtr(Make<Shapes::FourthOrder>(c), c.D("d"), c.Real("start"),
                                                                c.Real("step"), c.N());
         }},
        {"MInterpolation_FourthOrder_GetByIndices_Double",
         [](KernelCall& c)
         {
             MInterpolation_FourthOrder_GetByIndices_DoublePtr(Make<Shapes::FourthOrder>(c), c.D("d"), c.D("x"), c.N());
         }},
        {"MInterpolation_DoubleFourthOrder_GetByIndices_Float",
         [](KernelCall& c)
         {
             // The two-piece shapes have by-index entries only in this table, with no
             // start-and-step form.
             MInterpolation_DoubleFourthOrder_GetByIndices_FloatPtr(Make<Shapes::DoubleFourthOrder>(c), c.F("d"),
                                                                    c.F("x"), c.N());
         }},
        {"MInterpolation_DoubleFourthOrder_GetByIndices_Double",
         [](KernelCall& c)
         {
             MInterpolation_DoubleFourthOrder_GetByIndices_DoublePtr(Make<Shapes::DoubleFourthOrder>(c), c.D("d"),
                                                                     c.D("x"), c.N());
         }},
        {"MInterpolation_Exponential_GetIncreasing_Float",
         [](KernelCall& c)
         {
             MInterpolation_Exponential_GetIncreasing_FloatPtr(Make<Shapes::Exponential>(c), c.F("d"), c.Real("start"),
                                                               c.Real("step"), c.N());
         }},
        {"MInterpolation_Exponential_GetByIndices_Float",
         [](KernelCall& c)
         {
             MInterpolation_Exponential_GetByIndices_FloatPtr(Make<Shapes::Exponential>(c), c.F("d"), c.F("x"), c.N());
         }},
        {"MInterpolation_Exponential_GetIncreasing_Double",
         [](KernelCall& c)
         {
             MInterpolation_Exponential_GetIncreasing_DoublePtr(Make<Shapes::Exponential>(c), c.D("d"), c.Real("start"),
                                                                c.Real("step"), c.N());
         }},
        {"MInterpolation_Exponential_GetByIndices_Double",
         [](KernelCall& c)
         {
             MInterpolation_Exponential_GetByIndices_DoublePtr(Make<Shapes::Exponential>(c), c.D("d"), c.D("x"), c.N());
         }},
        {"MInterpolation_DoubleExponential_GetByIndices_Float",
         [](KernelCall& c)
         {
             MInterpolation_DoubleExponential_GetByIndices_FloatPtr(Make<Shapes::DoubleExponential>(c), c.F("d"),
                                                                    c.F("x"), c.N());
         }},
        {"MInterpolation_DoubleExponential_GetByIndices_Double",
         [](KernelCall& c)
         {
             MInterpolation_DoubleExponential_GetByIndices_DoublePtr(Make<Shapes::DoubleExponential>(c), c.D("d"),
                                                                     c.D("x"), c.N());
         }},
    };
    return runners;
}

// Goes over the whole table, so the names used as keys are what ties a kernel to its stored cases.
TEST(InterpolationKernels, MatchIndependentReference)
{
    RunGoldenCases(InterpolationKernelRunners());
}

TEST(InterpolationKernels, CountOfZeroOrLessTouchesNothing)
{
    RunWithCountsOfZeroOrLess(InterpolationKernelRunners());
}

// The curve through (0, 0), (0.5, 1), (2, 0): t = sqrt(x + 0.25) - 0.5 and
// y = -2 t^2 + 2 t; a negative radicand evaluates at t = t0.
TEST(InterpolationKernels, BezierThroughThreePoints)
{
    // Worked through: x = 0.75 gives t = sqrt(1) - 0.5 = 0.5 and y = -0.5 + 1 = 0.5, and x = 2
    // gives t = 1 and y = 0. For x = -1 the radicand is -0.75, so t stays at -0.5 and y is -1.5.
    const Shapes::BezierQuadratic curve{-2.0, 2.0, 0.0, 0, -0.5, 0.25, 1.0, 1.0};
    const double x[] = {0.0, 0.75, 2.0, -1.0};
    double d[4];
    MInterpolation_BezierQuadratic_GetByIndices_DoublePtr(curve, d, x, 4);
    // Exact comparison is possible because the radicands 0.25, 1 and 2.25 have roots that are
    // exact in binary.
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[1], 0.5);
    EXPECT_EQ(d[2], 0.0);
    EXPECT_EQ(d[3], (-2.0 * -0.5 + 2.0) * -0.5);
    const float xf[] = {0.0f, 0.75f, 2.0f};
    float f[3];
    MInterpolation_BezierQuadratic_GetByIndices_FloatPtr(curve, f, xf, 3);
    EXPECT_EQ(f[1], 0.5f);
}

TEST(InterpolationKernels, ExponentialWorkedValues)
{
    // ((x + s) g)^2 with q = 0.5: 1 - sqrt(0.75) at 0.5; y0 + H wherever the
    // inner power reaches 1.
    const Shapes::Exponential curve{0.0, 1.0, 0.0, 1.0, 2.0, 0.5};
    // At 1.5 the inner power is 2.25, and going on would take the root of -1.25 and give
    // not-a-number. The kernel has to stop at y0 + H = 1 instead.
    const float x[] = {0.5f, 1.0f, 1.5f};
    float f[3];
    MInterpolation_Exponential_GetByIndices_FloatPtr(curve, f, x, 3);
    EXPECT_NEAR(f[0], 1.0 - std::sqrt(0.75), 1e-7);
    EXPECT_EQ(f[1], 1.0f);
    EXPECT_EQ(f[2], 1.0f);
    double d[5];
    // A step of 1e-12 counts as no step, so the run repeats its first value. If it advanced, the
    // fifth sample would be about 2e-12 higher, which the exact comparison in double would reveal.
    MInterpolation_Exponential_GetIncreasing_DoublePtr(curve, d, 0.5, 1e-12, 5);
    for (double v : d)
        EXPECT_EQ(v, d[0]);
    EXPECT_NEAR(d[0], 1.0 - std::sqrt(0.75), 1e-15);
}

// Two-piece shapes: strictly below the split the first piece, at it the second.
TEST(InterpolationKernels, TwoPiecesSplitAtTheSplitPosition)
{
    // Only the last field is set, so each piece is a constant, 1 or 2, and the output tells
    // directly which piece was used.
    const Shapes::FourthOrder one{0, 0, 0, 0, 0, 1.0}, two{0, 0, 0, 0, 0, 2.0};
    const Shapes::DoubleFourthOrder pieces{one, two, 0.5};
    // The positions switch between the pieces within one call, so the choice has to be made for
    // each sample and not once per run. The fourth is the nearest double below 0.5 and must still
    // take the first piece.
    const double x[] = {0.25, 0.5, 0.75, std::nextafter(0.5, 0.0), 0.5};
    double d[5];
    MInterpolation_DoubleFourthOrder_GetByIndices_DoublePtr(pieces, d, x, 5);
    EXPECT_EQ(std::vector<double>(d, d + 5), (std::vector<double>{1, 2, 2, 1, 2}));
    // With H = 0 these exponentials reduce to their y0, again constants: 1 for the low piece and 3
    // for the high one.
    const Shapes::Exponential low{0, 1, 1.0, 0, 1, 1}, high{0, 1, 3.0, 0, 1, 1};
    const Shapes::DoubleExponential expo{low, high, 0.5};
    // Both positions are exact in float, so 0.5 meets the split exactly and tests the boundary
    // itself.
    const float xf[] = {0.25f, 0.5f};
    float f[2];
    MInterpolation_DoubleExponential_GetByIndices_FloatPtr(expo, f, xf, 2);
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_EQ(f[1], 3.0f);
}
