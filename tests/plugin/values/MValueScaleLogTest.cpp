/*
 * Checks the logarithmic scale against fixture rows, hand-worked points and its own array forms. A
 * ratio r maps to exp(ln min + r * (ln max - ln min)), and the logarithms of the bounds are kept
 * between calls, so a range change counts only after OnRangeChanged. Values and ranges that have
 * no logarithm must still give finite results. The fixture tests read files by a relative path and
 * so depend on the working directory.
 */
#include "values/MValueScaleLog.h"

#include "kernel/text/MStringTestSupport.h"
#include "values/MValueFrequency.h"
#include "values/MValueNumber.h"
#include "values/MValueTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MValueScaleLogTestFile
{

namespace
{

using LogNumber = MValueScaleLogT<MValueNumber<double, double, 0, 0>>;
using LogFrequency = MValueScaleLogT<MValueFrequencyLinear>;

} // namespace

TEST(ScaleLog, CurveMatchesTheClosedFormWithinOneUlp)
{
    // In each row, fields 1 and 2 are the range, field 3 is the input and field 4 the expected
    // result; the value is built anew because the range differs by row.
    for (auto const& row : FixtureKind("value_curves.txt", "log"))
    {
        LogNumber value(1.0, Number(row[1]), Number(row[2]));
        EXPECT_LE(Ulps(static_cast<double>(value.RatioToValue(Number(row[3]))), Number(row[4])), 1)
            << row[1] << ".." << row[2] << " ratio " << row[3];
    }
    for (auto const& row : FixtureKind("value_curves.txt", "log.inverse"))
    {
        LogNumber value(1.0, Number(row[1]), Number(row[2]));
        EXPECT_LE(Ulps(value.ValueToRatio(Number(row[3])), Number(row[4])), 1)
            << row[1] << ".." << row[2] << " value " << row[3];
    }
}

TEST(ScaleLog, FrequencyOn20To20000)
{
    LogFrequency value(1000.0, 20, 20000);
    EXPECT_NEAR(value.RatioToValue(0), 20.0, 20 * 1e-15);
    EXPECT_NEAR(value.RatioToValue(1), 20000.0, 20000 * 1e-15);
    EXPECT_NEAR(value.RatioToValue(0.5), 632.45553203367586, 1e-12) << "the geometric mean";
    // ln(2 / 20) / ln(20000 / 20) is -1/3, while 2 kHz gives ln(100) / ln(1000) = 2/3.
    EXPECT_NEAR(value.ValueToRatio(2), -1.0 / 3, 1e-15) << "not limited to 0..1";
    EXPECT_NEAR(value.ParseRatioText("2 Hz"), -1.0 / 3, 1e-15);
    EXPECT_NEAR(value.ParseRatioText("2 kHz"), 2.0 / 3, 1e-15);
    InEveryLocale([&] { EXPECT_EQ(Text(value.GetRatioText(0.5)), "632.5 Hz"); });
    // The adaptor replaces the linear kind's own increments at once.
    EXPECT_EQ(value.GetInc(), 19980 * 0.00025);
    EXPECT_EQ(value.GetMaxInc(), 10 * (19980 * 0.00025));
    // Increase counts in ratio, not in GetInc's value units: 40 steps of 0.00025 add 0.01.
    value.SetRatio(0.5);
    EXPECT_TRUE(value.Increase(40));
    EXPECT_NEAR(value.GetRatio(), 0.5 + 0.01, 1e-12);
}

TEST(ScaleLog, RangeChangesTakeEffectThroughOnRangeChanged)
{
    LogNumber value(500.0, 20, 20000);
    value.SetMinimum(100);
    value.SetMaximum(1000);
    // This is still the root of 20 * 20000; the new range gives the root of 100 * 1000, about
    // 316.2.
    EXPECT_NEAR(value.RatioToValue(0.5), 632.45553203367586, 1e-12) << "the old logarithms until told";
    value.OnRangeChanged();
    EXPECT_NEAR(value.RatioToValue(0.5), std::sqrt(100.0 * 1000.0), 1e-12);
    EXPECT_NEAR(value.GetRatio(), std::log(5.0) / std::log(10.0), 1e-15);
    EXPECT_EQ(value.GetInc(), 900 * 0.00025);
}

TEST(ScaleLog, ValuesAtOrBelowZeroHaveTheRatioZero)
{
    // A positive value below the minimum has a negative ratio, but zero, negative values and NaN
    // have no usable logarithm and give exactly 0.
    LogFrequency value(1000.0, 20, 20000);
    for (double x : {0.0, -0.0, -5.0, -HUGE_VAL, std::nan("")})
        EXPECT_EQ(value.ValueToRatio(x), 0.0) << x;
    EXPECT_EQ(value.ParseRatioText("0"), 0.0);
    EXPECT_EQ(value.ParseRatioText("-5 Hz"), 0.0);
    EXPECT_TRUE(value.SetText_("0"));
    EXPECT_EQ(value.GetValue(), 20.0) << "limited to the minimum";
}

namespace
{

// The results of a logarithmic value on a range that is not above 0.
void ExpectMinimumAndZeroRatios(double minimum, double maximum)
{
    LogNumber value(1.0, minimum, maximum);
    for (double ratio : {0.0, 0.5, 1.0})
        EXPECT_EQ(value.RatioToValue(ratio), minimum) << ratio;
    for (double x : {-5.0, 0.0, 1.0, 1000.0})
        EXPECT_EQ(value.ValueToRatio(x), 0.0) << x;
    // The array forms work in place, and the double and float overloads are checked separately
    // because each computes on its own.
    std::vector<double> doubles = {0.0, 0.25, 1.0};
    value.RatioToValueArray(doubles.data(), 3);
    std::vector<float> floats = {0.0f, 0.25f, 1.0f};
    value.RatioToValueArray(floats.data(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(doubles[i], minimum);
        EXPECT_EQ(floats[i], static_cast<float>(minimum));
    }
    EXPECT_TRUE(std::isfinite(value.GetRatio()));
    value.Increase(4);
    EXPECT_EQ(value.GetValue(), minimum);
}

} // namespace

// The three ranges cover a minimum of 0, a minimum below 0 and a maximum of 0. In a debug build
// the helper must die with the given message; otherwise it runs here as a normal call and its own
// expectations count.
TEST(ScaleLog, RangesAtOrBelowZeroGiveTheMinimumNeverInfinityOrNaN)
{
    struct Case
    {
        double minimum, maximum;
    } const cases[] = {{0, 20000}, {-10, 10}, {-20, 0}};
    // A debug build flags the range; a release build keeps every result finite.
    for (Case const& c : cases)
        EXPECT_DEBUG_DEATH(ExpectMinimumAndZeroRatios(c.minimum, c.maximum), "range above 0");
}

TEST(ScaleLog, ArrayFormsMatchTheScalarWithinTwoUlps)
{
    LogFrequency value(1000.0, 20, 20000);
    std::vector<double> doubles(1024);
    std::vector<float> floats(1024);
    // Both arrays start from the same float, so the scalar call below gets exactly the ratio that
    // each array form got.
    for (int i = 0; i < 1024; ++i)
        doubles[i] = floats[i] = static_cast<float>(i / 1023.0);
    // Copied before the calls, which overwrite the ratios with values.
    std::vector<float> const ratios = floats;
    value.RatioToValueArray(doubles.data(), 1024);
    value.RatioToValueArray(floats.data(), 1024);
    double const low = std::log(20.0);
    double const high = std::log(20000.0);
    for (int i = 0; i < 1024; ++i)
    {
        EXPECT_LE(Ulps(doubles[i], static_cast<double>(value.RatioToValue(ratios[i]))), 2) << ratios[i];
        // The single-precision form takes its exponent in single precision.
        float const exponent = static_cast<float>(low + static_cast<double>(ratios[i]) * (high - low));
        // Near the top the exponent is about 9.9, where rounding it to float can shift the result
        // by several float ulps. Comparing with the double result would therefore break the limit
        // of 2.
        EXPECT_LE(Ulps(floats[i], std::exp(exponent)), 2) << ratios[i];
    }
}

} // namespace MValueScaleLogTestFile
