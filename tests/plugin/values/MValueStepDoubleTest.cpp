#include "values/MValueStepDouble.h"

#include "modulators/MOscillator.h"
#include "values/MValueSignalGeneratorShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace MValueStepDoubleTest
{
TEST(ValueStepDouble, EnsureRangeSnapsToTheGridThenLimitsToTheRange)
{
    // The bounds need not lie on the grid: the snap comes first, the range
    // after it.
    struct Case
    {
        double minimum, maximum, step, set, result;
    } const cases[] = {
        {0.1, 0.9, 0.25, 0.1, 0.1},   // 0.0 on the grid, then the minimum
        {0.1, 0.9, 0.25, 0.62, 0.5},  // 2.48 steps
        {0.1, 0.9, 0.25, 0.63, 0.75}, // 2.52 steps
        {0.1, 0.9, 0.25, 0.88, 0.9},  // 1.0 on the grid, then the maximum
        {-1, 1, 0.5, -0.74, -0.5},    // floor(-1.48 + 0.5) = -1
        {-1, 1, 0.5, -0.76, -1.0},    // floor(-1.52 + 0.5) = -2
        {-1, 1, 0.5, 0.25, 0.5},      // a half step goes up
        {0, 100, 10, 44.9, 40},
        // A step that is not above 0 would have an infinite or negative
        // inverse (every value NaN, or the grid mirrored): it snaps nothing.
        // Neither does a step whose grid cannot be computed.
        {0, 1, 0, 0.37, 0.37},
        {0, 1, -1, 0.37, 0.37},
        {0, 1, -0.25, 0.37, 0.37},
        {0, 1, std::numeric_limits<double>::quiet_NaN(), 0.37, 0.37},
        {0, 1, std::numeric_limits<double>::infinity(), 0.37, 0.37},
        {0, 1, 1e-320, 0.37, 0.37},
        {0, 0.2, 0, 0.37, 0.2},
    };
    for (Case const& c : cases)
    {
        MValueStepDouble value(0.0, c.minimum, c.maximum);
        value.SetStep(c.step);
        value.SetValue(c.set);
        EXPECT_EQ(value.GetValue(), c.result) << c.step << " " << c.set;
        value.SetRatio(0.5);
        EXPECT_TRUE(std::isfinite(value.GetValue())) << c.step;
    }
}

TEST(ValueStepDouble, StartsWithAHundredthAndEverySnapMarksTheValue)
{
    MValueStepDouble value;
    EXPECT_EQ(value.GetStep(), 0.01);
    EXPECT_EQ(value.GetInverseStep(), 100.0);
    EXPECT_EQ(value.GetValue(), 0.0);
    EXPECT_EQ(value.GetMaximum(), 1.0);
    value.SetStep(0.25);
    EXPECT_EQ(value.GetInverseStep(), 4.0);
    value.ClearChangeMark();
    value.EnsureRange();
    EXPECT_TRUE(value.IsChangeMarked()) << "also when the value is on the grid already";

    // A NaN stays NaN through the snap and becomes the default, as in every
    // numeric value.
    double outside = 0.5;
    MValueStepDouble bound(&outside, 0, 1);
    outside = std::numeric_limits<double>::quiet_NaN();
    bound.EnsureRange();
    EXPECT_EQ(outside, 0.5);
}
// A shape position stored outside 0..15 starts clamped into it; its texts
// are the oscillator's names of the position, a ratio standing for 15
// times itself.
TEST(ValueStepDouble, AShapeStartsInsideItsRangeAndNamesTheOscillatorsShapes)
{
    MValueSignalGeneratorShape high(MValueSignalGeneratorShape::Storage(20.0), 0.0, 15.0);
    EXPECT_EQ(high.GetValue(), 15.0);
    EXPECT_TRUE(high.GetText_() == MOscillator::GetText(15.0));
    MValueSignalGeneratorShape low(MValueSignalGeneratorShape::Storage(-3.0), 0.0, 15.0);
    EXPECT_EQ(low.GetValue(), 0.0);
    EXPECT_TRUE(low.GetRatioText(0.5) == MOscillator::GetText(7.5));
    EXPECT_FALSE(MOscillator::GetText(7.5) == MOscillator::GetText(15.0));
}

} // namespace MValueStepDoubleTest
