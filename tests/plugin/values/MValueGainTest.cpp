/*
 * Checks the decibel texts of three kinds of level. The gain holds decibels, the volume holds a
 * linear factor, and the third holds the square root of that factor. Typed text is read as
 * decibels by all three and turned back into what each one stores.
 */
#include "values/MValueGain.h"

#include "values/MValueScalePower.h"
#include "values/MValueTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ValueGain, TextsMatchTheFixture)
{
    ExpectFixtureTexts("gain", [](double x) { return MValueGain(x, -1e9, 1e9).GetText_(); });
    ExpectFixtureTexts("volume", [](double x) { return MValueVolume(x, 0, 1e9).GetText_(); });
    ExpectFixtureTexts("volumesqr", [](double x) { return MValueVolumeSqr(x, 0, 1e9).GetText_(); });
    MValueScalePowerT<MValueVolumeSqr, 2> const curved(0.0, 0, 1);
    ExpectFixtureTexts("ratio.volumesqr.power2", [&](double r) { return curved.GetRatioText(r); });
}

TEST(ValueGain, ShownTexts)
{
    ExpectTexts("gain", {{3, "+3.00 dB"}, {0, "0.00 dB"}, {-6.5, "-6.50 dB"}, {1e-11, "0.00 dB"}},
                [](double x) { return MValueGain(x, -24, 24).GetText_(); });
    // The text is 20 * log10 of the factor, so 0.5 gives -6.02 dB. Zero has no logarithm and shows
    // a word. The root type below squares first: 0.5 becomes 0.25, hence -12.0 dB.
    ExpectTexts("volume", {{1, "0.00 dB"}, {0.5, "-6.02 dB"}, {0.25, "-12.0 dB"}, {0.01, "-40.0 dB"}, {0, "silence"}},
                [](double x) { return MValueVolume(x, 0, 1).GetText_(); });
    ExpectTexts("volumesqr", {{0.5, "-12.0 dB"}, {1, "0.00 dB"}, {0, "silence"}},
                [](double x) { return MValueVolumeSqr(x, 0, 1).GetText_(); });
    MValueVolume const volume(1.0, 0, 1);
    EXPECT_EQ(Utf8(volume.GetRatioText(0.5)), "-6.02 dB");
}

TEST(ValueGain, TypedDecibels)
{
    InEveryLocale(
        []
        {
            MValueGain gain(0.0, -24, 24);
            EXPECT_TRUE(gain.SetText_("-3"));
            EXPECT_EQ(gain.GetValue(), -3);
            EXPECT_TRUE(gain.SetText_("+4,5 dB"));
            EXPECT_EQ(gain.GetValue(), 4.5);
            // (12 + 24) / 48 = 0.75.
            EXPECT_EQ(gain.ParseRatioText("12 dB"), 0.75);

            MValueVolume volume(1.0, 0, 1);
            EXPECT_TRUE(volume.SetText_("-6"));
            EXPECT_NEAR(volume.GetValue(), 0.5011872336272722, 1e-15);
            EXPECT_NEAR(volume.ParseRatioText("-20 dB"), 0.1, 1e-15);
            // 6 dB is a factor of about 2, above the maximum of 1. SetText_ still returns true
            // because the limited result differs from the held 0.501.
            EXPECT_TRUE(volume.SetText_("6"));
            EXPECT_EQ(volume.GetValue(), 1) << "limited to the range";

            MValueVolumeSqr root(0.5, 0, 1);
            EXPECT_TRUE(root.SetText_("0"));
            EXPECT_EQ(root.GetValue(), 1);
            // exp gives the linear factor for -12 dB, and the square root gives the number this
            // type stores.
            EXPECT_NEAR(root.ParseRatioText("-12"), std::sqrt(std::exp(-12 * 0.11512925464970228)), 1e-15);
        });
    // This type has its origin in the middle of the ratio, the plain gain at the lower end.
    EXPECT_EQ(MValueGainCO(0.0, -24, 24).GetOrigin(), 0.5);
    EXPECT_EQ(MValueGain(0.0, -24, 24).GetOrigin(), 0);
}
