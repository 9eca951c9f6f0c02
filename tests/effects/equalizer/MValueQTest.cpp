#include "equalizer/MValueQ.h"
#include "kernel/text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include "equalizer/MDynamicEqProcessorFilters.h"
#include "equalizer/MEqualizerBandPoint.h"

#include <cmath>
#include <string>

TEST(EqualizerQ, RatioToText)
{
    const MValueQ q;
    struct
    {
        double ratio;
        const char* text;
    } cases[] = {{0.0, "20.00"}, {1.0, "0.05"}, {0.0016, "16.01"}, {std::pow(5.0 / 19.95, 4), "15.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(Text(q.GetRatioText(c.ratio)), c.text) << c.ratio;
}

// The ratio of a typed Q: ((20 - Q) / 19.95)^4 inside the range, the nearest
// end outside it.
TEST(EqualizerQ, TextToRatio)
{
    const MValueQ q;
    struct
    {
        const char* text;
        double ratio;
    } cases[] = {
        {"0.05", 1.0},
        {"20", 0.0},
        {"10", std::pow(10.0 / 19.95, 4)},
        {"10,5", std::pow(9.5 / 19.95, 4)},
        {"15", std::pow(5.0 / 19.95, 4)},
        {"0.01", 1.0},
        {"-3", 1.0},
        {"25", 0.0},
        {"60", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(q.ParseRatioText(MStringT<60>(c.text)), c.ratio, 1e-12) << c.text;
}

// A typed Q comes back as the same text, and one above the range as its top.
TEST(EqualizerQ, TypedQComesBack)
{
    const MValueQ q;
    struct
    {
        const char* typed;
        const char* shown;
    } cases[] = {{"0.05", "0.05"}, {"0.7", "0.70"}, {"3.5", "3.50"}, {"19.99", "19.99"},
                 {"20", "20.00"},  {"25", "20.00"}, {"45", "20.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(Text(q.GetRatioText(q.ParseRatioText(MStringT<60>(c.typed)))), c.shown) << c.typed;
}

// ---- the value of a band's Q parameter -----------------------------------------

namespace
{
using Type = MDynamicEqProcessorFilters::FilterType;
} // namespace

// The numbers: a typed Q and the width ratio it gives, exact to the
// last digits of ((Q - 20) / 19.95)^4 on the limited Q.
TEST(EqualizerQ, TypedQOfAPeakBandGivesItsWidthRatio)
{
    MEqualizerBandPoint band(MEqualizerBandTypes::Dynamic);
    MValueQ q;
    q.SetBand(&band);
    struct
    {
        const char* typed;
        double ratio;
    } cases[] = {{"1", 0.8227024747918822}, {"10", 0.06312892586704229}, {"50", 0.0}, {"0.01", 1.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(q.ParseRatioText(MStringT<60>(c.typed)), c.ratio, 1e-15) << c.typed;
    struct
    {
        double ratio;
        const char* text;
    } texts[] = {{0.8746168546108438, "0.71"}, {0.0, "20.00"}, {1.0, "0.05"}};
    for (const auto& c : texts)
        EXPECT_EQ(Text(q.GetRatioText(c.ratio)), c.text) << c.ratio;
}

// The high-order shelves show their width as a percentage, every other type
// (and a value with no band) as a Q; the form follows a change of type.
TEST(EqualizerQ, FormFollowsTheBandsFilterType)
{
    MEqualizerBandPoint band(MEqualizerBandTypes::Dynamic);
    double width = 0.5;
    MValueQ q(&width);
    EXPECT_FALSE(q.ShowsPercent());
    EXPECT_EQ(Text(q.GetText_()), "3.22");
    q.SetBand(&band);
    for (int t = 0; t < Type::Count; ++t)
    {
        band.type = t;
        const bool percent =
            t == Type::BandShelfHO || t == Type::BandShelfOrderHO || t == Type::LowShelfHO || t == Type::HighShelfHO;
        EXPECT_EQ(q.ShowsPercent(), percent) << Type::Names[t];
        EXPECT_EQ(Text(q.GetText_()), percent ? "50.0%" : "3.22") << Type::Names[t];
    }
    band.type = 99; // no type: the Q form, and no read past the table
    EXPECT_FALSE(q.ShowsPercent());

    band.type = Type::LowShelfHO;
    struct
    {
        const char* typed;
        double ratio;
    } cases[] = {{"25", 0.25}, {"150", 1.0}, {"-5", 0.0}, {"12,5", 0.125}, {"0.5", 0.005}};
    for (const auto& c : cases)
        EXPECT_NEAR(q.ParseRatioText(MStringT<60>(c.typed)), c.ratio, 1e-15) << c.typed;
    EXPECT_EQ(Text(q.GetRatioText(0.005)), "0.50%");

    // The static instance shows every type as a Q.
    MEqualizerBandPoint staticBand(MEqualizerBandTypes::Static);
    q.SetBand(&staticBand);
    for (int t = 0; t < 10; ++t)
    {
        staticBand.type = t;
        EXPECT_FALSE(q.ShowsPercent()) << t;
    }
}

// Typing sets the bound width; a text that gives the same ratio (within
// 1e-10) reports no change.
TEST(EqualizerQ, TextEntryReportsOnlyRealChanges)
{
    MEqualizerBandPoint band(MEqualizerBandTypes::Dynamic);
    MValueQ q(&band.width);
    q.SetBand(&band);
    EXPECT_TRUE(q.SetText_(MStringT<60>("1")));
    EXPECT_NEAR(band.width, 0.8227024747918822, 1e-15);
    EXPECT_FALSE(q.SetText_(MStringT<60>("1.0")));
    EXPECT_FALSE(q.SetText_(MStringT<60>("1.0000000001")));
    EXPECT_TRUE(q.SetText_(MStringT<60>("1.01")));
    band.type = Type::HighShelfHO;
    EXPECT_TRUE(q.SetText_(MStringT<60>("40")));
    EXPECT_EQ(band.width, 0.4);
    EXPECT_FALSE(q.SetText_(MStringT<60>("40,0")));
    EXPECT_EQ(Text(q.GetText_()), "40.0%");
}
