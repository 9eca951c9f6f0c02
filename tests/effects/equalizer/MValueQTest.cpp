#include "equalizer/MValueQ.h"
#include "kernel/text/MStringTestSupport.h"

#include <gtest/gtest.h>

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
