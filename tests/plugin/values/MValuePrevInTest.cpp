/*
 * Checks two crossfade values on 0..2 whose texts differ only in their labels. The first
 * percentage rises to 100 at 1 and stays; the second stays at 100 until 1 and then falls to 0 at
 * 2.
 */
#include "values/MValuePrevIn.h"

#include "values/MValueTestSupport.h"

TEST(ValuePrevInOut, TextsOfTheTwoCrossfades)
{
    MValuePrevIn const input(MValuePrevIn::Storage(0.0), 0.0, 2.0);
    MValuePrevOut const output(MValuePrevOut::Storage(1.0), 0.0, 2.0);
    struct
    {
        // Ratio 0.75 is the number 1.5: the first part stops at 100%, the second is 200 - 150 =
        // 50%.
        double ratio;
        char const* in;
        char const* out;
    } const cases[] = {{0.0, "0% prev, 100% dry", "0% out, 100% prev"},
                       {0.5, "100% prev, 100% dry", "100% out, 100% prev"},
                       {0.75, "100% prev, 50% dry", "100% out, 50% prev"},
                       {1.0, "100% prev, 0% dry", "100% out, 0% prev"}};
    for (auto const& c : cases)
    {
        EXPECT_EQ(Utf8(input.GetRatioText(c.ratio)), c.in) << c.ratio;
        EXPECT_EQ(Utf8(output.GetRatioText(c.ratio)), c.out) << c.ratio;
    }
    EXPECT_EQ(Utf8(input.GetText_()), "0% prev, 100% dry");
    EXPECT_EQ(Utf8(output.GetText_()), "100% out, 100% prev");
}

TEST(ValuePrevInOut, TypedTextIsTheFirstPercentage)
{
    MValuePrevIn input(MValuePrevIn::Storage(0.0), 0.0, 2.0);
    EXPECT_TRUE(input.SetText_("150"));
    EXPECT_DOUBLE_EQ(input.GetValue(), 1.5);
    EXPECT_EQ(Utf8(input.GetText_()), "100% prev, 50% dry");
    // Only the leading 100% is read, giving 1 and so the ratio 0.5.
    EXPECT_DOUBLE_EQ(input.ParseRatioText("100% prev, 50% dry"), 0.5);
    // A NaN is refused: the number stays 1.5, and ParseRatioText answers with its ratio, 0.75.
    EXPECT_FALSE(input.SetText_("nan"));
    EXPECT_DOUBLE_EQ(input.GetValue(), 1.5);
    EXPECT_DOUBLE_EQ(input.ParseRatioText("nan"), 0.75);
    // The common stepping: the increment of the range 0..2.
    EXPECT_TRUE(input.Increase(1));
    EXPECT_NEAR(input.GetValue(), 1.5005, 1e-12);
}
