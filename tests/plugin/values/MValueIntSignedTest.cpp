#include "values/MValueIntSigned.h"

#include "values/MValueTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

// The text of n on a range that holds it.
template <class V>
MStringT<60> Shown(double n)
{
    V value(0, INT_MIN, INT_MAX);
    value.SetValue(static_cast<int>(n));
    return value.GetText_();
}

MStringT<60> ShownSigned(double n)
{
    MValueIntSigned value;
    value.SetMinimum(INT_MIN);
    value.SetMaximum(INT_MAX);
    value.OnRangeChanged();
    value.SetValue(static_cast<int>(n));
    return value.GetText_();
}

} // namespace

TEST(ValueIntegers, TextsMatchTheFixture)
{
    ExpectFixtureTexts("intsigned", ShownSigned);
    ExpectFixtureTexts("plus1", Shown<MValuePlus1>);
    ExpectFixtureTexts("pow2", Shown<MValuePow2>);
}

TEST(ValueIntegers, SignedIntegerStartsOnTheUnitRange)
{
    MValueIntSigned value;
    EXPECT_EQ(value.GetValue(), 0);
    EXPECT_EQ(value.GetMinimum(), 0);
    EXPECT_EQ(value.GetMaximum(), 1);
    EXPECT_EQ(value.GetInc(), 1);
    EXPECT_EQ(value.GetMaxInc(), 10);
    EXPECT_EQ(Utf8(value.GetText_()), "0");
    value.SetMinimum(-5);
    value.SetMaximum(5);
    value.OnRangeChanged();
    EXPECT_TRUE(value.SetText_("-2"));
    EXPECT_EQ(Utf8(value.GetText_()), "-2");
    EXPECT_EQ(Utf8(value.GetRatioText(0.8)), "+3");
}

TEST(ValueIntegers, OneBasedTextsAndTyping)
{
    MValuePlus1 value(0, 0, 9);
    EXPECT_EQ(Utf8(value.GetText_()), "1");
    EXPECT_EQ(Utf8(value.GetRatioText(1)), "10");
    EXPECT_EQ(Utf8(value.GetRatioText(0.5)), "5") << "4.5 rounds to the even 4";
    EXPECT_TRUE(value.SetText_("4"));
    EXPECT_EQ(value.GetValue(), 3);
    EXPECT_EQ(value.ParseRatioText("10"), 1.0);
    EXPECT_TRUE(value.SetText_("x")) << "no digits read as 0, stored as -1, limited to 0";
    EXPECT_EQ(value.GetValue(), 0);
    value.SetFormat("#{0}");
    EXPECT_EQ(Utf8(value.GetText_()), "#1");
}

TEST(ValueIntegers, PowersOfTwoAndTheirExponents)
{
    MValuePow2 value(10, 0, 20);
    EXPECT_EQ(Utf8(value.GetText_()), "1024");
    EXPECT_EQ(Utf8(value.GetRatioText(0.5)), "1024");
    EXPECT_EQ(Utf8(value.GetRatioText(1)), "1048576");
    struct Case
    {
        char const* text;
        int exponent;
    } const cases[] = {{"1000", 9}, {"1024", 10}, {"1", 0}, {"0", 0}, {"-8", 0}, {"3", 1}, {"x", 0}};
    for (Case const& c : cases)
    {
        value.SetText_(c.text);
        EXPECT_EQ(value.GetValue(), c.exponent) << c.text;
    }
    EXPECT_EQ(value.ParseRatioText("1024"), 0.5);
}
