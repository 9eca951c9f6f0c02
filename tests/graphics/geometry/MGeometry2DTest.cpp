/*
 * Pins two contracts by exact comparison: a float square root with a floor, and a polygon that
 * keeps its first 32 points in its own storage.
 */
#include "geometry/MGeometry2D.h"
#include "geometry/MPolygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(MGeometry2D, SqrtIsTheIeeeRootAndZeroBelowTheSmallestNormal)
{
    struct Case
    {
        // The floor is 1.17549435e-38, whose root is still returned; 1.0e-38, just beneath it,
        // negatives and NaN give 0.
        float u, expected;
    } const cases[] = {
        {4.0f, 2.0f},     {2.0f, 1.41421354f}, {0.75f, 0.866025388f}, {1.17549435e-38f, 1.08420217e-19f},
        {1.0e-38f, 0.0f}, {0.0f, 0.0f},        {-4.0f, 0.0f},         {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (auto const& c : cases)
        EXPECT_EQ(MGeometry2D::Sqrt(c.u), c.expected) << c.u;
}

TEST(MPolygon, HoldsThirtyTwoPointsInsideTheObject)
{
    MPolygonT<MVector2DT<double>> points;
    for (int i = 0; i < 32; ++i)
        points.Add(MVector2DT<double>(i, -i));
    auto const* const begin = reinterpret_cast<unsigned char const*>(&points);
    auto const* const data = reinterpret_cast<unsigned char const*>(points.GetData());
    EXPECT_TRUE(data >= begin && data < begin + sizeof points);
    // Point 33 goes past the in-object room, and earlier points must survive that growth.
    points.Add(MVector2DT<double>(32, -32));
    EXPECT_EQ(points.GetCount(), 33);
    EXPECT_EQ(points[32], MVector2DT<double>(32, -32));
    EXPECT_EQ(points[7], MVector2DT<double>(7, -7));
}
