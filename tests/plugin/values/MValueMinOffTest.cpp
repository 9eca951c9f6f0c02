#include "values/MValueMinOff.h"

#include "kernel/text/MStringTestSupport.h"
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
        double value;
        char const* text;
    } const values[] = {{0, "Off"}, {1e-11, "Off"}, {1e-9, "0.0000"}, {0.5, "0.5000"}};
    for (auto const& c : values)
        EXPECT_EQ(Text(MValueMinOffT<Number>(c.value, 0, 1).GetText_()), c.text) << c.value;
    struct RatioCase
    {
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
    EXPECT_EQ(Text(automatic.GetString()), "0");
    EXPECT_EQ(automatic.ParseRatioText("Auto"), 0.0) << "the off text reads like any text without a number";

    MValueScalePowerT<MValueMinOffT<MValueTempo>, 4> tempo(10.0, 10, 3200);
    EXPECT_EQ(Text(tempo.GetText_()), "Off");
    tempo.SetRatio(0.5);
    EXPECT_EQ(Text(tempo.GetText_()), "209.3750 bpm");

    MValueMaxOffT<MValueScalePowerT<MValueGainCO, 4>> gain(0.0, -60, 0);
    EXPECT_EQ(Text(gain.GetText_()), "Off");
    EXPECT_EQ(Text(gain.GetRatioText(0.5)), "-56.25 dB");
    EXPECT_EQ(gain.GetOrigin(), std::sqrt(std::sqrt(0.5)));
}

} // namespace MValueMinOffTestFile
