/*
 * Checks how patterns with numbered placeholders turn arguments into text, and how the same
 * pattern syntax cuts a text back into values. Many formatter cases are table rows: ExpectFormats
 * hands each row to Format, which builds a formatter, feeds it the arguments in order and reads
 * the result. The n-th call of arg, counted from 0, belongs to placeholder n, wherever that stands
 * in the pattern. Scanner cases compare the cut fields through Fields or convert them with chained
 * arg calls.
 */
#include "text/MStringFormatter.h"

#include "runtime/MException.h"
#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// One argument of a table row.
struct Arg
{
    enum Kind
    {
        Signed,
        Unsigned,
        Real,
        Text
    } kind;
    // The builders below fill this aggregate by position, so the order of the members counts: U
    // must pass 0 for `i` before it can reach `u`.
    long long i = 0;
    unsigned long long u = 0;
    double d = 0;
    char const* t = "";
};
Arg I(long long v)
{
    return Arg{Arg::Signed, v};
}
Arg U(unsigned long long v)
{
    return Arg{Arg::Unsigned, 0, v};
}
Arg D(double v)
{
    return Arg{Arg::Real, 0, 0, v};
}
Arg T(char const* v)
{
    return Arg{Arg::Text, 0, 0, 0, v};
}

struct FormatCase
{
    std::string pattern;
    std::vector<Arg> args;
    std::string expected;
};

std::string Format(std::string const& pattern, std::vector<Arg> const& args)
{
    MStringFormatter formatter{MStringT<60>(pattern.c_str())};
    for (Arg const& a : args)
    {
        switch (a.kind)
        {
        case Arg::Signed:
            formatter.arg(a.i);
            break;
        case Arg::Unsigned:
            formatter.arg(a.u);
            break;
        case Arg::Real:
            formatter.arg(a.d);
            break;
        case Arg::Text:
            formatter.arg(a.t);
            break;
        }
    }
    return Text(formatter.GetString());
}

void ExpectFormats(std::initializer_list<FormatCase> cases)
{
    for (FormatCase const& c : cases)
        EXPECT_EQ(Format(c.pattern, c.args), c.expected) << "pattern \"" << c.pattern << "\"";
}

// Width counts digits, not the sign, and the sign comes before the padding: -5 with ":03" gives
// "-005" and with " 3" gives "-  5". A negative width pads nothing. "+" marks values above zero,
// so 0 has no sign. In hex a negative number is "-" and its size: -26 is "-1A".
TEST(Formatter, IntegerOptions)
{
    ExpectFormats({
        {"{0:02}:{1:02}:{2:02}", {I(5), I(7), I(9)}, "05:07:09"},
        {"{0}.{1;03}", {I(3), I(7)}, "3.007"},
        {"{0x;02}{1x;02}{2x;02}{3x;02}", {I(10), I(255), I(0), I(171)}, "0AFF00AB"},
        {"{0+} oct", {I(3)}, "+3 oct"},
        {"{0+} oct", {I(0)}, "0 oct"},
        {"{0+} oct", {I(-2)}, "-2 oct"},
        {"{0:03}", {I(-5)}, "-005"},
        {"{0 3}", {I(-5)}, "-  5"},
        {"{0 -5}", {I(-5)}, "-5"},
        {"{0x}", {I(-26)}, "-1A"},
        {"{0+:04}", {I(42)}, "+0042"},
        {"{0}", {I(LLONG_MIN)}, "-9223372036854775808"},
        {"{0}", {U(ULLONG_MAX)}, "18446744073709551615"},
        {"{0+}", {U(0)}, "0"},
        {"{0+}", {U(5)}, "+5"},
        {"{0x;08}", {U(0xBEEFull)}, "0000BEEF"},
    });
}

// In "{002}" all three digits form the number 2, so argument 2 is printed, not argument 0 padded
// to two. A ":" ends the number before the padding. Empty braces mean 0.
TEST(Formatter, ZeroPadNeedsSeparatorFromNumber)
{
    // The number takes every digit among the first three characters.
    ExpectFormats({
        {"{0:02}", {I(4)}, "04"},
        {"{002}", {T("a"), T("b"), T("c")}, "c"},
        {"{}", {T("x")}, "x"},
    });
}

// Ties go to the even digit: 2.5 gives "2", 3.5 gives "4". A negative value that rounds to zero
// loses its minus. Without a "." there are four decimals. The rows asking for 10 and 12 decimals
// drop trailing zeros and may use an exponent.
TEST(Formatter, FloatingPointOptions)
{
    ExpectFormats({
        {"{0.2}", {D(0.5)}, "0.50"},
        {"{0.2}", {D(-0.0000001)}, "0.00"},
        {"{0.}", {D(2.5)}, "2"},
        {"{0.}", {D(3.5)}, "4"},
        {"{0}", {D(1.0 / 3.0)}, "0.3333"},
        {"{0;+.02}", {D(1.5)}, "+1.50"},
        {"{0+.2}", {D(0.0)}, "0.00"},
        {"{0+.2}", {D(-1.25)}, "-1.25"},
        {"{0.12}", {D(0.1)}, "0.1"},
        {"{0.10}", {D(1e20)}, "1e+20"},
        {"{0x:08.1}", {D(2.25)}, "2.2"}, // width, pad and "x" do nothing for reals
        {"{0+.1} dB", {D(3.0)}, "+3.0 dB"},
    });
}

// Of two placeholders with the same number the later gets the argument and the earlier stays
// empty: "{0} {0}" gives " a". A placeholder without an argument is empty too. Neighbours such as
// "{1}{0}" must keep their order although argument 0 arrives first.
TEST(Formatter, ArgumentsGoWhereTheirPlaceholdersStand)
{
    ExpectFormats({
        {"{1} {0}", {T("a"), T("b")}, "b a"},
        {"{1}{0}", {T("a"), T("b")}, "ba"},
        {"{0}{1}", {T("a"), T("b")}, "ab"},
        {"{2}{0}{1}", {T("a"), T("bb"), T("ccc")}, "cccabb"},
        {"<{1}{2}{0}>", {T("x"), T("yy"), T("zzz")}, "<yyzzzx>"},
        {"{0} and {1}", {T("x")}, "x and "},
        {"{0} {0}", {T("a")}, " a"},
        {"{0}{2}", {T("a"), T("b"), T("c")}, "ac"},
        {"{0}", {T("a"), T("b")}, "a"},
        {"{0}% wet, {1}% dry", {I(30), I(70)}, "30% wet, 70% dry"},
        {"{0}{1} ({2+} cents)", {T("A"), I(4), I(12)}, "A4 (+12 cents)"},
    });
}

// "{{" stands for "{". Outside a placeholder "}" is dropped and the character after it is taken as
// it is, which is why "}}" gives "}" and "}x" gives "x". "{{{0}}}" therefore reads as "{", the
// placeholder and "}".
TEST(Formatter, EscapesProduceLiteralBraces)
{
    ExpectFormats({
        {"{{0}}", {}, "{0}"},
        {"{{0}}", {T("unused")}, "{0}"},
        {"a}}b", {}, "a}b"},
        {"}x{0}", {T("y")}, "xy"},
        {"end}", {}, "end"}, // a "}" at the very end stands for nothing
        {"{{{0}}}", {I(5)}, "{5}"},
    });
}

TEST(Formatter, OutOfRangeNumbersAndSizesStayInBounds)
{
    // Thirty-one fillers take the indices 0 to 30, so "last" sits at 31, the highest index. Widths
    // are clamped to 62 digits: 61 zeros and "7", or 46 zeros and 16 "F".
    std::vector<Arg> many;
    for (int i = 0; i < 31; ++i)
        many.push_back(T("-"));
    many.push_back(T("last"));
    ExpectFormats({
        {"[{99}]", {T("a")}, "[]"}, // clamped to 31, which the one argument does not reach
        {"[{99}]", many, "[last]"},
        {"[{-1}]", {T("a")}, "[a]"}, // clamped to 0
        {"{0:099}", {I(7)}, std::string(61, '0') + "7"},
        {"{0 99}", {I(-1)}, "-" + std::string(61, ' ') + "1"},
        {"{0x:099}", {U(ULLONG_MAX)}, std::string(46, '0') + std::string(16, 'F')},
        {"{0.99}", {D(0.1)}, "0.1000000000000000055511151231257827021181583404541015625"},
        {"{0.-5}", {D(2.5)}, "2"}, // negative decimals count as 0
    });
    // More than 32 arguments: the later ones have nowhere to go.
    MStringFormatter formatter(MStringT<60>("{0}"));
    for (int i = 0; i < 40; ++i)
        formatter.arg(i);
    EXPECT_EQ(Text(formatter.GetString()), "0");
}

TEST(Formatter, LongPatternsKeepOffsetsAcrossStagingBuffer)
{
    std::string const head(300, 'h');
    std::string const middle(400, 'm');
    std::string const pattern = head + "{1}" + middle + "{0}!";
    EXPECT_EQ(Format(pattern, {T("zero"), T("one")}), head + "one" + middle + "zero!");
}

TEST(Formatter, TextArgumentsOfEveryStorage)
{
    MStringT<60> const heap = Wide(std::u16string(100, u'h'));
    MStringT<24> const small("small");
    MStringT<60> const accented = Wide(u"\u00e9t\u00e9");
    MStringFormatter formatter(Wide(u"{0}|{1}|{2}|{3}|\u00e0"));
    formatter.arg(heap).arg(small).arg(accented).arg(MStringFormatter("<{0}>").arg(1));
    EXPECT_EQ(Units(formatter.GetString()), std::u16string(100, u'h') + u"|small|\u00e9t\u00e9|<1>|\u00e0");
    EXPECT_EQ(Units(heap), std::u16string(100, u'h'));
}

TEST(Formatter, PatternWithoutPlaceholdersIsTheText)
{
    MStringFormatter const formatter(MStringT<60>("Index out of range."));
    EXPECT_EQ(Text(formatter.GetString()), "Index out of range.");
    MException const exception(formatter);
    EXPECT_EQ(Text(exception.GetMessage()), "Index out of range.");
}

TEST(Formatter, InsertingItsOwnResultDoublesIt)
{
    MStringFormatter formatter(MStringT<60>("ab{0}"));
    // The argument may refer to the formatter's own text, which this call changes. Before the call
    // the empty placeholder gives "ab", and inserting that gives "abab".
    formatter.arg(formatter.GetString());
    EXPECT_EQ(Text(formatter.GetString()), "abab");
}

TEST(Formatter, UnclosedPlaceholderThrows)
{
    char const* const patterns[] = {"Value {0", "{", "{0.", "x {0 -", "{0}{"};
    for (char const* pattern : patterns)
    {
        try
        {
            // Braces are needed: with parentheses this line would declare a function with a
            // parameter named `pattern`. The throw has to come from the constructor, since arg is
            // not called.
            MStringFormatter formatter{MStringT<60>(pattern)};
            ADD_FAILURE() << "no exception for \"" << pattern << "\"";
        }
        catch (MException const& e)
        {
            EXPECT_EQ(Text(e.GetMessage()), "Formatting string ends in an argument specification.") << pattern;
            EXPECT_EQ(e.GetCode(), 0);
        }
    }
}

// Number texts must not follow the C locale. The comma-decimal locale is
// installed by scripts/setup; without it this test cannot show anything and
// fails rather than passing quietly.
class FormatterLocale : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "locale de_DE.UTF-8 is missing; run scripts/setup";
    }
    // The locale belongs to the whole process, so later tests would inherit it. TearDown also runs
    // after a failed SetUp.
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(FormatterLocale, NumbersIgnoreCommaDecimalLocale)
{
    EXPECT_EQ(Format("{0.1}", {D(1.5)}), "1.5");
    EXPECT_EQ(Format("{0}", {D(2.25)}), "2.2500");
    EXPECT_EQ(Format("{0.12}", {D(1234.5)}), "1234.5");
    EXPECT_EQ(Format("{0}", {I(1234567)}), "1234567");

    double a = 0, b = 0;
    MStringScanner(MStringT<60>("{0} {1}"), MStringT<60>("1.5 2,25")).arg(a).arg(b);
    EXPECT_EQ(a, 1.5);
    EXPECT_EQ(b, 2.25);
}

// ---------------------------------------------------------------------------
// Scanner

std::vector<std::string> Fields(MStringScanner const& scanner)
{
    std::vector<std::string> fields;
    for (int i = 0; i < scanner.GetFieldsReached(); ++i)
        fields.push_back(Text(scanner.GetField(i)));
    return fields;
}

struct ScanCase
{
    char const* pattern;
    char const* text;
    std::vector<std::string> fields;
};

TEST(Scanner, CutsTextIntoFields)
{
    // A field followed by a literal runs up to that literal and keeps blanks, so "12; 34;" yields
    // " 34". A field followed by a blank, or by nothing, ends at white space, so the second field
    // of "12, 34" is empty. One blank in the pattern covers a whole run of white space.
    ScanCase const cases[] = {
        {"{0},{1}", "12,34", {"12", "34"}},
        {"{0},{1}", "12, 34", {"12", ""}},
        {"{0};{1};", "12; 34;", {"12", " 34"}},
        {"{0:02}:{1:02}:{2:02}.{3}", "01:02:03.5", {"01", "02", "03", "5"}},
        {"{0} {1}", "a    b", {"a", "b"}},
        {"{0} {1}", "a\t\n b", {"a", "b"}},
        {"{0} {1}", "a,b", {"a,b"}},
        {"{0} bpm", "120 bpm", {"120"}},
        {"{{{0}}}", "{5}", {"5"}},
        {"x={0}", "y=5", {}}, // a literal that does not match stops the scan
        {"X={0}", "x=5", {}}, // literals match case-sensitively
    };
    for (ScanCase const& c : cases)
    {
        MStringScanner const scanner{MStringT<60>(c.pattern), MStringT<60>(c.text)};
        EXPECT_EQ(Fields(scanner), c.fields) << "pattern \"" << c.pattern << "\", text \"" << c.text << "\"";
    }
}

TEST(Scanner, ConvertsFieldsInOrder)
{
    int x = -1, y = -1;
    MStringScanner(MStringT<60>("{0},{1}"), MStringT<60>("12,34")).arg(x).arg(y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);

    x = y = -1;
    MStringScanner(MStringT<60>("{0};{1};"), MStringT<60>("12; 34;")).arg(x).arg(y);
    EXPECT_EQ(x, 12);
    // The field is " 34"; the conversion does not skip the leading blank, so it finds no digits
    // and gives 0.
    EXPECT_EQ(y, 0);

    int hex = 0, negativeHex = 0;
    MStringScanner(MStringT<60>("{0x} {1x}"), MStringT<60>("ff -1A")).arg(hex).arg(negativeHex);
    EXPECT_EQ(hex, 255);
    EXPECT_EQ(negativeHex, -26);

    double seconds = 0;
    float gain = 0;
    MStringScanner(MStringT<60>("{0} s, {1} dB"), MStringT<60>("2.5 s, -6,5 dB")).arg(seconds).arg(gain);
    EXPECT_EQ(seconds, 2.5);
    EXPECT_EQ(gain, -6.5f);
}

TEST(Scanner, NonNumberEndsNarrowConversionsOnly)
{
    int first = -1, second = -1;
    MStringScanner(MStringT<60>("{0} {1}"), MStringT<60>("x1 5")).arg(first).arg(second);
    EXPECT_EQ(first, 0);
    // After a field that is no number, later int targets stay untouched. The long long conversions
    // below carry on instead and still read 5.
    EXPECT_EQ(second, -1); // left unchanged

    long long wideFirst = -1, wideSecond = -1;
    MStringScanner(MStringT<60>("{0} {1}"), MStringT<60>("x1 5")).arg(wideFirst).arg(wideSecond);
    EXPECT_EQ(wideFirst, 0);
    EXPECT_EQ(wideSecond, 5);

    int only = -1, beyond = -1;
    MStringScanner(MStringT<60>("{0} {1}"), MStringT<60>("a,b")).arg(only).arg(beyond);
    EXPECT_EQ(only, 0);
    EXPECT_EQ(beyond, -1);
}

TEST(Scanner, ValuesWrapInTheTargetWidth)
{
    short s = 0;
    char c = 0;
    int i = 0;
    long long big = 0;
    // Values are reduced modulo the size of the target: 70000 - 65536 = 4464, 300 - 256 = 44 and
    // 4294967297 - 4294967296 = 1. A char target receives a number, not a character. A lone "-"
    // reads as 0.
    MStringScanner(MStringT<60>("{0} {1} {2} {3}"), MStringT<60>("70000 300 4294967297 -"))
        .arg(s)
        .arg(c)
        .arg(i)
        .arg(big);
    EXPECT_EQ(s, static_cast<short>(70000 - 65536));
    EXPECT_EQ(c, static_cast<char>(300 - 256));
    EXPECT_EQ(i, 1);
    EXPECT_EQ(big, 0);
}

TEST(Scanner, WideTextsAndPatterns)
{
    MStringScanner const scanner(Wide(u"{0}\u00e9{1}"), Wide(u"12\u00e934"));
    EXPECT_EQ(Fields(scanner), (std::vector<std::string>{"12", "34"}));
    MStringScanner const literalPattern(MStringT<60>("{0}:{1}"), Wide(u"\u00e0:b"));
    EXPECT_EQ(Units(literalPattern.GetField(0)), u"\u00e0");
}

TEST(Scanner, UnclosedPlaceholderThrowsWhateverTheText)
{
    char const* const patterns[] = {"{0", "{0},{1", "{"};
    // With the text "1" the scan could stop at the missing comma before it reaches "{1", and with
    // "" even earlier. The pattern must be checked to its end all the same.
    for (char const* pattern : patterns)
    {
        EXPECT_THROW(MStringScanner(MStringT<60>(pattern), MStringT<60>("1")), MException) << pattern;
        EXPECT_THROW(MStringScanner(MStringT<60>(pattern), MStringT<60>("")), MException) << pattern;
    }
}

} // namespace
