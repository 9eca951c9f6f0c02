/*
 * Checks a position between left and right that is shown as a percentage with its side, and typed
 * as a signed percentage. Numbers next to 0 show as "center".
 */
#include "values/MValuePanorama.h"

#include "values/MValueTestSupport.h"

#include <gtest/gtest.h>

TEST(ValuePanorama, TextsMatchTheFixtureAndTheExamples)
{
    ExpectFixtureTexts("panorama", [](double x) { return MValuePanorama(x, -1e9, 1e9).GetText_(); });
    ExpectTexts("panorama", {{0.5, "50% right"}, {-0.25, "25% left"}, {0, "center"}, {-1e-11, "center"}},
                [](double x) { return MValuePanorama(x, -1, 1).GetText_(); });
    // Ratio 0.25 on -1..1 is -0.5, hence 50% left.
    MValuePanorama const pan(0.0, -1, 1);
    EXPECT_EQ(Utf8(pan.GetRatioText(0.25)), "50% left");
    EXPECT_EQ(pan.GetOrigin(), 0.5);
}

TEST(ValuePanorama, TypedSignedPercentages)
{
    InEveryLocale(
        []
        {
            MValuePanorama pan(0.0, -1, 1);
            EXPECT_TRUE(pan.SetText_("-30"));
            EXPECT_DOUBLE_EQ(pan.GetValue(), -0.3);
            EXPECT_TRUE(pan.SetText_("30% right"));
            EXPECT_DOUBLE_EQ(pan.GetValue(), 0.3);
            EXPECT_TRUE(pan.SetText_("center"));
            EXPECT_EQ(pan.GetValue(), 0);
            // 50 reads as 0.5, which lies at (0.5 + 1) / 2 of the range.
            EXPECT_DOUBLE_EQ(pan.ParseRatioText("50"), 0.75);
        });
}
