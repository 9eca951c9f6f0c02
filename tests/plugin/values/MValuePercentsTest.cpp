/*
 * Checks the values that keep a fraction and show it as a percentage, some with a second part such
 * as the dry share or the angle. Shown texts are compared with fixtures and examples, typed texts
 * are read back as percentages or degrees, and the last test checks where on the range each kind
 * puts its origin.
 */
#include "values/MValuePercents.h"

#include "values/MValueScalePower.h"
#include "values/MValueTestSupport.h"

#include <gtest/gtest.h>

TEST(ValuePercents, TextsMatchTheFixture)
{
    ExpectFixtureTexts("percents", [](double x) { return MValuePercents(x, -1e9, 1e9).GetText_(); });
    ExpectFixtureTexts("percentsf", [](double x) { return MValuePercentsF(x, -1e9, 1e9).GetText_(); });
    ExpectFixtureTexts("drywet", [](double x) { return MValueDryWet(x, -10, 10).GetText_(); });
    ExpectFixtureTexts("degrees", [](double x) { return MValueDegrees01(x, -1e9, 1e9).GetText_(); });
    MValueScalePower11T<MValuePercents, 2> const bipolar(0.0, 0, 1);
    ExpectFixtureTexts("ratio.percents.power11.2", [&](double r) { return bipolar.GetRatioText(r); });
}

TEST(ValuePercents, ShownTexts)
{
    ExpectTexts("percents", {{0.5, "50.0%"}, {0.005, "0.50%"}, {-0.25, "-25.0%"}},
                [](double x) { return MValuePercents(x, -1, 1).GetText_(); });
    // Wet follows the number up to 100% and stays there; dry stays at 100% up to 1 and then falls
    // as 2 minus the number, so 1.5 shows 100% wet and 50% dry.
    ExpectTexts("drywet",
                {{0.5, "50% wet, 100% dry"},
                 {1, "100% wet, 100% dry"},
                 {1.5, "100% wet, 50% dry"},
                 {-1, "-100% wet, 100% dry"}},
                [](double x) { return MValueDryWet(x, -1, 2).GetText_(); });
    ExpectTexts("widening", {{-1, "Mono"}, {0, "0.00%"}, {2, "200.0%"}},
                [](double x) { return MValueWidening(x, -1, 2).GetText_(); });
    ExpectTexts("degrees", {{0.25, "90\u00b0 (25.0%)"}, {0, "0\u00b0 (0%)"}},
                [](double x) { return MValueDegrees01(x, 0, 1).GetText_(); });
    MValueDryWet const mix(0.0, 0, 2);
    EXPECT_EQ(Utf8(mix.GetRatioText(0.75)), "100% wet, 50% dry");
}

TEST(ValuePercents, TypedNumbersAreReadWithoutTheUnit)
{
    InEveryLocale(
        []
        {
            for (TypedCase const& c :
                 {TypedCase{"12,5", 0.125}, {"12.5 %", 0.125}, {"50", 0.5}, {"abc", 0}, {"-30", -0.3}})
            {
                MValuePercents value(0.9, -1, 1);
                value.SetText_(c.text);
                EXPECT_DOUBLE_EQ(value.GetValue(), c.value) << c.text;
                // On -1..1 the ratio is (value + 1) / 2, so "12,5" gives 0.125 and then 0.5625.
                EXPECT_DOUBLE_EQ(value.ParseRatioText(c.text), (c.value + 1) / 2) << c.text;
                MValuePercentsF single(0.9, -1, 1);
                single.SetText_(c.text);
                EXPECT_EQ(single.GetValue(), static_cast<float>(c.value)) << c.text;
            }
            MValueDryWet mix(0.0, 0, 1);
            mix.SetText_("30");
            EXPECT_DOUBLE_EQ(mix.GetValue(), 0.3);
            MValueDegrees01 phase(0.0, 0, 1);
            // A typed number counts as degrees here, not as a percentage: 180 / 360 = 0.5.
            EXPECT_TRUE(phase.SetText_("180"));
            EXPECT_EQ(phase.GetValue(), 0.5);
            EXPECT_EQ(phase.ParseRatioText("90"), 0.25);
            // Starts at 1 so that reading 0 is a change and SetText_ returns true.
            MValueWidening wide(1.0, -1, 2);
            EXPECT_TRUE(wide.SetText_("Mono")) << "the off text reads as 0";
            EXPECT_EQ(wide.GetValue(), 0);
        });
}

TEST(ValuePercents, OriginsAreThePositionOfZeroOrTheMiddle)
{
    struct Case
    {
        // Holds the computed origin, so the temporary values in the rows below are needed only
        // while the table is filled. On -1..2 zero lies at (0 + 1) / 3.
        double origin, expected;
    } const cases[] = {
        {MValueWidening(0.0, -1, 2).GetOrigin(), 1.0 / 3},
        {MValueWidening(0.0, 0, 1).GetOrigin(), 0},
        {MValueDegrees01(0.0, -0.5, 0.5).GetOrigin(), 0.5},
        {MValueDegrees01(0.0, 0, 1).GetOrigin(), 0},
        {MValuePercentsCO(0.0, 0, 4).GetOrigin(), 0.5},
        {MValuePercents(0.0, -1, 1).GetOrigin(), 0},
        // An empty range has no position of 0; it draws from its start.
        {MValueWidening(0.0, 0, 0).GetOrigin(), 0},
        {MValueDegrees01(0.0, 0, 0).GetOrigin(), 0},
    };
    for (Case const& c : cases)
        EXPECT_DOUBLE_EQ(c.origin, c.expected);
}
