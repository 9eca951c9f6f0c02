/*
 * Checks a pitch shift shown with two decimals and an explicit plus sign. Numbers within a tiny
 * distance of 0 show as a bare "0", without sign or decimals.
 */
#include "values/MValuePitch.h"

#include "values/MValueTestSupport.h"

#include <gtest/gtest.h>

TEST(ValuePitch, TextsMatchTheFixtureAndTheExamples)
{
    ExpectFixtureTexts("pitch", [](double x) { return MValuePitch(x, -1e9, 1e9).GetText_(); });
    ExpectTexts("pitch", {{1.5, "+1.50"}, {-12, "-12.00"}, {0, "0"}, {1e-11, "0"}, {-1e-11, "0"}},
                [](double x) { return MValuePitch(x, -12, 12).GetText_(); });
    MValuePitch const pitch(0.0, -12, 12);
    EXPECT_EQ(Utf8(pitch.GetRatioText(0.5)), "0");
    EXPECT_EQ(Utf8(pitch.GetRatioText(1)), "+12.00");
    EXPECT_EQ(pitch.GetOrigin(), 0.5);
}

TEST(ValuePitch, TypedSemitones)
{
    InEveryLocale(
        []
        {
            MValuePitch pitch(0.0, -12, 12);
            EXPECT_TRUE(pitch.SetText_("+3,5"));
            EXPECT_EQ(pitch.GetValue(), 3.5);
            // Reading ends after the number, so the unit is ignored.
            EXPECT_TRUE(pitch.SetText_("-7 st"));
            EXPECT_EQ(pitch.GetValue(), -7);
            // 6 on -12..12 lies at 18 / 24.
            EXPECT_EQ(pitch.ParseRatioText("6"), 0.75);
        });
}
