/*
 * Tests the compiled items of MEnvelopeComputer one at a time, built from shapes that small
 * helpers fill in directly. The point form Get is first held to values worked out by hand; it then
 * serves as the reference for the run form GetIncreasing and the list form GetByIndices, in double
 * and float. Separate tests cover where a run changes section and the slopes on either side of a
 * position. A wrong Get can therefore also show up as mismatches in the comparison test.
 */
#include "envelopes/MEnvelopeComputer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <type_traits>
#include <vector>

using Computer = MEnvelopeComputer;
using Item = MEnvelopeComputer::Item;

// Stops the build if an item gains a member with its own copying or destruction, such as a
// std::vector.
static_assert(std::is_trivially_copyable_v<Item>, "compiled items are copied as plain memory");

namespace
{
// The same first argument goes to every item built here, so the cases differ only in their shape
// parameters.
constexpr double End = Computer::Far;

// The offset is added to the position before the polynomial is taken: offset -1 and c4 = 1 at 3
// mean (3 - 1)^4, which is 16.
MInterpolation::FourthOrder Fourth(double offset, double c4, double c3, double c2, double c1, double c0)
{
    MInterpolation::FourthOrder f;
    f.offset = offset;
    f.c4 = c4;
    f.c3 = c3;
    f.c2 = c2;
    f.c1 = c1;
    f.c0 = c0;
    return f;
}

MInterpolation::Exponential Power(double offset, double scale, double base, double delta, double p, double q)
{
    MInterpolation::Exponential e;
    e.offset = offset;
    e.scale = scale;
    e.base = base;
    e.delta = delta;
    e.p = p;
    e.q = q;
    return e;
}

// Takes the three control points; Initialize must run before the shape is used, as nothing else
// here sets its fields.
MInterpolation::BezierQuadratic Bezier(MVector2DT<double> a, MVector2DT<double> b, MVector2DT<double> c)
{
    MInterpolation::BezierQuadratic shape;
    shape.Initialize(a, b, c);
    return shape;
}

// Unlike the fourth order there is no offset: the coefficients apply to the position itself.
MInterpolation::Cubic Cubic(double c3, double c2, double c1, double c0)
{
    MInterpolation::Cubic shape;
    shape.c3 = c3;
    shape.c2 = c2;
    shape.c1 = c1;
    shape.c0 = c0;
    return shape;
}

// One item of every kind, each over the positions 0 .. 1 it is meant for.
struct Sample
{
    // Also the key NearAJump goes by: renaming a jumping sample here without changing it there
    // would bring its jump positions back into the float checks.
    std::string name;
    Item item;
};

std::vector<Sample> EveryKind()
{
    // The two sections do not meet. At the split of 0.5 the first gives 0.5 * 0.0625 + 0.5 * 0.5 =
    // 0.28125 and the second its c0 of 0.5, so taking the wrong section near the split shows in
    // the value.
    MInterpolation::DoubleFourthOrder twoFourth;
    twoFourth.first = Fourth(0.0, 0.5, 0.0, 0.0, 0.5, 0.0);
    twoFourth.second = Fourth(-0.5, -2.0, 1.0, 0.5, 0.25, 0.5);
    twoFourth.split = 0.5;
    MInterpolation::DoubleExponential twoPower;
    twoPower.first = Power(0.0, 2.0, 0.0, 0.5, 2.0, 0.5);
    twoPower.second = Power(-0.5, 2.0, 0.5, 0.5, 0.5, 2.0);
    twoPower.split = 0.5;
    // The two Bezier samples differ in kind: with the middle point at x = 0.5 the horizontal
    // position equals the curve parameter, so its square term vanishes, while 0.8 leaves a true
    // quadratic to solve.
    return {
        {"constant", Computer::ItemConstant(End, 0.375)},
        {"stairs", Computer::ItemStairs(End, 0.0, 0.1, 0.2, 0.15)},
        {"pulses", Computer::ItemPulses(End, 0.0, 0.9, 0.2, 0.1)},
        {"saw", Computer::ItemSaw(End, 0.0, 0.2, 0.6, 3.5)},
        {"triangles", Computer::ItemTriangles(End, 0.0, 0.1, 0.8, 2.5)},
        {"sines", Computer::ItemSines(End, 0.0, 0.5, 0.4, 5.0 * std::numbers::pi)},
        {"linear", Computer::ItemLinear(End, 0.25, -0.5)},
        {"quadratic", Computer::ItemQuadratic(End, {0.7, -0.2, 0.1})},
        {"fourth order", Computer::ItemFourthOrder(End, Fourth(-0.1, 0.3, -0.2, 0.4, 0.5, 0.05))},
        {"double fourth order", Computer::ItemDoubleFourthOrder(End, twoFourth)},
        {"power curve", Computer::ItemExponencial(End, Power(0.0, 1.0, 0.2, 0.7, 2.5, 0.4))},
        {"double power curve", Computer::ItemDoubleExponential(End, twoPower)},
        {"bezier", Computer::ItemBezier(End, Bezier({0, 0}, {0.8, 0.1}, {1, 1}))},
        {"bezier at the middle", Computer::ItemBezier(End, Bezier({0, 0.2}, {0.5, 0.9}, {1, 0.4}))},
        {"cubic", Computer::ItemCubic(End, Cubic(1.5, -2.0, 0.5, 0.25))},
    };
}

// Positions away from the jumps of the staircase and pulse samples, where
// single-precision positions could land on the other side.
bool NearAJump(const std::string& name, double x)
{
    if (name != "stairs" && name != "pulses" && name != "saw")
        return false;
    // The distance between neighbouring jumps, which must follow the parameters in EveryKind. A
    // pulse jumps both up and down, so its entry is half a full cycle; the saw has 3.5 teeth per
    // unit.
    const double period = name == "stairs" ? 0.2 : (name == "pulses" ? 0.1 : 1.0 / 3.5);
    const double phase = x / period;
    // Rounding to the nearest whole number catches both sides of a jump. The margin is a fraction
    // of the period: for the stairs, 0.001 of 0.2 is 0.0002 in x.
    return std::fabs(phase - std::round(phase)) < 1e-3;
}
} // namespace

TEST(EnvelopeComputerItems, GiveTheDefiningValues)
{
    struct Case
    {
        const char* what;
        Item item;
        double x;
        double expected;
    };
    // Stairs at 0.99 have passed three whole steps of 0.25, hence 0.75. Pulses are high in even
    // stretches of 0.125 and low in odd ones: 0.2 lies in stretch 1, 0.3 in stretch 2. The saw at
    // 0.25 has completed a tooth and is already back at 0, so a jump position belongs to the next
    // tooth. Sines follow 0.5 - 0.5 * cos(pi * x).
    const Case cases[] = {
        {"stairs", Computer::ItemStairs(End, 0, 0, 0.25, 0.25), 0.2, 0.0},
        {"stairs", Computer::ItemStairs(End, 0, 0, 0.25, 0.25), 0.3, 0.25},
        {"stairs", Computer::ItemStairs(End, 0, 0, 0.25, 0.25), 0.99, 0.75},
        {"pulses", Computer::ItemPulses(End, 0, 1, 0, 0.125), 0.05, 1.0},
        {"pulses", Computer::ItemPulses(End, 0, 1, 0, 0.125), 0.2, 0.0},
        {"pulses", Computer::ItemPulses(End, 0, 1, 0, 0.125), 0.3, 1.0},
        {"saw", Computer::ItemSaw(End, 0, 0, 1, 4), 0.125, 0.5},
        {"saw", Computer::ItemSaw(End, 0, 0, 1, 4), 0.25, 0.0},
        {"triangles", Computer::ItemTriangles(End, 0, 0, 1, 0.5), 0.0, 0.0},
        {"triangles", Computer::ItemTriangles(End, 0, 0, 1, 0.5), 0.5, 0.5},
        {"triangles", Computer::ItemTriangles(End, 0, 0, 1, 0.5), 1.0, 1.0},
        {"sines", Computer::ItemSines(End, 0, 0.5, 0.5, std::numbers::pi), 0.0, 0.0},
        {"sines", Computer::ItemSines(End, 0, 0.5, 0.5, std::numbers::pi), 0.5, 0.5},
        {"sines", Computer::ItemSines(End, 0, 0.5, 0.5, std::numbers::pi), 1.0, 1.0},
        {"power curve with p = q = 1 is a line", Computer::ItemExponencial(End, Power(-0.5, 0.5, 1, 2, 1, 1)), 1.5,
         2.0},
        {"power curve with p = q = 1 is a line", Computer::ItemExponencial(End, Power(-0.5, 0.5, 1, 2, 1, 1)), 2.0,
         2.5},
        {"power curve with p = q = 1 is a line", Computer::ItemExponencial(End, Power(-0.5, 0.5, 1, 2, 1, 1)), 2.5,
         3.0},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(c.expected, c.item.Get(c.x), 1e-15) << c.what << " at " << c.x;
        double viaKernel = 0.0;
        // A list of a single position, so the kernel has to be right for the shortest input too.
        c.item.GetByIndices(&viaKernel, &c.x, 1);
        EXPECT_NEAR(c.expected, viaKernel, 1e-15) << c.what << " at " << c.x << " through the kernel";
    }
}

// The run and position forms give what the point form gives, in double
// and float, also for a run that stands still.
TEST(EnvelopeComputerItems, RunsAndPositionListsMatchThePointForm)
{
    // 37 is odd, so a kernel that works in groups of 2, 4 or 8 has a remainder to handle. The last
    // position is 36 / 37 + 0.0013, about 0.974, still inside the samples' range.
    const int n = 37;
    const double start = 0.0013;
    const double step = 1.0 / 37.0;
    for (const Sample& s : EveryKind())
    {
        SCOPED_TRACE(s.name);
        std::vector<double> positions(n), runD(n), listD(n), still(n);
        std::vector<float> positionsF(n), runF(n), listF(n);
        for (int k = 0; k < n; ++k)
        {
            positions[k] = start + k * step;
            positionsF[k] = static_cast<float>(positions[k]);
        }
        s.item.GetIncreasing(runD.data(), start, step, n);
        s.item.GetByIndices(listD.data(), positions.data(), n);
        s.item.GetIncreasing(runF.data(), start, step, n);
        s.item.GetByIndices(listF.data(), positionsF.data(), n);
        // The step is tiny but not zero. Over 36 steps the position would move by 3.6e-10, and the
        // linear item, with slope -0.5, by 1.8e-10, well over the 1e-12 allowed below: the run has
        // to hold its starting value.
        s.item.GetIncreasing(still.data(), 0.4, 1e-11, n);
        for (int k = 0; k < n; ++k)
        {
            const double x = positions[k];
            const double expected = s.item.Get(x);
            EXPECT_NEAR(expected, runD[k], 1e-12) << "run at " << x;
            EXPECT_NEAR(expected, listD[k], 1e-12) << "list at " << x;
            EXPECT_NEAR(s.item.Get(0.4), still[k], 1e-12) << "still run";
            // Only the float checks are skipped; the double forms must choose the same side of a
            // jump as Get.
            if (NearAJump(s.name, x))
                continue;
            EXPECT_NEAR(expected, runF[k], 2e-5) << "float run at " << x;
            // Compared at the rounded float position, which is what the list was given. The float
            // run starts from the double start and step, so it is compared at x.
            EXPECT_NEAR(s.item.Get(positionsF[k]), listF[k], 2e-5) << "float list at " << x;
        }
    }
}

// Runs over a two-section item split themselves at the split position.
TEST(EnvelopeComputerItems, TwoSectionRunsSplitAtTheSplit)
{
    // Each section is a constant, 1 for the first and 2 for the second, so every output tells
    // which section produced it.
    MInterpolation::DoubleFourthOrder levels;
    levels.first = Fourth(0, 0, 0, 0, 0, 1.0);
    levels.second = Fourth(0, 0, 0, 0, 0, 2.0);
    MInterpolation::DoubleExponential powers;
    powers.first = Power(0, 1, 1.0, 0, 1, 1);
    powers.second = Power(0, 1, 2.0, 0, 1, 1);
    struct Case
    {
        double split;
        double start;
        double step;
        // How many of the ten samples come from the first section.
        int first;
    };
    // With split 0.45 the positions 0 to 0.4 make five samples. Split 0.4 also gives five, as a
    // position exactly on the split belongs to the first section. The next two splits lie outside
    // the run, and the last run stands still at 0.3.
    const Case cases[] = {
        {0.45, 0.0, 0.1, 5}, {0.4, 0.0, 0.1, 5}, {-0.1, 0.0, 0.1, 0}, {2.0, 0.0, 0.1, 10}, {0.45, 0.3, 0.0, 10}};
    for (const Case& c : cases)
    {
        // Both splits are set before the items are built from the shapes, and the items are built
        // again for each case.
        levels.split = c.split;
        powers.split = c.split;
        const Item items[] = {Computer::ItemDoubleFourthOrder(End, levels),
                              Computer::ItemDoubleExponential(End, powers)};
        for (const Item& item : items)
        {
            double out[10];
            float outF[10];
            item.GetIncreasing(out, c.start, c.step, 10);
            item.GetIncreasing(outF, c.start, c.step, 10);
            for (int k = 0; k < 10; ++k)
            {
                const double expected = k < c.first ? 1.0 : 2.0;
                // Exact comparison works in both precisions, because 1 and 2 have no rounding
                // error.
                EXPECT_EQ(expected, out[k]) << "split " << c.split << " at " << k;
                EXPECT_EQ(expected, outF[k]) << "split " << c.split << " at " << k;
            }
        }
    }
}

TEST(EnvelopeComputerItems, SlopesAreExactWhereTheFormulaAllows)
{
    struct Case
    {
        const char* what;
        Item item;
        double x;
        double slope;
        double tolerance;
    };
    // The fourth order gives 4 * (3 - 1)^3 = 32, the cubic 3 * 2^2 - 3 = 9 and the quadratic 2 * 2
    // * 0.75 - 1 = 2. Stairs and pulses are asked right at a jump and still have to report 0.
    const Case cases[] = {
        {"constant", Computer::ItemConstant(End, 3.0), 0.5, 0.0, 0.0},
        {"stairs", Computer::ItemStairs(End, 0, 0, 0.25, 0.25), 0.25, 0.0, 0.0},
        {"pulses", Computer::ItemPulses(End, 0, 1, 0, 0.125), 0.125, 0.0, 0.0},
        {"linear", Computer::ItemLinear(End, 1.0, -0.75), 0.3, -0.75, 0.0},
        {"quadratic", Computer::ItemQuadratic(End, {2.0, -1.0, 0.5}), 0.75, 2.0, 1e-15},
        {"fourth order", Computer::ItemFourthOrder(End, Fourth(-1.0, 1.0, 0, 0, 0, 0)), 3.0, 32.0, 1e-13},
        {"cubic", Computer::ItemCubic(End, Cubic(1.0, 0, -3.0, 0)), 2.0, 9.0, 1e-14},
        // The rest by differences over 1e-10.
        {"sines", Computer::ItemSines(End, 0, 0, 1, 2.0), 0.3, 2.0 * std::sin(0.6), 1e-5},
        {"saw", Computer::ItemSaw(End, 0, 0, 2, 0.5), 0.3, 1.0, 1e-5},
        {"power curve", Computer::ItemExponencial(End, Power(0, 1, 0, 1, 2, 1)), 0.5, 1.0, 1e-5},
    };
    for (const Case& c : cases)
    {
        // Both sides share one expected slope, so a new case needs a position where they agree.
        EXPECT_NEAR(c.slope, c.item.GetDerivativeLeft(c.x), c.tolerance) << c.what;
        EXPECT_NEAR(c.slope, c.item.GetDerivativeRight(c.x), c.tolerance) << c.what;
    }
    // Differences look to their own side: at a saw's jump the slope on the
    // right is the next tooth's, the one on the left spans the jump.
    const Item saw = Computer::ItemSaw(End, 0, 0, 1, 1);
    EXPECT_NEAR(1.0, saw.GetDerivativeRight(1.0), 1e-5);
    // The tooth falls from nearly 1 to 0 within 1e-10, a slope of about -1e10, so the bound leaves
    // a factor of ten.
    EXPECT_LT(saw.GetDerivativeLeft(1.0), -1e9);
}
