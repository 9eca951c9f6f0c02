/*
 * Checks wrappers that replace the text at one end of a range with "Off" or "Auto". They change
 * just what is shown: the stored number, the ratio and the reading of typed text stay those of the
 * wrapped type. The wrappers combine with power curves in either nesting order, and the tests use
 * both. The last two tests follow complete combinations, a logarithmic frequency and a time on a
 * fourth-power curve.
 */
#include "values/MValueMinOff.h"

#include "kernel/text/MStringTestSupport.h"
#include "values/MValueFrequency.h"
#include "values/MValueGain.h"
#include "values/MValueNumber.h"
#include "values/MValueScalePower.h"
#include "values/MValueTimeMS.h"

#include <gtest/gtest.h>

#include <cmath>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MValueMinOffTestFile
{

namespace
{

using Number = MValueNumber<double, double, 0, 0>;

} // namespace

TEST(ValueEndTexts, OffAtTheMinimumWithinTheTolerance)
{
    struct Case
    {
        // 1e-11 lies within the tolerance. 1e-9 does not, although it prints as "0.0000", so the
        // off text cannot depend on the rounded text.
        double value;
        char const* text;
    } const values[] = {{0, "Off"}, {1e-11, "Off"}, {1e-9, "0.0000"}, {0.5, "0.5000"}};
    for (auto const& c : values)
        EXPECT_EQ(Text(MValueMinOffT<Number>(c.value, 0, 1).GetText_()), c.text) << c.value;
    struct RatioCase
    {
        // The ratio has a tolerance of its own, and 1e-10 still counts as the end.
        double ratio;
        char const* text;
    } const ratios[] = {{0, "Off"}, {1e-10, "Off"}, {2e-10, "0.0000"}, {1, "1.0000"}};
    MValueMinOffT<Number> value(0.5, 0, 1);
    for (auto const& c : ratios)
        EXPECT_EQ(Text(value.GetRatioText(c.ratio)), c.text) << c.ratio;
}

TEST(ValueEndTexts, OffAtTheMaximumWithinTheTolerance)
{
    MValueMaxOffT<Number> value(1.0, 0, 1);
    EXPECT_EQ(Text(value.GetText_()), "Off");
    EXPECT_EQ(Text(value.GetRatioText(1)), "Off");
    EXPECT_EQ(Text(value.GetRatioText(1 - 1e-11)), "Off");
    EXPECT_EQ(Text(value.GetRatioText(0.999)), "0.9990");
    // Away from the maximum the wrapped type's text is back.
    value.SetRatio(0.5);
    EXPECT_EQ(Text(value.GetText_()), "0.5000");
    EXPECT_EQ(value.GetValue(), 0.5);
}

TEST(ValueEndTexts, OnlyTheTextChangesNotTheStoredNumberOrParsing)
{
    MValueMinAutoT<MValueScalePowerT<MValueTimeMS, 4>> automatic(0.5);
    EXPECT_EQ(automatic.GetMinimum(), 0);
    EXPECT_EQ(automatic.GetMaximum(), 1);
    EXPECT_EQ(Text(automatic.GetText_()), "500 ms");
    automatic.SetRatio(0);
    EXPECT_EQ(Text(automatic.GetText_()), "Auto");
    // The stored text remains the number, so "Auto" never gets into it here.
    EXPECT_EQ(Text(automatic.GetString()), "0");
    EXPECT_EQ(automatic.ParseRatioText("Auto"), 0.0) << "the off text reads like any text without a number";

    // Here the curve is outside and the off text inside, the reverse of the value above. Ratio 0.5
    // gives 0.5^4 = 0.0625, and 10 + 3190 * 0.0625 = 209.375.
    MValueScalePowerT<MValueMinOffT<MValueTempo>, 4> tempo(10.0, 10, 3200);
    EXPECT_EQ(Text(tempo.GetText_()), "Off");
    tempo.SetRatio(0.5);
    EXPECT_EQ(Text(tempo.GetText_()), "209.3750 bpm");

    MValueMaxOffT<MValueScalePowerT<MValueGainCO, 4>> gain(0.0, -60, 0);
    EXPECT_EQ(Text(gain.GetText_()), "Off");
    // -60 + 60 * 0.0625 = -56.25.
    EXPECT_EQ(Text(gain.GetRatioText(0.5)), "-56.25 dB");
    // The wrapped gain has its origin at 0.5; the curve passes it through the fourth root.
    EXPECT_EQ(gain.GetOrigin(), std::sqrt(std::sqrt(0.5)));
}

// The high-pass frequency of the dynamic equalizer: log10 Hz over 20 Hz ..
// 20 kHz, "Off" at 20 Hz (within 1e-10 of the value, or a ratio of at most
// 1e-10); typed "Off" or 0 is 20 Hz.
TEST(ValueEndTexts, LogFrequencyIsOffAtItsLowestEnd)
{
    // This type stores exponents, so the limits are logarithms as well.
    double const low = std::log10(20.0);
    double const high = std::log10(20000.0);
    MValueMinOffT<MValueFrequencyLog> frequency(low, low, high);
    struct
    {
        // The tolerance applies to the stored exponent, not to hertz.
        double value;
        char const* text;
    } const values[] = {{low, "Off"}, {low + 1e-11, "Off"}, {low + 1e-10, "Off"}, {3.0, "1000 Hz"}, {high, "20.0 kHz"}};
    for (auto const& c : values)
    {
        frequency.SetValue(c.value);
        EXPECT_EQ(Text(frequency.GetText_()), c.text) << c.value;
    }
    struct
    {
        // The middle of the exponents is the geometric mean: the square root of 20 * 20000 is
        // about 632.5.
        double ratio;
        char const* text;
    } const ratios[] = {{0.0, "Off"}, {1e-10, "Off"}, {1e-9, "20.00 Hz"}, {0.5, "632.5 Hz"}, {1.0, "20.0 kHz"}};
    for (auto const& c : ratios)
        EXPECT_EQ(Text(frequency.GetRatioText(c.ratio)), c.text) << c.ratio;
    struct
    {
        char const* typed;
        // "Off" holds no number, and 0 and -5 have no logarithm, so all three read as ratio 0.
        // "20" gets there by being the minimum itself. The span is three decades, hence the
        // division by 3.
        double ratio;
    } const typed[] = {{"Off", 0.0}, {"0", 0.0}, {"-5", 0.0}, {"1 kHz", (3.0 - low) / 3.0}, {"20", 0.0}};
    for (auto const& c : typed)
        EXPECT_NEAR(frequency.ParseRatioText(c.typed), c.ratio, 1e-15) << c.typed;
    EXPECT_NEAR(frequency.ParseRatioText("1 kHz"), 0.5663, 5e-5);
}

// A band's dynamics times: the fourth power of the ratio over the range,
// "Auto" at 0.
TEST(ValueEndTexts, AutomaticTimeOnTheQuarticCurve)
{
    MValueMinAutoT<MValueScalePowerT<MValueTimeMS, 4>> attack(0.0);
    EXPECT_EQ(Text(attack.GetText_()), "Auto");
    EXPECT_EQ(Text(attack.GetRatioText(0.0)), "Auto");
    EXPECT_EQ(attack.GetInc(), 2.5e-4);
    EXPECT_EQ(attack.GetMaxInc(), 2.5e-3);
    struct
    {
        // seconds is maximum * ratio^4: 10 * 0.5^4 = 0.625. Both directions are checked.
        double maximum;
        double ratio;
        double seconds;
    } const cases[] = {{1.0, 0.5, 0.0625}, {1.0, 0.1, 0.0001}, {1.0, 1.0, 1.0}, {10.0, 0.5, 0.625}, {10.0, 1.0, 10.0}};
    for (auto const& c : cases)
    {
        attack.SetMaximum(c.maximum);
        // Recomputes the increments after the new maximum. The last case leaves the range at 0 to
        // 10, so the increment checked after the loop is ten times the 2.5e-4 seen before it.
        attack.OnRangeChanged();
        EXPECT_NEAR(attack.RatioToValue(c.ratio), c.seconds, 1e-15) << c.maximum << " " << c.ratio;
        EXPECT_NEAR(attack.ValueToRatio(c.seconds), c.ratio, 1e-15) << c.maximum << " " << c.ratio;
    }
    EXPECT_EQ(attack.GetInc(), 2.5e-3);
    EXPECT_EQ(Text(attack.GetRatioText(0.5)), "625 ms");
    attack.SetValue(0.0625);
    EXPECT_EQ(Text(attack.GetText_()), "62 ms"); // whole milliseconds, ties to even
}

} // namespace MValueMinOffTestFile
