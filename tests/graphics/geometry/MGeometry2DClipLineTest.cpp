// MGeometry2D::ClipLine in both forms: the steps' own arithmetic
// (truncation toward zero after the product, the visible exchange), far-off
// integer points whose products leave 32 bits, and real points that are
// huge, infinite or NaN.
#include "geometry/MGeometry2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace MGeometry2DClipLineTest
{
using IPoint = MVector2DT<int>;
using DPoint = MVector2DT<double>;
// Runs tables of segments through MGeometry2D::ClipLine, which cuts two points to a rectangle in
// place and returns whether a part of the segment lies inside. The loops copy a row's points into
// locals, make the call, then compare the flag and, where the row lists them, both resulting
// points. Integer rows pin exact rounding; real rows cover cuts, minimum rectangle size and
// non-finite input.
constexpr int IntMin = std::numeric_limits<int>::min(), IntMax = std::numeric_limits<int>::max();
constexpr double Inf = std::numeric_limits<double>::infinity();

TEST(MGeometry2DClipLine, IntegerSegmentsAreCutWithQuotientsTruncatedTowardZero)
{
    // Both rectangle bounds are inclusive: {5, 5, 5, 5} still holds the point (5, 5), whereas x2 <
    // x1 or y2 < y1 holds nothing.
    struct Case
    {
        MRectT<int> rect;
        IPoint a, b;
        bool inside;
        // Checked on rejection too, so the points keep the steps already done. From (-3, 1) to (1,
        // -3) the left cut gives y = 1 + (-4 * 3) / 4 = -2; both ends are then above the top, and
        // a stays at (0, -2).
        IPoint ca, cb;
    } const cases[] = {
        // Inside: unchanged, or exchanged so that a.x <= b.x.
        {{0, 0, 9, 9}, {2, 3}, {7, 1}, true, {2, 3}, {7, 1}},
        {{0, 0, 9, 9}, {7, 1}, {2, 3}, true, {2, 3}, {7, 1}},
        // Left edge: 1 + 7 * 3 / 9 = 3; 8 + (-7 * 3) / 9 = 8 - 2 (toward
        // zero, not 8 - 3).
        {{0, 0, 9, 9}, {-3, 1}, {6, 8}, true, {0, 3}, {6, 8}},
        {{0, 0, 9, 9}, {-3, 8}, {6, 1}, true, {0, 6}, {6, 1}},
        {{0, 0, 9, 9}, {-4, -1}, {4, 1}, true, {0, 0}, {4, 1}},
        // Right, top and bottom edges.
        {{0, 0, 9, 9}, {5, 2}, {15, 4}, true, {5, 2}, {9, 3}},
        {{0, 0, 9, 9}, {2, -6}, {6, 6}, true, {4, 0}, {6, 6}},
        {{0, 0, 9, 9}, {6, 6}, {2, -6}, true, {4, 0}, {6, 6}},
        {{0, 0, 9, 9}, {1, 3}, {4, 15}, true, {1, 3}, {3, 9}},
        {{0, 0, 9, 9}, {4, 15}, {1, 3}, true, {1, 3}, {3, 9}},
        {{5, 5, 5, 5}, {0, 0}, {10, 10}, true, {5, 5}, {5, 5}},
        // Outside, and the rectangles that hold nothing.
        {{0, 0, 9, 9}, {20, 5}, {15, 6}, false, {15, 6}, {20, 5}},
        {{0, 0, 9, 9}, {-3, 1}, {1, -3}, false, {0, -2}, {1, -3}},
        {{0, 0, 9, 9}, {2, 2}, {3, 3}, true, {2, 2}, {3, 3}},
        {{0, 0, -1, 9}, {2, 2}, {3, 3}, false, {2, 2}, {3, 3}},
        {{0, 5, 9, 4}, {2, 2}, {3, 3}, false, {2, 2}, {3, 3}},
        // Far-off points: products of up to 66 bits, results exact.
        {{0, 0, 99, 99}, {IntMin, IntMin}, {IntMax, IntMax}, true, {0, 0}, {99, 99}},
        {{0, 0, 99, 99}, {IntMax, IntMax}, {IntMin, IntMin}, true, {0, 0}, {99, 99}},
        {{0, 0, 99, 99}, {IntMin, 0}, {IntMax, 10}, true, {0, 5}, {99, 6}},
        {{0, 0, 99, 99}, {50, IntMin}, {50, IntMax}, true, {50, 0}, {50, 99}},
        {{0, 0, 99, 99}, {-1000000000, 1000000000}, {1000000000, -1000000000}, true, {0, 0}, {0, 0}},
    };
    // Truncation applies to the offset from the end being moved, so the order of the ends matters.
    // Cutting (5, 2)-(15, 4) at x = 9 gives 4 + (-2 * 6) / 10 = 3, while measuring from a would
    // give 2 + (2 * 4) / 10 = 2.
    for (auto const& c : cases)
    {
        IPoint a = c.a, b = c.b;
        EXPECT_EQ(MGeometry2D::ClipLine(c.rect, a, b), c.inside)
            << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
        EXPECT_EQ(a, c.ca) << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
        EXPECT_EQ(b, c.cb) << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
    }
}

TEST(MGeometry2DClipLine, RealSegmentsAreCutInDoublePrecision)
{
    MRectT<double> const rect(0, 0, 9, 9);
    struct Case
    {
        DPoint a, b;
        bool inside;
        DPoint ca, cb;
    } const cases[] = {
        {{-5, 2}, {5, 2}, true, {0, 2}, {5, 2}},
        {{2, -3}, {2, 20}, true, {2, 0}, {2, 9}},
        {{2, 20}, {2, -3}, true, {2, 9}, {2, 0}},
        {{-1, -1}, {10, 10}, true, {0, 0}, {9, 9}},
        {{10.5, 1.5}, {-0.5, 1.5}, true, {0, 1.5}, {9, 1.5}},
        {{-2, 1}, {1, -2}, false, {0, -1}, {1, -2}},
        {{0.25, 0.5}, {3.75, 8.5}, true, {0.25, 0.5}, {3.75, 8.5}},
    };
    // The exchange depends on x alone: (10.5, 1.5)-(-0.5, 1.5) comes back reversed, but the
    // vertical (2, 20)-(2, -3) keeps its order because a.x equals b.x.
    for (auto const& c : cases)
    {
        DPoint a = c.a, b = c.b;
        EXPECT_EQ(MGeometry2D::ClipLine(rect, a, b), c.inside) << c.a.x << "," << c.a.y;
        EXPECT_EQ(a, c.ca) << c.a.x << "," << c.a.y;
        EXPECT_EQ(b, c.cb) << c.a.x << "," << c.a.y;
    }
}

TEST(MGeometry2DClipLine, ARealRectangleNarrowerOrLowerThanATenBillionthHoldsNothing)
{
    struct Case
    {
        MRectT<double> rect;
        bool inside;
    } const cases[] = {
        {{5, 0, 5, 9}, false}, {{0, 5, 9, 5}, false},    {{5, 0, 5 + 1e-11, 9}, false},
        {{9, 0, 0, 9}, false}, {{5, 0, 5.001, 9}, true}, {{0, 0, 9, 9}, true},
    };
    // A width of 1e-11 is below the 1e-10 limit and is refused, although the segment crosses x =
    // 5; 0.001 is enough to be accepted.
    for (auto const& c : cases)
    {
        // Declared inside the loop because the call overwrites both points.
        DPoint a(-10, 4.5), b(20, 4.5);
        EXPECT_EQ(MGeometry2D::ClipLine(c.rect, a, b), c.inside) << c.rect.x1 << " " << c.rect.x2;
    }
}

TEST(MGeometry2DClipLine, NaNHoldsNothingAndInfiniteOrHugePointsStayFinite)
{
    MRectT<double> const rect(0, 0, 99, 99);
    double const nan = std::numeric_limits<double>::quiet_NaN();
    DPoint const nanPoints[] = {{nan, 5}, {5, nan}, {nan, nan}};
    for (DPoint const& p : nanPoints)
    {
        DPoint a = p, b(50, 50);
        EXPECT_FALSE(MGeometry2D::ClipLine(rect, a, b));
        // The first call may have changed a, so it is set again before the NaN point is tried at
        // the other end.
        a = DPoint(50, 50);
        b = p;
        EXPECT_FALSE(MGeometry2D::ClipLine(rect, a, b));
    }
    // A point at infinity is taken at the far bound: a graph's segment to
    // -inf dB runs straight to the edge.
    struct Case
    {
        // The 1e300 row shows the far bound: both y values return as 1e150, even though the
        // segment is rejected. At that size a product of two differences is at most about 4e300,
        // which a double still holds.
        DPoint a, b;
        bool inside;
        DPoint ca, cb;
    } const cases[] = {
        {{5, 10}, {6, Inf}, true, {5, 10}, {5, 99}},
        {{5, 10}, {6, -Inf}, true, {5, 10}, {5, 0}},
        {{-Inf, 5}, {3, 5}, true, {0, 5}, {3, 5}},
        {{Inf, 5}, {3, 5}, true, {3, 5}, {99, 5}},
        {{-1e9, 0}, {1e9, 10}, true, {0, 5}, {99, 5.000000495}},
        {{5, 1e300}, {6, 1e300}, false, {5, 1e150}, {6, 1e150}},
        {{-1e200, 50}, {1e200, 50}, true, {0, 50}, {99, 50}},
    };
    for (auto const& c : cases)
    {
        DPoint a = c.a, b = c.b;
        EXPECT_EQ(MGeometry2D::ClipLine(rect, a, b), c.inside) << c.a.x << "," << c.a.y;
        EXPECT_EQ(a, c.ca) << c.a.x << "," << c.a.y;
        EXPECT_EQ(b, c.cb) << c.a.x << "," << c.a.y;
    }
    // Both ends infinite: no direction to keep, but the ends come out
    // finite and inside.
    DPoint a(-Inf, -Inf), b(Inf, Inf);
    // Asserted rather than expected, since the range check below means nothing if the segment was
    // rejected.
    ASSERT_TRUE(MGeometry2D::ClipLine(rect, a, b));
    // One range serves x and y because the rectangle is square. NaN fails both comparisons, so the
    // check also catches an Inf - Inf that leaked through.
    for (double v : {a.x, a.y, b.x, b.y})
        EXPECT_TRUE(v >= 0 && v <= 99) << v;
}
} // namespace MGeometry2DClipLineTest
