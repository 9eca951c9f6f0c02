/*
 * Checks how a compression ratio is shown, read and scaled, once on a linear range reaching down
 * to -1 and once on a square-law range of 1 to 20. Texts pass through the value's 0..1 ratio, so
 * formatting, parsing and scaling are checked together. Each test builds its own value from one of
 * two helpers, and no state passes between tests.
 */
#include "values/MValueRatio.h"

#include "values/MValueScalePower.h"
#include "values/MValueTestSupport.h"

#include <cmath>

namespace
{

// The dynamics modules' ratio domain reaches below 1.
MValueRatioT<20> WideRatio()
{
    return MValueRatioT<20>(MValueRatioT<20>::Storage(1.0), -1.0, 20.0);
}

// The reverb's ratio parameters: 1..20 on the square-law scale.
MValueScaleSqrT<MValueRatioT<20>> ReverbRatio(double value)
{
    return MValueScaleSqrT<MValueRatioT<20>>(MValueRatioT<20>::Storage(value), 1.0, 20.0);
}

} // namespace

TEST(ValueRatio, TextsOfCompressionAndExpansion)
{
    MValueRatioT<20> const ratio = WideRatio();
    // Below 1 the second number is 2 minus the value: 0.5 shows 1.50 and -1.0 shows 3.00.
    struct
    {
        double value;
        char const* text;
    } const cases[] = {{20.0, "Infinity"}, {19.99, "19.99 : 1"}, {4.0, "4.00 : 1"},
                       {1.0, "1.00 : 1"},  {0.5, "1 : 1.50"},    {-1.0, "1 : 3.00"}};
    for (auto const& c : cases)
        EXPECT_EQ(Utf8(ratio.GetRatioText(ratio.ValueToRatio(c.value))), c.text) << c.value;
}

TEST(ValueRatio, ReadingTakesThePatternOrTheLeadingNumber)
{
    MValueRatioT<20> const ratio = WideRatio();
    // Without spaces around the colon, "1:1.5" is not read as an expansion and only its leading 1
    // counts.
    struct
    {
        char const* text;
        double value;
    } const cases[] = {{"1 : 1.5", 0.5}, {"1   :  1.5", 0.5}, {"1:1.5", 1.0}, {"6 : 1", 6.0},
                       {"6", 6.0},       {"4.00 : 1", 4.0},   {"", 0.0}};
    for (auto const& c : cases)
        EXPECT_NEAR(ratio.RatioToValue(ratio.ParseRatioText(c.text)), c.value, 1e-9) << c.text;
    EXPECT_EQ(ratio.ParseRatioText("Infinity"), 1.0);
}

TEST(ValueRatio, SquareLawRangeOfTheReverb)
{
    auto const gate = ReverbRatio(8.0);
    // The curve gives 1 + 19 * 0.5 * 0.5 = 5.75; the ratio of 8 is the root of (8 - 1) / 19.
    EXPECT_NEAR(gate.RatioToValue(0.5), 5.75, 1e-12);
    EXPECT_NEAR(gate.GetRatio(), std::sqrt(7.0 / 19.0), 1e-12);
    EXPECT_NEAR(ReverbRatio(2.0).GetRatio(), std::sqrt(1.0 / 19.0), 1e-12);
    EXPECT_EQ(Utf8(gate.GetText_()), "8.00 : 1");
    // An expansion typed into the compression-only range lands at its bottom.
    EXPECT_EQ(gate.ParseRatioText("1 : 1.5"), 0.0);
    EXPECT_EQ(gate.ParseRatioText("Infinity"), 1.0);
    // The step is a power of two, so the sums are exact and the loop does reach 1.0.
    for (double r = 0.0; r <= 1.0; r += 0.0625)
        EXPECT_NEAR(gate.ConvertRatio(gate.ConvertRatioBack(r)), r, 1e-12);
}

TEST(ValueRatio, NotANumberLeavesTheValue)
{
    auto ratio = ReverbRatio(8.0);
    double const before = ratio.GetRatio();
    // A refused text yields the current ratio, so applying the result changes nothing.
    EXPECT_EQ(ratio.ParseRatioText("nan"), before);
    EXPECT_FALSE(ratio.SetText_("nan"));
    EXPECT_EQ(ratio.GetValue(), 8.0);
    EXPECT_TRUE(ratio.SetText_("6"));
    EXPECT_NEAR(ratio.GetValue(), 6.0, 1e-12);
}

TEST(ValueRatio, SteppingMovesOneFourThousandthOfTheTravel)
{
    auto ratio = ReverbRatio(8.0);
    double const before = ratio.GetRatio();
    EXPECT_TRUE(ratio.Increase(1));
    EXPECT_NEAR(ratio.GetRatio() - before, 0.00025, 1e-12);
    auto top = ReverbRatio(20.0);
    EXPECT_FALSE(top.Increase(1));
    EXPECT_EQ(top.GetValue(), 20.0);
}
