/*
 * Checks the power, bipolar power and square-law scales through one base pointer, so each test can
 * loop over the curves by name. Fixture rows and exact points check the ratio-to-value curve and
 * its inverse, and the array forms are then held to the scalar ones. The last test checks that
 * wheel steps are even in ratio while keyboard steps are even in value.
 */
#include "values/MValueScalePower.h"

#include "values/MValueNumber.h"
#include "values/MValueTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <memory>
#include <vector>

namespace
{

using Plain = MValueNumber<double, double, 0, 0>;
using Power2 = MValueScalePowerT<Plain, 2>;
using Power4 = MValueScalePowerT<Plain, 4>;
using Bipolar2 = MValueScalePower11T<Plain, 2>;
using Bipolar4 = MValueScalePower11T<Plain, 4>;
using Square = MValueScaleSqrT<Plain>;

// The curve starts at its minimum, that is at ratio 0, which the wheel test relies on. Any name
// without a branch of its own gets the square law, so a new entry in CurveNames needs a branch
// here too.
std::unique_ptr<Plain> MakeCurve(std::string const& name, double minimum, double maximum)
{
    if (name == "power2")
        return std::make_unique<Power2>(minimum, minimum, maximum);
    if (name == "power4")
        return std::make_unique<Power4>(minimum, minimum, maximum);
    if (name == "power11.2")
        return std::make_unique<Bipolar2>(minimum, minimum, maximum);
    if (name == "power11.4")
        return std::make_unique<Bipolar4>(minimum, minimum, maximum);
    return std::make_unique<Square>(minimum, minimum, maximum);
}

// The names are also the row kinds in value_curves.txt, where the suffix ".inverse" marks the rows
// for ValueToRatio.
char const* const CurveNames[] = {"power2", "power4", "power11.2", "power11.4", "sqr"};

// Evenly spaced ratios with both ends included: the last is (count - 1) / (count - 1) = 1. The
// count must be at least 2, since 1 would divide zero by zero.
std::vector<double> RatioGrid(int count)
{
    std::vector<double> ratios;
    for (int i = 0; i < count; ++i)
        ratios.push_back(static_cast<double>(i) / (count - 1));
    return ratios;
}

} // namespace

TEST(ScalePower, CurvesMatchTheClosedFormsWithinOneUlp)
{
    for (char const* name : CurveNames)
    {
        for (auto const& row : FixtureKind("value_curves.txt", name))
        {
            auto const value = MakeCurve(name, Number(row[1]), Number(row[2]));
            EXPECT_LE(Ulps(value->RatioToValue(Number(row[3])), Number(row[4])), 1)
                << name << " " << row[1] << ".." << row[2] << " ratio " << row[3];
        }
        for (auto const& row : FixtureKind("value_curves.txt", std::string(name) + ".inverse"))
        {
            auto const value = MakeCurve(name, Number(row[1]), Number(row[2]));
            EXPECT_LE(Ulps(value->ValueToRatio(Number(row[3])), Number(row[4])), 1)
                << name << " " << row[1] << ".." << row[2] << " value " << row[3];
        }
    }
}

TEST(ScalePower, CurvesKeepTheirExamplePoints)
{
    // The bipolar curves bend away from the middle of the range. On 0..1 with power 2, ratio 0.75
    // is 0.5 of the way from the middle to the top; 0.5 squared is 0.25, and (1 + 0.25) / 2 =
    // 0.625. Power 4 gives (1 + 0.0625) / 2 = 0.53125.
    struct Case
    {
        char const* curve;
        double minimum, maximum, ratio, value;
    } const cases[] = {
        {"power4", 0, 1, 0.5, 0.0625},
        {"power4", 0, 1, 0, 0},
        {"power4", 0, 1, 1, 1},
        {"power4", 0, 1000, 0.5, 62.5},
        {"power2", 0, 1, 0.5, 0.25},
        {"power11.2", -1, 1, 0.5, 0},
        {"power11.2", -1, 1, 0.25, -0.25},
        {"power11.2", -1, 1, 0.75, 0.25},
        {"power11.2", 0, 1, 0.75, 0.625},
        {"power11.2", 0, 1, 0.25, 0.375},
        {"power11.4", 0, 1, 0.75, 0.53125},
        {"sqr", 0, 1, 0.5, 0.25},
    };
    for (Case const& c : cases)
    {
        auto const value = MakeCurve(c.curve, c.minimum, c.maximum);
        // Exact comparison works in both directions because these points and their intermediate
        // results are exact in binary.
        EXPECT_EQ(value->RatioToValue(c.ratio), c.value) << c.curve << " ratio " << c.ratio;
        EXPECT_EQ(value->ValueToRatio(c.value), c.ratio) << c.curve << " value " << c.value;
    }
    // A negative input has no real square root; the conversion gives 0 instead of NaN.
    EXPECT_EQ(Square(0.0, 0, 1).ConvertRatio(-0.5), 0.0);
    EXPECT_EQ(Power4(0.0, 0, 1).GetOrigin(), 0.0);
}

TEST(ScalePower, ArrayFormsEqualTheScalarForms)
{
    std::vector<double> const grid = RatioGrid(1024);
    for (char const* name : CurveNames)
    {
        // The last range crosses zero, where adding the minimum cancels most digits of the result.
        for (auto const& range : {std::pair{0.0, 1.0}, std::pair{20.0, 20000.0}, std::pair{-24.0, 6.0}})
        {
            auto const value = MakeCurve(name, range.first, range.second);
            std::vector<double> doubles = grid;
            value->RatioToValueArray(doubles.data(), static_cast<int>(doubles.size()));
            std::vector<float> floats(grid.begin(), grid.end());
            value->RatioToValueArray(floats.data(), static_cast<int>(floats.size()));
            std::vector<float> curve(grid.begin(), grid.end());
            value->ConvertRatioBackArray(curve.data(), static_cast<int>(curve.size()));
            bool const squares = std::string(name) == "power2" || std::string(name) == "sqr";
            for (std::size_t i = 0; i < grid.size(); ++i)
            {
                double const scalar = value->RatioToValue(grid[i]);
                EXPECT_EQ(doubles[i], scalar) << name << " ratio " << grid[i];
                // Rounded to float first, because the float array held the rounded ratio and not
                // the grid's double.
                float const single = static_cast<float>(grid[i]);
                float const back = static_cast<float>(value->ConvertRatioBack(single));
                // The square of a float is exact in double, so rounding it once equals a
                // single-precision multiplication. The other curves take more roundings and may
                // differ by 2 ulps.
                if (squares)
                    EXPECT_EQ(curve[i], back) << name << " ratio " << grid[i];
                else
                    EXPECT_LE(Ulps(curve[i], back), 2) << name << " ratio " << grid[i];
                // Single precision: a few roundings of the range's size.
                double const expected = range.first + (range.second - range.first) * curve[i];
                // Scaled by the larger bound and not by the result, which may be close to 0: on
                // -24..6 this allows about 0.0000114.
                double const tolerance = 4 * FLT_EPSILON * std::max(std::fabs(range.first), std::fabs(range.second));
                EXPECT_NEAR(floats[i], expected, tolerance) << name << " ratio " << grid[i];
            }
        }
    }
}

TEST(ScalePower, WheelMovesAQuarterThousandthOfTheRatioWhateverTheCurve)
{
    for (char const* name : CurveNames)
    {
        // The highest start leaves room for the full step: 0.98 + 0.01 stays below 1.
        for (double start : {0.0, 0.1, 0.5, 0.7, 0.98})
        {
            auto const value = MakeCurve(name, 20, 20000);
            value->SetRatio(start);
            double const before = value->GetRatio();
            EXPECT_TRUE(value->Increase(40));
            // Where a curve is flat, as the bipolar ones are at 0.5, a small rounding of the value
            // becomes a larger one in the ratio, so the tolerance is wider than 1e-12.
            EXPECT_NEAR(value->GetRatio() - before, 0.01, 1e-9) << name << " from " << start;
        }
        auto const top = MakeCurve(name, 0, 1);
        // One step would lead to 1.0002; it is cut to exactly 1 and still reports a change.
        top->SetRatio(0.99995);
        EXPECT_TRUE(top->Increase(1));
        EXPECT_EQ(top->GetRatio(), 1.0) << name;
        EXPECT_EQ(top->GetValue(), 1.0) << name;

        auto const bottom = MakeCurve(name, 0, 1);
        EXPECT_FALSE(bottom->Increase(-3)) << name;
        EXPECT_EQ(bottom->GetValue(), 0.0) << name;

        auto const empty = MakeCurve(name, 5, 5);
        EXPECT_FALSE(empty->Increase(4000)) << name << ": starts from ratio 0 and stays in the range";
        EXPECT_EQ(empty->GetValue(), 5.0);
    }
    // The keyboard step stays linear in value units.
    Power4 value(0.5, 0, 1);
    EXPECT_TRUE(value.UpDown(1, 0));
    EXPECT_EQ(value.GetValue(), 0.5 + value.GetInc());
}
