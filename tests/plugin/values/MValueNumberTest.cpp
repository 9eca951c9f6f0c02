/*
 * Checks how a number on a range is clamped, stepped, mapped to a ratio, written as text and read
 * back. A value is built over a start number or over a caller's variable, changed through one
 * setter or reader, and then compared with literal results, so the arithmetic stands in the
 * tables. The steps come from the range: a small step of 0.00025 of its width and a largest step
 * ten times that. Text tests run inside InEveryLocale where the decimal separator could matter.
 * Several tests carry state from one line to the next, so their statements cannot be reordered.
 */
#include "values/MValueNumber.h"

#include "values/MValueTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "xml/MXmlItem.h"
#include "text/MStringAndHash.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <limits>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MValueNumberTestFile
{

namespace
{

using Double = MValueNumber<double, double, 0, 0>;
using DoubleByRatio = MValueNumber<double, double, 0, 1>;
using Float = MValueNumber<float, double, 0, 0>;
using Int = MValueNumber<int, int, 1, 0>;
using Short = MValueNumber<short, int, 1, 0>;
using Long = MValueNumber<long long, long long, 1, 0>;
using Flag = MValueNumber<char, char, 1, 0>;

// Compares unequal to every number, itself included, so a range check written as two comparisons
// lets it through; the tests below pass it in as a limit, as a bound number and as a ratio.
double const NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Two texts are checked for each width: GetString, the one that ParseString reads back, and
// GetText_, the one shown to the user. A fixture row holds the number in column 1 and the expected
// text in column 2.
TEST(ValueNumber, FloatingTextsFollowThePrintfFormatsInEveryLocale)
{
    InEveryLocale(
        []
        {
            struct Kind
            {
                char const* name;
                // A plain function pointer, so the lambdas below cannot capture anything; each
                // builds its own value from the number it is given.
                std::string (*text)(double);
            } const kinds[] = {
                {"double.storage",
                 [](double x)
                 {
                     // The range is as wide as the type, so that no finite fixture number is
                     // clamped before it is formatted.
                     return Utf8(Double(x, -DBL_MAX, DBL_MAX).GetString());
                 }},
                {"double.display",
                 [](double x)
                 {
                     return Utf8(Double(x, -DBL_MAX, DBL_MAX).GetText_());
                 }},
                {"float.storage",
                 [](double x)
                 {
                     // The limits are those of float although the number arrives as a double: it
                     // is narrowed on the way in, and the text shows what the float holds.
                     return Utf8(Float(x, -FLT_MAX, FLT_MAX).GetString());
                 }},
                {"float.display",
                 [](double x)
                 {
                     return Utf8(Float(x, -FLT_MAX, FLT_MAX).GetText_());
                 }},
            };
            for (Kind const& kind : kinds)
                for (auto const& row : FixtureKind("value_texts.txt", kind.name))
                    EXPECT_EQ(kind.text(Number(row[1])), row[2]) << kind.name << " of " << row[1];
        });
}

TEST(ValueNumber, StoredTextsReadBackInEveryLocale)
{
    InEveryLocale(
        []
        {
            for (auto const& row : FixtureKind("value_texts.txt", "double.storage"))
            {
                Double stored(Number(row[1]), -DBL_MAX, DBL_MAX);
                // Starts at 0, so a reading that did nothing would fail for each non-zero row.
                Double loaded(0.0, -DBL_MAX, DBL_MAX);
                loaded.ParseString(stored.GetString());
                double const x = stored.GetValue();
                // Ten significant digits survive.
                EXPECT_NEAR(loaded.GetValue(), x, std::fabs(x) * 1e-9) << row[1];
            }
            // A decimal comma reads like a point whatever the locale, so "0,25" has to give
            // exactly 0.25.
            Double comma(0.0, 0, 1);
            comma.ParseString("0,25");
            EXPECT_EQ(comma.GetValue(), 0.25);
        });
}

TEST(ValueNumber, IncrementsFollowTheRange)
{
    // For doubles the step is the width times 0.00025: 20..20000 is 19980 wide and gives 4.995,
    // with 49.95 as the largest step. An empty or reversed range, or one with a NaN limit, has no
    // usable width and falls back to 1 and 10, so the steps are never zero, negative or NaN.
    struct Case
    {
        double minimum, maximum, inc, maxinc;
    } const doubles[] = {
        {0, 1, 0.00025, 0.0025}, {20, 20000, 4.995, 49.95}, {5, 5, 1, 10}, // empty
        {1, 0, 1, 10},                                                     // reversed
        {0, NaN, 1, 10},
    };
    for (Case const& c : doubles)
    {
        Double value(0.0, c.minimum, c.maximum);
        // One unit in the last place is allowed, since the product need not round to the same
        // double as the literal.
        EXPECT_LE(Ulps(value.GetInc(), c.inc), 1) << c.minimum << ".." << c.maximum;
        EXPECT_LE(Ulps(value.GetMaxInc(), c.maxinc), 1) << c.minimum << ".." << c.maximum;
    }
    // Integers use the same fraction but never step by less than 1: a width of 4000 gives 1, 8000
    // gives 2 and 100000 gives 25. The largest step is ten times the resulting step, so it is 10
    // even on 0..1.
    struct IntCase
    {
        int minimum, maximum, inc, maxinc;
    } const ints[] = {
        {0, 1, 1, 10}, {0, 3999, 1, 10}, {0, 4000, 1, 10}, {0, 8000, 2, 20}, {-50000, 50000, 25, 250}, {3, 3, 1, 10},
    };
    for (IntCase const& c : ints)
    {
        Int value(0, c.minimum, c.maximum);
        EXPECT_EQ(value.GetInc(), c.inc) << c.minimum << ".." << c.maximum;
        EXPECT_EQ(value.GetMaxInc(), c.maxinc) << c.minimum << ".." << c.maximum;
    }
}

TEST(ValueNumber, DefaultIsTakenBeforeClamping)
{
    // The default is copied from the variable as found, 150, and only then is the variable itself
    // limited to 100. SetDefault therefore writes 150 limited to 100, which changes nothing, and
    // IsDefault still says no because it compares 100 with the unlimited 150.
    double module = 150;
    Double value(&module, 0, 100);
    EXPECT_EQ(value.GetDefault(), 150);
    EXPECT_EQ(module, 100);
    EXPECT_FALSE(value.SetDefault()) << "the default limited to the range is the value already";
    EXPECT_FALSE(value.IsDefault());
}

TEST(ValueNumber, BoundValuesShareTheirVariable)
{
    // Both values point at the same int and hold no number of their own, so a write through one is
    // at once what the other reads. The int has to outlive them.
    int module = 2;
    Int a(&module, 0, 10);
    Int b(&module, 0, 10);
    EXPECT_TRUE(a.SetRatio(0.5));
    EXPECT_EQ(module, 5);
    EXPECT_EQ(b.GetValue(), 5);
    EXPECT_FALSE(b.SetText_("5")) << "an equal write is no change";
    // Built from a number and not from an address, this value has its own storage; setting it to 0
    // must leave the shared variable at 5.
    Int own(7, 0, 10);
    own.SetRatio(0);
    EXPECT_EQ(module, 5);
}

TEST(ValueNumber, RatioMappingIsLinearClampedAndZeroOnAnEmptyRange)
{
    // The ratio is (value - minimum) / width, so 70 on 20..120 gives 50 / 100. Numbers outside the
    // range are limited to 0 or 1, and the way back gives 20 + 0.25 * 100 = 45.
    Double value(0.0, 20, 120);
    EXPECT_EQ(value.ValueToRatio(70), 0.5);
    EXPECT_EQ(value.ValueToRatio(-5), 0.0);
    EXPECT_EQ(value.ValueToRatio(500), 1.0);
    EXPECT_EQ(value.RatioToValue(0.25), 45);

    // Integers round the product half up.
    Int integer(0, 0, 10);
    // 0.25 * 10 is 2.5 and goes up to 3, while 2.4 goes down to 2.
    EXPECT_EQ(integer.RatioToValue(0.25), 3);
    EXPECT_EQ(integer.RatioToValue(0.24), 2);
    EXPECT_EQ(integer.RatioToValue(1.0), 10);

    // Starts below, on and above the single number of the range. SetRatio reports no change in all
    // three cases, so the constructor has already brought 4 and 6 to 5. With a width of 0 the
    // ratio is defined as 0 instead of being divided out.
    for (double held : {4.0, 5.0, 6.0})
    {
        Double empty(held, 5, 5);
        EXPECT_EQ(empty.GetRatio(), 0.0);
        EXPECT_FALSE(empty.SetRatio(0.7));
        EXPECT_EQ(empty.GetValue(), 5);
    }
    Int emptyInt(9, 3, 3);
    EXPECT_EQ(emptyInt.GetRatio(), 0.0);
}

TEST(ValueNumber, SettersReportOnlyRealChanges)
{
    // One value goes through the whole sequence. The result of a setter compares the number before
    // with the number after clamping, not with the number asked for: 1.5 moves 0.5 to 1, but a
    // further 2, a step up or a wheel move stays at 1 and returns false. SetDefault then restores
    // 0.5, on which the last three lines rely.
    Double value(0.5, 0, 1);
    EXPECT_FALSE(value.SetRatio(0.5));
    EXPECT_TRUE(value.SetRatio(1.5));
    EXPECT_EQ(value.GetValue(), 1);
    EXPECT_FALSE(value.SetRatio(2)) << "clamped back to the value it had";
    EXPECT_FALSE(value.UpDown(1, 0));
    EXPECT_FALSE(value.Increase(5));
    EXPECT_TRUE(value.SetDefault());
    EXPECT_FALSE(value.SetDefault());
    EXPECT_FALSE(value.SetText_("0.5"));
    EXPECT_TRUE(value.UpDown(-1, 0));
}

TEST(ValueNumber, UpDownDoublesTheStepPerShiftUpToTheLargest)
{
    // The move is delta times the smaller of step * 2^shift and the largest step. On 0..1, shift 3
    // gives 0.00025 * 8 = 0.002; shift 4 would give 0.004 and is cut to 0.0025.
    struct Case
    {
        int delta, shift;
        double moved;
    } const cases[] = {{1, 0, 0.00025}, {1, 3, 0.002}, {1, 4, 0.0025}, {1, 20, 0.0025}, {-2, 1, -0.001}};
    for (Case const& c : cases)
    {
        Double value(0.5, 0, 1);
        EXPECT_TRUE(value.UpDown(c.delta, c.shift));
        EXPECT_NEAR(value.GetValue() - 0.5, c.moved, 1e-15) << c.delta << " " << c.shift;
    }
    // On 0..100 the step is 1 and the largest 10, so shift 3 still moves 8, while shift 4 would
    // move 16 and stops at 10.
    struct IntCase
    {
        int shift, moved;
    } const ints[] = {{0, 1}, {2, 4}, {3, 8}, {4, 10}, {40, 10}};
    for (IntCase const& c : ints)
    {
        Int value(50, 0, 100);
        value.UpDown(1, c.shift);
        EXPECT_EQ(value.GetValue(), 50 + c.moved) << c.shift;
    }
    // The step of this range is about 2.7e8; shifted by 63 bits it would overflow a 64-bit
    // integer, so the limit has to take effect before such a product is formed.
    Long wide(0LL, 0, 1LL << 40);
    wide.UpDown(1, 63);
    EXPECT_EQ(wide.GetValue(), wide.GetMaxInc()) << "a huge shift is limited, not undefined";
}

TEST(ValueNumber, IntegerWheelMovesAQuarterOfTheAmountAtLeastOneStep)
{
    // The division drops the fraction toward zero: 8 moves 2 and -9 moves -2. Amounts of 1 to 3 in
    // either direction would give 0 and are raised to one step, so the smallest wheel move still
    // does something; 0 itself moves nothing.
    struct Case
    {
        int amount, moved;
    } const cases[] = {{1, 1}, {3, 1}, {-2, -1}, {8, 2}, {-9, -2}, {0, 0}};
    for (Case const& c : cases)
    {
        Int value(50, 0, 100);
        EXPECT_EQ(value.Increase(c.amount), c.moved != 0) << c.amount;
        EXPECT_EQ(value.GetValue(), 50 + c.moved) << c.amount;
    }
}

TEST(ValueNumber, DoubleWheelStepsByValueOrByRatio)
{
    // Doubles take the whole amount and not a quarter of it: 2 * 0.00025 is added to 0.5.
    Double byValue(0.5, 0, 1);
    byValue.Increase(2);
    EXPECT_NEAR(byValue.GetValue(), 0.5005, 1e-15);

    // With the last template argument set to 1 the wheel adds to the ratio: 40 * 0.00025 = 0.01,
    // whatever the width of the range. Going back by 100 would reach -0.015, which is limited to
    // ratio 0 and so to exactly 20; one more step down changes nothing.
    DoubleByRatio byRatio(20, 20, 20000);
    EXPECT_TRUE(byRatio.Increase(40));
    EXPECT_NEAR(byRatio.GetRatio(), 0.01, 1e-12);
    EXPECT_TRUE(byRatio.Increase(-100));
    EXPECT_EQ(byRatio.GetValue(), 20);
    EXPECT_FALSE(byRatio.Increase(-1));
}

TEST(ValueNumber, FlagReadsEveryTextNotStartingWithZeroAsTrue)
{
    // Only the first character decides: an empty text or a leading '0' is 0, anything else is 1.
    // So "0.5" reads as 0, while " 0" reads as 1 because the blank comes first.
    struct Case
    {
        char const* text;
        char flag;
    } const cases[] = {{"", 0}, {"0", 0}, {"00", 0}, {"0.5", 0}, {"1", 1}, {"7", 1}, {"x", 1}, {" 0", 1}, {"-1", 1}};
    for (Case const& c : cases)
    {
        Flag stored(1, 0, 1);
        stored.ParseString(c.text);
        EXPECT_EQ(stored.GetValue(), c.flag) << '"' << c.text << '"';
        Flag shown(1, 0, 1);
        // The narrow characters are widened one by one, which is enough for ASCII, so both readers
        // get the same text.
        shown.SetText_(Wide(std::u16string(c.text, c.text + std::strlen(c.text))));
        EXPECT_EQ(shown.GetValue(), c.flag) << '"' << c.text << '"';
    }
    Flag on(1, 0, 1);
    EXPECT_EQ(Text(on.GetString()), "1");
    // A flag is compared as true or false, not by its number: the default 5 and the present 3
    // count as equal.
    char module = 5;
    Flag other(&module, 0, 10);
    module = 3;
    EXPECT_TRUE(other.IsDefault()) << "both non-zero";
}

TEST(ValueNumber, IntegerTextsReadASignAndDigitsWithoutSkippingBlanks)
{
    // Reading stops at the first character that does not fit, so "5x" gives 5. A blank or a plus
    // sign in front already ends it, leaving no digits and the result 0.
    struct Case
    {
        char16_t const* text;
        long long value;
    } const cases[] = {{u"42", 42}, {u"-7", -7}, {u" 5", 0}, {u"5x", 5}, {u"x", 0}, {u"", 0}, {u"+3", 0}};
    for (Case const& c : cases)
    {
        // The start of 99 occurs in no row, so a result of 0 shows that the text was read and not
        // ignored.
        Int value(99, -1000, 1000);
        value.SetText_(Wide(c.text));
        EXPECT_EQ(value.GetValue(), c.value);
        Long wide(99LL, -1000, 1000);
        wide.ParseString(Wide(c.text));
        EXPECT_EQ(wide.GetValue(), c.value);
    }
    // 9000000000 does not fit in 32 bits, so neither reading nor writing may pass through an int.
    Long big(0LL, 0, 1LL << 62);
    big.SetText_("9000000000");
    EXPECT_EQ(big.GetValue(), 9000000000LL);
    EXPECT_EQ(Text(big.GetString()), "9000000000");
    // The parsed number is limited to the range like any other write: -300 becomes -100.
    Short small(0, -100, 100);
    small.SetText_("-300");
    EXPECT_EQ(small.GetValue(), -100);
}

TEST(ValueNumber, FormatShowsAndScansExactlyOneValue)
{
    Double tempo(120, 0, 1000);
    // The field in braces is replaced by the number, and the same pattern is used to scan typed
    // text. Without a precision of its own the field shows four decimals.
    tempo.SetFormat("{0} bpm");
    InEveryLocale(
        [&]
        {
            EXPECT_EQ(Text(tempo.GetText_()), "120.0000 bpm");
            EXPECT_EQ(Text(tempo.GetRatioText(0.5)), "500.0000 bpm");
        });
    EXPECT_TRUE(tempo.SetText_("95.5 bpm"));
    EXPECT_EQ(tempo.GetValue(), 95.5);
    // An empty text leaves nothing for the field, so the scan fails and 95.5 stays. ParseRatioText
    // has no number to return in that case and gives 0.
    EXPECT_FALSE(tempo.SetText_("")) << "nothing to scan";
    EXPECT_EQ(tempo.GetValue(), 95.5);
    EXPECT_EQ(tempo.ParseRatioText(""), 0.0);
    EXPECT_EQ(tempo.ParseRatioText("250"), 0.25);
    // A field that holds no number reads as 0, as every text without a number.
    EXPECT_TRUE(tempo.SetText_("abc"));
    EXPECT_EQ(tempo.GetValue(), 0);

    Int signedValue(3, -5, 5);
    // The plus sign in the field makes positive numbers show their sign. Scanning differs from the
    // floating field above: "x" has no digits, so the scan fails and 3 stays instead of becoming
    // 0.
    signedValue.SetFormat("{+0}");
    EXPECT_EQ(Text(signedValue.GetText_()), "+3");
    EXPECT_FALSE(signedValue.SetText_("x")) << "an integer field without digits does not count";
    EXPECT_TRUE(signedValue.SetText_("-2"));
    EXPECT_EQ(signedValue.GetValue(), -2);
}

TEST(ValueNumber, NaNBecomesTheDefaultLimitedToTheRange)
{
    struct Case
    {
        double defaultValue, minimum, maximum, expected;
    } const cases[] = {{0.25, 0, 1, 0.25}, {5, 0, 1, 1}, {-5, 0, 1, 0}};
    for (Case const& c : cases)
    {
        double module = c.defaultValue;
        Double value(&module, c.minimum, c.maximum);
        // Written straight into the variable, past every setter, so nothing can react until
        // EnsureRange looks at it. The default replaces the NaN and is then limited: 5 on 0..1
        // gives 1.
        module = NaN;
        value.EnsureRange();
        EXPECT_EQ(module, c.expected) << "default " << c.defaultValue;
        // Moves the number away from the expected one first, so that the following NaN has a
        // change to report.
        EXPECT_TRUE(value.SetRatio(0.5));
        EXPECT_TRUE(value.SetRatio(NaN));
        EXPECT_EQ(module, c.expected);
    }
    // Here the NaN is already there at construction and becomes the default too, so only the
    // minimum is left to use.
    double unknown = NaN;
    Double fromNaN(&unknown, 2, 3);
    EXPECT_EQ(unknown, 2) << "no default to fall back on: the minimum";
    float single = 0.5f;
    Float narrow(&single, 0, 1);
    single = std::numeric_limits<float>::quiet_NaN();
    narrow.EnsureRange();
    EXPECT_EQ(single, 0.5f);
}

TEST(ValueNumber, DefinitionReadsRangeDefaultValueAndFormatInOrder)
{
    // Attributes come as texts and as numbers, and "1,5" has a decimal comma; all have to reach
    // the value as numbers. The value 9 lies above the new maximum and ends at 6, and the given
    // step of 3 does not survive, because the steps are derived again from the width of 8.
    MXmlItem element("value");
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("id")), MVariant("Cutoff"));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("min")), MVariant("-2"));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("max")), MVariant(6.0));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("default")), MVariant("1,5"));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("value")), MVariant("9"));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("inc")), MVariant("3"));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("format")), MVariant("{0.1} x"));
    Double value(0.0, 0, 1);
    value.LoadDefinition(element);
    EXPECT_EQ(Text(value.GetKey()), "Cutoff");
    EXPECT_EQ(value.GetMinimum(), -2);
    EXPECT_EQ(value.GetMaximum(), 6);
    EXPECT_EQ(value.GetDefault(), 1.5);
    EXPECT_EQ(value.GetValue(), 6) << "the value, limited by OnRangeChanged";
    EXPECT_EQ(value.GetInc(), 8 * 0.00025) << "OnRangeChanged recomputes the increments";
    EXPECT_EQ(Text(value.GetText_()), "6.0 x");

    MXmlItem plain("value");
    plain.SetAttribute(MStringAndHashT<24>(MStringT<60>("value")), MVariant(3));
    Int integer(0, 0, 10);
    integer.LoadDefinition(plain);
    EXPECT_EQ(Text(integer.GetKey()), "value");
    EXPECT_EQ(integer.GetValue(), 3);
    EXPECT_EQ(integer.GetDefault(), 3) << "without a default the value is the default";
}

// The change mark tells a watcher that the value was written: every setter
// and every move of the range sets it, also when the number stays the same;
// the stored text's reading and a failed formatted reading do not.
TEST(ValueNumber, EveryWriteAndEveryRangeMoveSetsTheChangeMark)
{
    // Each row starts from a fresh 5 on 0..10. The two ParseString rows differ only in the number:
    // 7 fits and leaves no mark, while 70 has to be limited to 10, and that write marks the value.
    struct Case
    {
        char const* what;
        bool (*change)(Int&);
        int value;
        bool marked;
    } const cases[] = {
        {"SetRatio(same)", [](Int& v) { return v.SetRatio(0.5); }, 5, true},
        {"Increase(0)", [](Int& v) { return v.Increase(0); }, 5, true},
        {"UpDown(0, 0)", [](Int& v) { return v.UpDown(0, 0); }, 5, true},
        {"SetDefault", [](Int& v) { return v.SetDefault(); }, 5, true},
        {"SetAvailableValue(5)", [](Int& v) { return v.SetAvailableValue(5); }, 5, true},
        {"SetText_(9)", [](Int& v) { return v.SetText_("9"); }, 9, true},
        {"ParseString(7)",
         [](Int& v)
         {
             v.ParseString("7");
             return true;
         },
         7, false},
        {"ParseString(70)",
         [](Int& v)
         {
             v.ParseString("70");
             return true;
         },
         10, true},
        {"EnsureRange",
         [](Int& v)
         {
             v.EnsureRange();
             return true;
         },
         5, false},
    };
    for (Case const& c : cases)
    {
        Int value(5, 0, 10);
        // Construction marks the value, so the mark has to be cleared before the change under
        // test.
        value.ClearChangeMark();
        c.change(value);
        EXPECT_EQ(value.GetValue(), c.value) << c.what;
        EXPECT_EQ(value.IsChangeMarked(), c.marked) << c.what;
    }
    Int fresh(0, 0, 1);
    EXPECT_TRUE(fresh.IsChangeMarked()) << "a new value is marked";
    Int formatted(3, 0, 10);
    formatted.SetFormat("{0} dB");
    formatted.ClearChangeMark();
    EXPECT_FALSE(formatted.SetText_("dB"));
    EXPECT_FALSE(formatted.IsChangeMarked());
}

TEST(ValueNumber, StartStateOfDefinitionsIsZeroOnZeroToOne)
{
    // No constructor arguments: the number and its default are 0 and the range is 0..1 until a
    // definition is loaded.
    Long wide;
    EXPECT_EQ(wide.GetValue(), 0);
    EXPECT_EQ(wide.GetMinimum(), 0);
    EXPECT_EQ(wide.GetMaximum(), 1);
    EXPECT_EQ(wide.GetDefault(), 0);
    EXPECT_TRUE(wide.IsDiscrete());
    Float single;
    EXPECT_EQ(single.GetMaximum(), 1.0f);
    EXPECT_FALSE(single.IsDiscrete());
    EXPECT_EQ(Double().GetOrigin(), 0.0);
}

TEST(ValueNumber, AnEmptyRangeHasTheRatioZeroForEveryNumber)
{
    // Numbers below, on and above the single point, a huge one and NaN: the empty range has to be
    // recognised before any division, or 0 / 0 would give NaN.
    for (double v : {-1.0, 4.0, 5.0, 1e300, NaN})
    {
        EXPECT_EQ(Double(5.0, 5, 5).ValueToRatio(v), 0.0) << v;
        EXPECT_EQ(Int(5, 5, 5).ValueToRatio(v), 0.0) << v;
        EXPECT_EQ(Int(5, 5, 5).ParseRatioText("9"), 0.0) << v;
    }
}

// Menus list the values of integer ranges up to 1000 values; wider ranges
// (up to the full 64 bits, whose count saturates) are offered without a
// list, as continuous values are.
TEST(ValueNumber, ValueMenusListAtMostAThousandEntries)
{
    // Both ends count, so 0..999 has 1000 values and still gets a list, and 0..1000 has 1001 and
    // gets none.
    EXPECT_EQ(Int(0, 0, 999).GetMenuValueCount(), 1000);
    EXPECT_EQ(Int(0, 0, 1000).GetMenuValueCount(), 0);
    EXPECT_EQ(Int(0, 1, 0).GetMenuValueCount(), 0);
    // The full range has 2^64 values, one more than even an unsigned 64-bit number holds, so the
    // count stops at INT_MAX.
    Long full(0LL, LLONG_MIN, LLONG_MAX);
    EXPECT_EQ(full.GetAvailableValueCount(), INT_MAX);
    EXPECT_EQ(full.GetMenuValueCount(), 0);
    EXPECT_EQ(full.GetMaxInc(), 10 * full.GetInc()) << "ten steps counted exactly";
    EXPECT_EQ(Short(0, SHRT_MIN, SHRT_MAX).GetAvailableValueCount(), 65536);
    EXPECT_EQ(Double(0.0, 0, 1).GetMenuValueCount(), 0);
}

TEST(ValueNumber, AvailableValuesOfIntegersAreTheRange)
{
    // Available values are addressed by an index from the minimum: index 2 on 2..6 is 4 and index
    // 4 is the last, 6.
    Int integer(0, 2, 6);
    EXPECT_EQ(integer.GetAvailableValueCount(), 5);
    EXPECT_TRUE(integer.SetAvailableValue(2));
    EXPECT_EQ(integer.GetValue(), 4);
    MContent const content = integer.GetAvailableValueContent(4);
    EXPECT_EQ(Text(content.GetText()), "6");
    EXPECT_EQ(content.GetTextFlags(), 0x18);
    EXPECT_EQ(Int(0, 5, 1).GetAvailableValueCount(), 0) << "a reversed range offers nothing";

    Double continuous(0.7, 0, 1);
    EXPECT_EQ(continuous.GetAvailableValueCount(), 0);
    EXPECT_TRUE(continuous.SetAvailableValue(0));
    EXPECT_EQ(continuous.GetValue(), 0);
    // The filters are compared by address: values refer to the common filter objects and do not
    // carry copies.
    EXPECT_EQ(&continuous.GetCharFilter(), &MCharFilter::Float);
    EXPECT_EQ(&integer.GetCharFilter(), &MCharFilter::Integer);
    EXPECT_TRUE(integer.IsDiscrete());
    EXPECT_FALSE(continuous.IsDiscrete());
}

// The A/B switch values: an 8-bit value on 0..1 whose steps follow the range.
TEST(ValueNumber, SwitchValueStepsClampAndScan)
{
    // Written char(0) because a literal 0 is also a null pointer constant, and the value can be
    // built from a pointer to a variable as well.
    Flag range(char(0), 0, 1);
    range.OnRangeChanged();
    EXPECT_EQ(range.GetInc(), 1);
    EXPECT_EQ(range.GetMaxInc(), 10);
    EXPECT_EQ(range.GetAvailableValueCount(), 2);
    EXPECT_EQ(range.ValueToRatio(1), 1.0);
    EXPECT_EQ(range.RatioToValue(0.49), 0);
    EXPECT_EQ(range.RatioToValue(0.5), 1);
    EXPECT_EQ(Text(range.GetRatioText(1.0)), "1");

    // Increase adds sign(amount) * max(1, |amount| / 4) steps, then clamps.
    struct Step
    {
        int start;
        int amount;
        int result;
        bool changed;
    } const steps[] = {{10, 3, 11, true}, {10, 8, 12, true}, {10, -9, 8, true}, {10, 0, 10, false},
                       {19, 8, 20, true}, {1, -9, 0, true},  {20, 3, 20, false}};
    for (Step const& s : steps)
    {
        Flag value(static_cast<char>(s.start), 0, 20);
        value.SetInc(1);
        EXPECT_EQ(value.Increase(s.amount), s.changed) << s.start << " + " << s.amount;
        EXPECT_EQ(value.GetValue(), s.result) << s.start << " + " << s.amount;
    }
    // UpDown moves min(large step, step * 2^shift).
    Flag wheel(char(0), 0, 100);
    // With 3 and 10 the first move is 3 * 2 = 6; the second would be 3 * 16 = 48 and is cut to 10,
    // giving 16; the last takes back one plain step.
    wheel.SetInc(3);
    wheel.SetMaxInc(10);
    EXPECT_TRUE(wheel.UpDown(1, 1));
    EXPECT_EQ(wheel.GetValue(), 6);
    EXPECT_TRUE(wheel.UpDown(1, 4));
    EXPECT_EQ(wheel.GetValue(), 16);
    EXPECT_TRUE(wheel.UpDown(-1, 0));
    EXPECT_EQ(wheel.GetValue(), 13);

    // A format scan that reads no number changes nothing.
    Flag formatted(1, 0, 1);
    formatted.SetFormat("{0}");
    EXPECT_FALSE(formatted.SetText_("abc"));
    EXPECT_EQ(formatted.GetValue(), 1);
    EXPECT_EQ(formatted.ParseRatioText("abc"), 0.0);

    // A single-number range has ratio 0.
    Flag single(5, 5, 5);
    EXPECT_EQ(single.GetRatio(), 0.0);
}

} // namespace MValueNumberTestFile
