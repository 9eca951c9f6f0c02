/*
 * Checks three integer values whose text differs from the stored number: one puts a plus sign
 * before positive numbers, one shows the number plus one, and one shows two to the power of the
 * number. Typed text takes the reverse path and is then limited to the range. Ratios are turned
 * into an integer with ties to even before the text is made.
 */
#include "values/MValueIntSigned.h"

#include "values/MValueTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MValueIntSignedTestFile
{

namespace
{

// The text of n on a range that holds it.
template <class V>
MStringT<60> Shown(double n)
{
    // The full int range leaves room for large fixture numbers. They arrive as doubles, and the
    // cast in the next line is defined just for those an int can hold.
    V value(0, INT_MIN, INT_MAX);
    value.SetValue(static_cast<int>(n));
    return value.GetText_();
}

MStringT<60> ShownSigned(double n)
{
    MValueIntSigned value;
    // This type starts on the range 0 to 1, so both limits are set and announced before the number
    // is stored.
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
    // Ratio 0.8 of -5 to 5 is -5 + 8 = 3. Positive numbers carry a plus sign, while zero, as
    // above, does not.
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
    // "10" stands for the stored 9, the maximum, hence the ratio 1.0.
    EXPECT_EQ(value.ParseRatioText("10"), 1.0);
    EXPECT_TRUE(value.SetText_("x")) << "no digits read as 0, stored as -1, limited to 0";
    EXPECT_EQ(value.GetValue(), 0);
    // The placeholder receives the shown number, so the stored 0 gives "#1".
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
        // A typed number that is no power of two takes the exponent of the next lower one: 1000
        // lies between 512 and 1024 and gives 9. Anything below 1 gives 0.
        int exponent;
    } const cases[] = {{"1000", 9}, {"1024", 10}, {"1", 0}, {"0", 0}, {"-8", 0}, {"3", 1}, {"x", 0}};
    for (Case const& c : cases)
    {
        // The result is not checked, since neighbouring cases may select the same exponent and so
        // change nothing.
        value.SetText_(c.text);
        EXPECT_EQ(value.GetValue(), c.exponent) << c.text;
    }
    EXPECT_EQ(value.ParseRatioText("1024"), 0.5);
}

// The oversampling exponent of the product: 0..3 shows the factors 1 to 8.
TEST(ValueIntegers, OversamplingExponentTextsOnItsRange)
{
    struct Case
    {
        char const* text;
        // "5" falls back to 4, exponent 2. "16" is exponent 4 and is limited to 3.
        int exponent;
    } const cases[] = {{"8", 3}, {"5", 2}, {"1", 0}, {"0", 0}, {"-4", 0}, {"16", 3}, {"2", 1}};
    for (Case const& c : cases)
    {
        MValuePow2 value(1, 0, 3);
        value.SetText_(c.text);
        EXPECT_EQ(value.GetValue(), c.exponent) << c.text;
    }
    MValuePow2 value(0, 0, 3);
    EXPECT_EQ(Utf8(value.GetRatioText(0.5)), "4") << "1.5 rounds to the even 2";
    EXPECT_EQ(Utf8(value.GetRatioText(1)), "8");
    EXPECT_EQ(Utf8(value.GetRatioText(0)), "1");
    // "4" is exponent 2 on a range of 3.
    EXPECT_EQ(value.ParseRatioText("4"), 2.0 / 3.0);
    EXPECT_EQ(value.ParseRatioText("16"), 1.0) << "exponent 4 lies past the range";
    value.SetValue(2);
    EXPECT_EQ(Utf8(value.GetText_()), "4");
    EXPECT_EQ(Utf8(value.GetString()), "2") << "the stored text is the exponent";

    // The exponent is taken modulo 32 and the power computed in 64 bits.
    MValuePow2 wide(0, 0, 40);
    // Exponent 31 no longer fits a signed 32-bit number, which is why the wider type matters. 32
    // modulo 32 is 0 and shows "1"; 33 shows "2".
    struct Power
    {
        int exponent;
        char const* text;
    } const powers[] = {{30, "1073741824"}, {31, "2147483648"}, {32, "1"}, {33, "2"}};
    for (Power const& p : powers)
    {
        wide.SetValue(p.exponent);
        EXPECT_EQ(Utf8(wide.GetText_()), p.text) << p.exponent;
    }
    EXPECT_EQ(Utf8(wide.GetRatioText(31.0 / 40.0)), "2147483648");
}

} // namespace MValueIntSignedTestFile
