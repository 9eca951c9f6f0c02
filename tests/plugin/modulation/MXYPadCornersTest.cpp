/*
 * Checks the corner weights and positions of an XY pad against a table of reference rows, some
 * points worked by hand, and counts out of range. Rows parses the fixture once, splitting its
 * fields with Numbers, and the first test sends each row through GetCornerWeights and compares
 * weights, positions and the weights' sum. The fixture path is relative, so the tests must run
 * from tests/plugin.
 */
#include "modulation/MXYPadCorners.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MXYPadCornersTestFile
{
namespace
{

constexpr int Max = MXYPadCorners::MaxCorners;

// One line of the independent script's table.
struct Row
{
    int n = 0;
    double x = 0.0;
    double y = 0.0;
    std::vector<double> weights;
    // Two numbers a corner, x then y, so corner i is at 2 * i and 2 * i + 1.
    std::vector<double> positions;
};

std::vector<double> Numbers(std::string const& field)
{
    std::vector<double> out;
    std::istringstream words(field);
    std::string word;
    while (words >> word)
    {
        double v = 0.0;
        // from_chars reads the same under any locale, and leaves v at 0.0 for a word that is no
        // number.
        std::from_chars(word.data(), word.data() + word.size(), v);
        out.push_back(v);
    }
    return out;
}

std::vector<Row> const& Rows()
{
    // A file that can't be opened gives an empty table, which the row count check in the first
    // test turns into a failure.
    static std::vector<Row> const rows = []
    {
        std::vector<Row> out;
        std::ifstream in("modulation/fixtures/xy_pad_corners.txt");
        std::string line;
        while (std::getline(in, line))
        {
            std::vector<std::string> fields;
            std::istringstream cells(line);
            std::string cell;
            while (std::getline(cells, cell, '\t'))
                fields.push_back(cell);
            if (fields.size() != 5)
                continue;
            Row row;
            row.n = int(Numbers(fields[0])[0]);
            row.x = Numbers(fields[1])[0];
            row.y = Numbers(fields[2])[0];
            row.weights = Numbers(fields[3]);
            row.positions = Numbers(fields[4]);
            out.push_back(row);
        }
        return out;
    }();
    return rows;
}

} // namespace

TEST(XYPadCorners, WeightsAndPositionsMatchTheIndependentReference)
{
    ASSERT_GE(Rows().size(), 50u) << "fixture read from tests/plugin";
    for (Row const& row : Rows())
    {
        // Fatal, because the loop below indexes the weights up to n.
        ASSERT_EQ(row.weights.size(), std::size_t(row.n));
        double w[Max];
        MVector2DT<double> p[Max];
        MXYPadCorners::GetCornerWeights(row.n, {row.x, row.y}, w, p);
        double sum = 0.0;
        for (int i = 0; i < row.n; ++i)
        {
            EXPECT_NEAR(w[i], row.weights[i], 1e-12) << "n " << row.n << " at " << row.x << ", " << row.y << " #" << i;
            EXPECT_NEAR(p[i].x, row.positions[2 * i], 1e-15) << row.n << " #" << i;
            EXPECT_NEAR(p[i].y, row.positions[2 * i + 1], 1e-15) << row.n << " #" << i;
            sum += w[i];
        }
        EXPECT_NEAR(sum, 1.0, 1e-12) << row.n;
    }
}

TEST(XYPadCorners, TheWorkedPointsGiveTheirWeights)
{
    double w[Max];
    MXYPadCorners::GetCornerWeights(4, {0.25, 0.75}, w);
    // Four corners blend bilinearly: (1-x)(1-y) = 0.75 * 0.25 = 0.1875, then x(1-y) = 0.0625,
    // (1-x)y = 0.5625 and xy = 0.1875.
    double const bilinear[4] = {0.1875, 0.0625, 0.5625, 0.1875};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(w[i], bilinear[i]) << i;

    // Corner 1 of a triangle is 120 degrees on: the cosine gives x = (-0.5 + 1) / 2 = 0.25, the
    // sine a y of about 0.933.
    double const t = 2.0 * 3.14159265358979323846 / 3.0;
    MXYPadCorners::GetCornerWeights(3, {0.25, (std::sin(t) + 1.0) / 2.0}, w);
    EXPECT_NEAR(w[1], 1.0, 1e-9) << "a point on a corner is that corner";

    MXYPadCorners::GetCornerWeights(6, {0.5, 0.5}, w);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(w[i], 1.0 / 6.0, 1e-15) << i;
}

TEST(XYPadCorners, CornerZeroSitsOnTheRightEdgeAndTheRestFollowClockwise)
{
    MVector2DT<double> p[Max];
    MXYPadCorners::GetCornerPositions(8, p);
    EXPECT_DOUBLE_EQ(p[0].x, 1.0);
    EXPECT_DOUBLE_EQ(p[0].y, 0.5);
    EXPECT_NEAR(p[2].x, 0.5, 1e-15) << "a quarter turn on: the bottom (y downwards)";
    EXPECT_DOUBLE_EQ(p[2].y, 1.0);
}

TEST(XYPadCorners, CountsOutsideTheRangeWriteNothing)
{
    for (int n : {0, -3, Max + 1})
    {
        // The -7 marks untouched elements. Two are enough even for Max + 1, since a refused count
        // must write nothing.
        double w[2] = {-7.0, -7.0};
        MVector2DT<double> p[2] = {{-7.0, -7.0}, {-7.0, -7.0}};
        MXYPadCorners::GetCornerWeights(n, {0.5, 0.5}, w, p);
        MXYPadCorners::GetCornerPositions(n, p);
        EXPECT_EQ(w[0], -7.0) << n;
        EXPECT_EQ(p[0].x, -7.0) << n;
    }
    double w[1];
    MXYPadCorners::GetCornerWeights(1, {0.2, 0.9}, w);
    EXPECT_DOUBLE_EQ(w[0], 1.0) << "one corner takes all";
}

} // namespace MXYPadCornersTestFile
