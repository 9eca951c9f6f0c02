/*
 * Checks the resampling, curve and sinc-table functions of MInterpolation against known answers.
 * The Evaluate and Slope helpers recompute a curve from its stored coefficients, so the tests
 * depend on the meaning of those fields as well as on the calls that fill them. Resampling is
 * compared exactly with fixture arrays and short lists worked by hand, the curves with their
 * defining formulas within small tolerances.
 */
#include "interpolation/MInterpolation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// One resampling case: input holds at least oldLength samples, expected at least expectedCount.
// The type has to stand before the include below, whose table is built from it.
struct ResizeFixture
{
    int oldLength;
    int newLength;
    const float* input;
    const float* expected;
    int expectedCount;
};

#include "MResizeFixtures.inc"

using P = MVector2DT<double>;

double Evaluate(const MInterpolation::Cubic& c, double x)
{
    return ((c.c3 * x + c.c2) * x + c.c1) * x + c.c0;
}

// The derivative of the cubic above, taken by hand from the same coefficients; a change of their
// order has to be made in both.
double Slope(const MInterpolation::Cubic& c, double x)
{
    return (3.0 * c.c3 * x + 2.0 * c.c2) * x + c.c1;
}

// With explicitForm set, a, b and c form a polynomial in x. Otherwise they form one in the curve
// parameter t, which is first recovered from x by solving the quadratic x(t).
double Evaluate(const MInterpolation::BezierQuadratic& b, double x)
{
    if (b.explicitForm)
        return (b.a * x + b.b) * x + b.c;
    // Where x(t) turns round the radicand is zero, and rounding can bring it just below; without
    // the clamp the square root would give NaN.
    const double t = b.tOffset + std::sqrt(std::max(0.0, b.rootBase + b.xCurvature * x)) * b.inverseXCurvature;
    return (b.a * t + b.b) * t + b.c;
}

// The offset is added to x before the powers are taken, so the coefficients belong to u and not to
// x.
double Evaluate(const MInterpolation::FourthOrder& f, double x)
{
    const double u = x + f.offset;
    return (((f.c4 * u + f.c3) * u + f.c2) * u + f.c1) * u + f.c0;
}
} // namespace

// In-place resampling against a reference that reads a copy of the original
// (Python, double arithmetic rounded to float): the result is exact.
TEST(Interpolation, ResizeBufferMatchesTheReference)
{
    for (const ResizeFixture& c : ResizeFixtures)
    {
        // The work is done in place, so the buffer needs room for the longer of the two lengths.
        std::vector<float> buffer(static_cast<size_t>(std::max(c.oldLength, c.newLength)), 0.0f);
        std::copy(c.input, c.input + c.oldLength, buffer.begin());
        MInterpolation::ResizeBuffer<float>(buffer.data(), c.oldLength, c.newLength);
        for (int i = 0; i < c.expectedCount; ++i)
            ASSERT_EQ(c.expected[i], buffer[static_cast<size_t>(i)])
                << c.oldLength << " -> " << c.newLength << " at " << i;
    }
}

TEST(Interpolation, ResizeBufferWorkedValues)
{
    float ramp[5] = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    // Entry i reads position i * (2 - 1) / (5 - 1), which keeps both ends: entry 3 reads 0.75 on a
    // ramp from 0 to 1.
    MInterpolation::ResizeBuffer<float>(ramp, 2, 5);
    const float stretched[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(stretched[i], ramp[i]);
    // On the way back the step is (5 - 1) / (2 - 1) = 4, so entries 0 and 4 are read.
    MInterpolation::ResizeBuffer<float>(ramp, 5, 2);
    EXPECT_EQ(0.0f, ramp[0]);
    EXPECT_EQ(1.0f, ramp[1]);

    // An old length of zero or less changes nothing. Going from 3 to 1 keeps the first sample and
    // leaves the entries behind it alone.
    float none[3] = {4.0f, 5.0f, 6.0f};
    MInterpolation::ResizeBuffer<float>(none, 0, 3);
    MInterpolation::ResizeBuffer<float>(none, 3, 1);
    MInterpolation::ResizeBuffer<float>(none, -2, 3);
    EXPECT_EQ(4.0f, none[0]);
    EXPECT_EQ(5.0f, none[1]);
    EXPECT_EQ(6.0f, none[2]);
}

TEST(Interpolation, ResizeArrayKeepsTheCurveAndTheListLength)
{
    MStaticList<float, 8> list;
    for (float v : {1.0f, 3.0f, 2.0f})
        list.Add(v);
    // The step is (3 - 1) / (5 - 1) = 0.5: entry 3 reads position 1.5, half-way between 3 and 2,
    // which is 2.5.
    MInterpolation::ResizeArray(list, 5);
    ASSERT_EQ(5, list.GetCount());
    const float grown[5] = {1.0f, 2.0f, 3.0f, 2.5f, 2.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(grown[i], list[i]);
    // A step of 2 lands on entries 0, 2 and 4, the three original values, so growing and shrinking
    // back loses nothing here.
    MInterpolation::ResizeArray(list, 3);
    ASSERT_EQ(3, list.GetCount());
    EXPECT_EQ(1.0f, list[0]);
    EXPECT_EQ(3.0f, list[1]);
    EXPECT_EQ(2.0f, list[2]);
    // The new count is above the 8 in the list's type and is still expected in full.
    MInterpolation::ResizeArray(list, 20);
    EXPECT_EQ(20, list.GetCount());
    EXPECT_EQ(2.0f, list[19]);
}

TEST(Interpolation, CubicMeetsBothPointsWithTheirSlopes)
{
    struct Case
    {
        P p0;
        double s0;
        P p1;
        double s1;
    };
    // The first case is the curve 3x^2 - 2x^3. The last lies far from zero over a short span,
    // which is the hardest for coefficients in absolute x.
    const Case cases[] = {{{0, 0}, 0, {1, 1}, 0},
                          {{0.25, -1}, 3, {0.75, 2}, -1},
                          {{-3, 5}, 0.5, {10, -2}, 0},
                          {{100, 0.5}, -0.01, {100.5, 0.25}, 2}};
    for (const Case& c : cases)
    {
        MInterpolation::Cubic cubic;
        cubic.InitializeByDerivatives(c.p0, c.s0, c.p1, c.s1);
        // At a large x the cubic's terms are big and cancel, so the tolerance grows with |x|^3: at
        // x = 100 it is about 1e-3 for the values and 0.1 for the slopes.
        const double scale = 1.0 + std::fabs(c.p0.x) * std::fabs(c.p0.x) * std::fabs(c.p0.x);
        EXPECT_NEAR(c.p0.y, Evaluate(cubic, c.p0.x), 1e-9 * scale);
        EXPECT_NEAR(c.p1.y, Evaluate(cubic, c.p1.x), 1e-9 * scale);
        EXPECT_NEAR(c.s0, Slope(cubic, c.p0.x), 1e-7 * scale);
        EXPECT_NEAR(c.s1, Slope(cubic, c.p1.x), 1e-7 * scale);
    }
}

// The stored form gives, at x(t), the y(t) of the parametric curve.
TEST(Interpolation, BezierFollowsTheParametricCurve)
{
    struct Case
    {
        P p0, p1, p2;
    };
    const Case cases[] = {{{0, 0}, {0.9, 0.1}, {1, 1}},
                          {{0, 1}, {0.1, 0.1}, {1, 0}},
                          {{2, -1}, {2.5, 4}, {6, 3}},
                          {{0, 0}, {0.5, 0.9}, {1, 1}}, // x-curvature 0: explicit form
                          {{1, 2}, {3, -2}, {5, 0}}};   // the same, shifted
    for (const Case& c : cases)
    {
        MInterpolation::BezierQuadratic b;
        b.Initialize(c.p0, c.p1, c.p2);
        // This is the t^2 coefficient of x(t): 0 - 1.8 + 1 = -0.8 in the first case, 1 - 6 + 5 = 0
        // in the last. At zero, x is linear in t and y can be written directly in x.
        const bool linearX = std::fabs(c.p0.x - 2 * c.p1.x + c.p2.x) < 1e-10;
        EXPECT_EQ(linearX ? 1 : 0, b.explicitForm);
        // The step is 1/16, exact in binary, so t reaches 1.0 and the end point is tested too.
        for (double t = 0.0; t <= 1.0; t += 0.0625)
        {
            const double u = 1.0 - t;
            const double x = u * u * c.p0.x + 2 * u * t * c.p1.x + t * t * c.p2.x;
            const double y = u * u * c.p0.y + 2 * u * t * c.p1.y + t * t * c.p2.y;
            EXPECT_NEAR(y, Evaluate(b, x), 1e-9) << "t " << t;
        }
    }
}

TEST(Interpolation, FourthOrderMovesIntoTheRectangle)
{
    MInterpolation::FourthOrder unit;
    unit.c4 = 1.5;
    unit.c3 = -2.0;
    unit.c2 = 0.75;
    unit.c1 = 0.5;
    unit.c0 = 0.25;
    // The unmoved polynomial, written out again so that the expected values do not pass through
    // the class.
    auto shape = [&](double u)
    {
        return (((1.5 * u - 2.0) * u + 0.75) * u + 0.5) * u + 0.25;
    };

    MInterpolation::FourthOrder moved = unit;
    // The unit square is mapped onto the rectangle: x = 4 gives u = 0.5, shape 0.53125 and the
    // value -1 + 4 * 0.53125 = 1.125.
    moved.MoveToRect({2.0, -1.0}, {6.0, 3.0});
    for (double x = 2.0; x <= 6.0; x += 0.25)
        EXPECT_NEAR(-1.0 + 4.0 * shape((x - 2.0) / 4.0), Evaluate(moved, x), 1e-12) << x;

    // No width: 1e-5 is used.
    MInterpolation::FourthOrder narrow = unit;
    narrow.MoveToRect({1.0, 0.0}, {1.0, 2.0});
    EXPECT_NEAR(2.0 * shape(0.5), Evaluate(narrow, 1.0 + 0.5e-5), 1e-9);

    // A second call scales the already moved shape again.
    MInterpolation::FourthOrder twice = unit;
    // Each call multiplies c4 by height / width^4 = 2 / 16, so two give 1/64, while c0 is doubled
    // twice.
    twice.MoveToRect({0.0, 0.0}, {2.0, 2.0});
    twice.MoveToRect({0.0, 0.0}, {2.0, 2.0});
    EXPECT_NEAR(unit.c4 / 64.0, twice.c4, 1e-15);
    EXPECT_NEAR(4.0 * unit.c0, twice.c0, 1e-12);
}

TEST(Interpolation, SincTableHoldsTheReferenceValues)
{
    double const* h = MInterpolation::SincCoefficients();
    struct
    {
        int index;
        double value;
    } const cases[] = {{0, 0.8314723729548406},     {64, 0.6124609274882937},   {128, 0.1586992324220288},
                       {256, -0.13174368939679199}, {384, 0.09437042038205042}, {2304, 4.721331043794107e-06}};
    for (auto const& c : cases)
        EXPECT_EQ(h[c.index], c.value) << c.index;
}

TEST(Interpolation, SincTableIsSmoothAndPassesDcAtUnity)
{
    double const* h = MInterpolation::SincCoefficients();
    // The curvature changes steadily from entry to entry: no step where the
    // reference values sit.
    auto curvature = [&](int i)
    {
        return h[i + 1] - 2 * h[i] + h[i - 1];
    };
    // The loop ends two entries early because curvature(i + 1) reads h[i + 2].
    for (int i = 1; i + 2 < MInterpolation::SincTableSize; ++i)
        ASSERT_LT(std::fabs(curvature(i + 1) - curvature(i)), 2e-5) << i;
    // The 37 taps of every fraction sum to the DC gain of an interpolator.
    for (double f : {0.0, 0.25, 0.5, 0.9})
    {
        // Sinc takes a distance: 19 taps lie at f to 18 + f on one side, 18 at 1 - f to 18 - f on
        // the other.
        double sum = 0;
        for (int k = 0; k <= 18; ++k)
            sum += MInterpolation::Sinc(k + f);
        for (int k = 1; k <= 18; ++k)
            sum += MInterpolation::Sinc(k - f);
        EXPECT_NEAR(sum, 1.0, 2e-3) << f;
    }
    EXPECT_EQ(MInterpolation::Sinc(19.0), 0.0);
}
