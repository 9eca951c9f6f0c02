/*
 * Checks that two number types print with two and with four decimals, against fixture rows and
 * literal examples, and that a default-constructed value starts at 0 on the range 0 to 1.
 */
#include "values/MValueDouble2.h"

#include "values/MValueTestSupport.h"

#include <gtest/gtest.h>

TEST(ValueDouble2, TextsHaveTwoOrFourDecimals)
{
    ExpectFixtureTexts("double2", [](double x) { return MValueDouble2(x, -1e9, 1e9).GetText_(); });
    ExpectFixtureTexts("double4", [](double x) { return MValueDouble4(x, -1e9, 1e9).GetText_(); });
    ExpectTexts("double2", {{1, "1.00"}, {0.25, "0.25"}}, [](double x) { return MValueDouble2(x, 0, 1).GetText_(); });
    ExpectTexts("double4", {{0.125, "0.1250"}}, [](double x) { return MValueDouble4(x, 0, 1).GetText_(); });
}

TEST(ValueDouble2, DefaultConstructionOwnsZeroOnTheUnitRange)
{
    MValueDouble2 value;
    EXPECT_EQ(value.GetValue(), 0);
    EXPECT_EQ(value.GetMinimum(), 0);
    EXPECT_EQ(value.GetMaximum(), 1);
    EXPECT_EQ(value.GetDefault(), 0);
    EXPECT_EQ(value.GetInc(), 0.00025);
    EXPECT_EQ(value.GetMaxInc(), 0.0025);
    // A typed decimal comma is read as a point, and the shown text uses the point. SetDefault puts
    // the value back to 0, so a further run of the lambda sees a real change and SetText_ returns
    // true again.
    InEveryLocale(
        [&]
        {
            EXPECT_TRUE(value.SetText_("0,5"));
            EXPECT_EQ(Utf8(value.GetText_()), "0.50");
            value.SetDefault();
        });
}
