#include "parameters/MParameterDeclare.h"

#include "parameters/MParameterDouble.h"
#include "values/MValueNumber.h"

#include <gtest/gtest.h>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterDeclareTestFile
{

using Linear = MParameterDoubleT<MValueNumber<double, double, 0, 0>>;

// A parameter declared in a range starts all three values at its default,
// even one far from where its storage stood: the first block must not ramp
// from the old value, nor start at the old range's edge.
TEST(ParameterDeclare, InRangeStartsEveryValueAtTheNewDefault)
{
    struct Case
    {
        double minimum, maximum, defaultValue;
    } const cases[] = {{-1.0, 1.0, 1.0}, {0.0, 1.0, 0.5}, {20.0, 20000.0, 1000.0}, {-60.0, -6.0, -12.0}};
    for (Case const& c : cases)
    {
        Linear parameter;
        parameter.value.SetValue(7.0);
        MDeclareInRange(parameter, nullptr, "Amount", "Amount", "", c.minimum, c.maximum, c.defaultValue);
        EXPECT_EQ(parameter.value.GetMinimum(), c.minimum);
        EXPECT_EQ(parameter.value.GetMaximum(), c.maximum);
        EXPECT_EQ(parameter.value.GetDefault(), c.defaultValue);
        EXPECT_EQ(parameter.GetEditedValue(), c.defaultValue);
        EXPECT_EQ(parameter.GetProcessingValue(), c.defaultValue);
        EXPECT_EQ(parameter.GetPreviousValue(), c.defaultValue);
        EXPECT_DOUBLE_EQ(parameter.GetParameterDefaultValue(), (c.defaultValue - c.minimum) / (c.maximum - c.minimum));
    }
}

} // namespace MParameterDeclareTestFile
