/*
 * Builds values from XML text and checks what a definition makes of each registered type. Make
 * parses the text and asks one shared loader for the value; MakeAs also demands the exact class,
 * and AsEnum gives access to the index of an enumeration. Numeric types come first, then
 * enumerations, mostly as tables of attributes or calls with their expected results. Cases that
 * change a value mostly build a new one, so that an earlier step cannot hide a later failure.
 */
#include "definitions/MControlXmlLoaderValues.h"

#include "definitions/MControlXmlLoader.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

// The value types of GUI definitions as a definition reaches them: value
// elements written as XML text, read by the registry's creators.
namespace MControlXmlLoaderValuesTest
{
using Int = MValueNumber<int, int, 1, 0>;
using Int64 = MValueNumber<long long, long long, 1, 0>;
using Int16 = MValueNumber<short, int, 1, 0>;
using Float = MValueNumber<float, double, 0, 0>;
using Double = MValueNumber<double, double, 0, 0>;
using Frequency = MValueScaleLogT<MValueFrequencyLinear>;

std::string Ascii(MStringT<60> const& text)
{
    std::vector<char> bytes(static_cast<std::size_t>(text.GetLength()) + 1);
    text.GetASCII(bytes.data(), 1);
    return bytes.data();
}

// The value that a value element written as XML makes, through the
// registry of the table; null for a type it does not know.
std::unique_ptr<MValue> Make(std::string const& xml)
{
    // One loader is built at the first call and serves all the tests after it. Being const, it
    // cannot be given registrations by one test that another would then see.
    static MControlXmlLoader const loader;
    MMemoryStream stream;
    stream.Write(xml.data(), static_cast<long long>(xml.size()));
    stream.Seek(0, MStream::FromStart);
    MXmlItem element;
    MControlXmlLoader::ReadDocument(stream, element);
    // An unknown type yields an empty pointer, while a missing type attribute throws. Callers that
    // may meet an unknown type must test the result before using it.
    return std::unique_ptr<MValue>(loader.CreateValue(element));
}

// The value of a type that must be exactly V.
template <class V>
std::unique_ptr<V> MakeAs(std::string const& xml)
{
    std::unique_ptr<MValue> value = Make(xml);
    EXPECT_NE(value, nullptr) << xml;
    // typeid asks for the exact class, where dynamic_cast would accept a derived one as well. The
    // null test must come first, because typeid of a dereferenced null pointer throws.
    if (value == nullptr || typeid(*value) != typeid(V))
    {
        ADD_FAILURE() << xml << " made " << (value ? typeid(*value).name() : "nothing");
        return nullptr;
    }
    // The class has just been compared, so the static_cast cannot miss. release passes ownership
    // on without deleting the value.
    return std::unique_ptr<V>(static_cast<V*>(value.release()));
}

// --- Numbers -------------------------------------------------------------------

// The start state of every numeric type, read from an element without
// attributes: its class, number, range, default, origin and value-set flag.
struct Start
{
    char const* type;
    std::function<void(MValue&)> isItsClass;
    // Doubles hold the start numbers of all types, integers included, so that one row layout
    // serves every class.
    double value, minimum, maximum, defaultValue, origin;
    bool discrete;
};

template <class V>
std::function<void(MValue&)> Of()
{
    return [](MValue& value)
    {
        EXPECT_EQ(typeid(value), typeid(V)) << typeid(value).name();
    };
}

template <class V>
void ExpectNumbers(MValue& value, Start const& s)
{
    // V is the number class that supplies the getters, which may be a base of the value's own
    // class. The results are converted to double to compare 16-bit, 64-bit and floating-point
    // numbers with the same row.
    auto* number = dynamic_cast<V*>(&value);
    ASSERT_NE(number, nullptr) << s.type;
    EXPECT_EQ(static_cast<double>(number->GetValue()), s.value) << s.type;
    EXPECT_EQ(static_cast<double>(number->GetMinimum()), s.minimum) << s.type;
    EXPECT_EQ(static_cast<double>(number->GetMaximum()), s.maximum) << s.type;
    EXPECT_EQ(static_cast<double>(number->GetDefault()), s.defaultValue) << s.type;
}

TEST(MControlXmlLoaderValues, EveryNumericTypeStartsInItsOwnState)
{
    // The frequency's own number 0 is limited to its range, while its
    // default stays 0; frequencylog holds log10 of 440, 20 and 20000 Hz.
    std::vector<Start> const starts = {
        {"int", Of<Int>(), 0, 0, 1, 0, 0, true},
        {"int32", Of<Int>(), 0, 0, 1, 0, 0, true},
        {"INT64", Of<Int64>(), 0, 0, 1, 0, 0, true},
        {"int16", Of<Int16>(), 0, 0, 1, 0, 0, true},
        {"float", Of<Float>(), 0, 0, 1, 0, 0, false},
        {"double", Of<Double>(), 0, 0, 1, 0, 0, false},
        {"stepdouble", Of<MValueStepDouble>(), 0, 0, 1, 0, 0, false},
        {"percents", Of<MValuePercents>(), 0, 0, 1, 0, 0, false},
        {"signalgeneratorshape", Of<MValueSignalGeneratorShape>(), 5, 0, 15, 5, 0, false},
        {"frequency", Of<Frequency>(), 20, 20, 20000, 0, 0, false},
        {"frequencylog", Of<MValueFrequencyLog>(), 2.6434526764861874, 1.3010299956639813, 4.301029995663981,
         2.6434526764861874, 0, false},
        {"frequencylinear", Of<MValueFrequencyLinear>(), 1000, 20, 20000, 1000, 0, false},
        {"volume", Of<MValueVolume>(), 1, 0, 1, 1, 0, false},
        {"panorama", Of<MValuePanorama>(), 0, -1, 1, 0, 0.5, false},
        {"pitch", Of<MValuePitch>(), 0, -12, 12, 0, 0.5, false},
        {"timems", Of<MValueTimeMS>(), 1, 0, 1, 1, 0, false},
    };
    // The elements carry nothing but their type, so what is compared is the state left by the
    // constructor and the range update that ends loading. "INT64" is in capitals to show that the
    // type is matched in any case.
    for (Start const& s : starts)
    {
        std::unique_ptr<MValue> value = Make(std::string("<value type=\"") + s.type + "\"/>");
        ASSERT_NE(value, nullptr) << s.type;
        s.isItsClass(*value);
        EXPECT_EQ(Ascii(value->GetKey()), "value") << s.type;
        EXPECT_EQ(value->GetOrigin(), s.origin) << s.type;
        EXPECT_EQ(value->IsDiscrete(), s.discrete) << s.type;
        // The getters belong to differently typed templates without a common numeric interface
        // used here, so the value is tried against one number class after another. The exact class
        // has already been checked by isItsClass.
        if (auto* v = dynamic_cast<Int*>(value.get()))
            ExpectNumbers<Int>(*v, s);
        else if (auto* v64 = dynamic_cast<Int64*>(value.get()))
            ExpectNumbers<Int64>(*v64, s);
        else if (auto* v16 = dynamic_cast<Int16*>(value.get()))
            ExpectNumbers<Int16>(*v16, s);
        else if (auto* f = dynamic_cast<Float*>(value.get()))
            ExpectNumbers<Float>(*f, s);
        else if (auto* d = dynamic_cast<Double*>(value.get()))
            ExpectNumbers<Double>(*d, s);
        else
        {
            // What is left has to be a double number with 1 as its last template argument. A
            // numeric type built on yet another number class would stop at the assertion.
            auto* byRatio = dynamic_cast<MValueNumber<double, double, 0, 1>*>(value.get());
            ASSERT_NE(byRatio, nullptr) << s.type;
            ExpectNumbers<MValueNumber<double, double, 0, 1>>(*byRatio, s);
        }
    }
    auto step = MakeAs<MValueStepDouble>("<value type=\"stepdouble\"/>");
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->GetStep(), 0.01);
    EXPECT_EQ(step->GetInverseStep(), 100.0);
    auto shape = MakeAs<MValueSignalGeneratorShape>("<value type=\"signalgeneratorshape\"/>");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetStep(), 0.01);
    // An id attribute replaces the key "value" and keeps its capitals.
    EXPECT_EQ(Ascii(Make("<value type=\"double\" id=\"Gain\"/>")->GetKey()), "Gain");
}

// min, max, default, value, inc, maxinc and format are read in this order,
// and the range update at the end limits the value and recomputes the
// steps (so "inc" and "maxinc" do not last).
TEST(MControlXmlLoaderValues, IntegersReadTheirAttributesInOrderThenUpdateTheRange)
{
    // A default also sets the value, and a value also sets the default unless one was given. So
    // value 7 alone gives 7 and 7, but default 3 with value 7 gives 7 and 3. With value 20 and
    // maximum 10 the number is cut to 10 while the default stays 20.
    struct Case
    {
        char const* attributes;
        // The small step is the width of the range times 0.00025, but at least 1, and the large
        // one is ten times that. A width of 100000 gives 25 and 250; a width of 10 gives 0.0025,
        // hence 1 and 10.
        long long value, defaultValue, inc, maxinc;
        // The count is maximum - minimum + 1, so -5 to 5 has 11 values. From 5 to -5 the sum would
        // be -9, and 0 is expected instead.
        int count;
    } const cases[] = {
        {R"(min="-5" max="5")", 0, 0, 1, 10, 11},
        {R"(min="0" max="100000")", 0, 0, 25, 250, 100001},
        {R"(max="10" value="7")", 7, 7, 1, 10, 11},
        {R"(max="10" default="3" value="7")", 7, 3, 1, 10, 11},
        {R"(max="10" default="3")", 3, 3, 1, 10, 11},
        // Neither is limited before the range update, which limits only the
        // value.
        {R"(max="10" value="20")", 10, 20, 1, 10, 11},
        {R"(min="4" max="8")", 4, 0, 1, 10, 5},
        {R"(max="100000" inc="7" maxinc="9")", 0, 0, 25, 250, 100001},
        {R"(min="5" max="-5")", 5, 0, 1, 10, 0},
    };
    for (Case const& c : cases)
    {
        auto value = MakeAs<Int64>(std::string("<value type=\"int64\" ") + c.attributes + "/>");
        ASSERT_NE(value, nullptr) << c.attributes;
        EXPECT_EQ(value->GetValue(), c.value) << c.attributes;
        EXPECT_EQ(value->GetDefault(), c.defaultValue) << c.attributes;
        EXPECT_EQ(value->GetInc(), c.inc) << c.attributes;
        EXPECT_EQ(value->GetMaxInc(), c.maxinc) << c.attributes;
        EXPECT_EQ(value->GetAvailableValueCount(), c.count) << c.attributes;
    }
    // Text for display goes through the format, text for storage does not, so a stored number can
    // be read back whatever unit the definition adds.
    auto small = MakeAs<Int16>(R"(<value type="int16" min="-1000" max="1000" value="-7" format="{0} ms"/>)");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetValue(), -7);
    EXPECT_EQ(Ascii(small->GetText_()), "-7 ms");
    EXPECT_EQ(Ascii(small->GetString()), "-7") << "stored texts never go through the format";
}

TEST(MControlXmlLoaderValues, IntegerStepsDoubleUpToTheLargestAndTheWheelMovesQuarterAmounts)
{
    // UpDown doubles the step of 25 once per repeat until it reaches 250: three repeats give 25 *
    // 8 = 200, four would give 400 and are cut. Repeats of 31, 32 and 63 probe shift counts that
    // would overflow or be undefined for a plain shift. Increase takes quarters of a step,
    // dropping the rest but moving at least one step: -12 gives three steps down, or -75, while 3
    // and 5 both give 25.
    struct Case
    {
        char const* what;
        std::function<bool(Int64&)> change;
        long long moved;
    } const cases[] = {
        {"UpDown(1, 0)", [](Int64& v) { return v.UpDown(1, 0); }, 25},
        {"UpDown(1, 3)", [](Int64& v) { return v.UpDown(1, 3); }, 200},
        {"UpDown(1, 4)", [](Int64& v) { return v.UpDown(1, 4); }, 250},
        {"UpDown(-1, 31)", [](Int64& v) { return v.UpDown(-1, 31); }, -250},
        {"UpDown(1, 32)", [](Int64& v) { return v.UpDown(1, 32); }, 250},
        {"UpDown(1, 63)", [](Int64& v) { return v.UpDown(1, 63); }, 250},
        {"Increase(-12)", [](Int64& v) { return v.Increase(-12); }, -75},
        {"Increase(5)", [](Int64& v) { return v.Increase(5); }, 25},
        {"Increase(3)", [](Int64& v) { return v.Increase(3); }, 25},
        {"Increase(INT_MIN)", [](Int64& v) { return v.Increase(INT_MIN); }, -50000},
    };
    for (Case const& c : cases)
    {
        // A start in the middle of the range leaves room both ways, so the moves show the step
        // itself. INT_MIN alone reaches the limit, which is why it moves by exactly -50000.
        auto value = MakeAs<Int64>(R"(<value type="int64" min="0" max="100000" value="50000"/>)");
        ASSERT_NE(value, nullptr);
        EXPECT_TRUE(c.change(*value)) << c.what;
        EXPECT_EQ(value->GetValue(), 50000 + c.moved) << c.what;
    }
}

// A formatted text from which the scan reads no number changes nothing,
// not even the change mark, and has the ratio 0.
template <class V>
void ExpectUnread(char const* type, char const* format, std::initializer_list<char const*> texts)
{
    for (char const* text : texts)
    {
        // The start value 12 is neither 0 nor a limit, so a text wrongly read as 0 or cut to the
        // range would show. Its own ratio would be 112 / 200 = 0.56, which keeps the expected 0
        // distinct from "ratio of the current value".
        auto value = MakeAs<V>(std::string("<value type=\"") + type +
                               "\" min=\"-100\" max=\"100\" value=\"12\" format=\"" + format + "\"/>");
        ASSERT_NE(value, nullptr);
        // Loading may already have set the mark, so it is cleared before the text is tried.
        value->ClearChangeMark();
        EXPECT_FALSE(value->SetText_(MStringT<60>(text))) << type << " '" << text << "'";
        EXPECT_EQ(value->GetValue(), 12) << type << " '" << text << "'";
        EXPECT_FALSE(value->IsChangeMarked()) << type << " '" << text << "'";
        EXPECT_EQ(value->ParseRatioText(MStringT<60>(text)), 0.0) << type << " '" << text << "'";
    }
}

TEST(MControlXmlLoaderValues, IntegerTextsReadADecimalNumberOrGoThroughTheFormat)
{
    auto formatted = MakeAs<Int64>(R"(<value type="int64" min="-100" max="100" value="12" format="{0} ms"/>)");
    ASSERT_NE(formatted, nullptr);
    EXPECT_EQ(Ascii(formatted->GetText_()), "12 ms");
    // The ratio 1 stands for the maximum, here 100, and is shown through the format without
    // touching the value.
    EXPECT_EQ(Ascii(formatted->GetRatioText(1.0)), "100 ms");
    EXPECT_TRUE(formatted->SetText_(MStringT<60>("-40 ms")));
    EXPECT_EQ(formatted->GetValue(), -40);
    // Parsing answers a position in the range without storing it: (50 + 100) / 200 = 0.75.
    EXPECT_EQ(formatted->ParseRatioText(MStringT<60>("50 ms")), 0.75);

    // The 16-bit scan takes a field without digits as no number; any scan
    // stops at a literal the text does not show.
    ExpectUnread<Int16>("int16", "{0} ms", {"ms", "abc ms", "", "+5 ms"});
    // Literals are compared with their case, so "gain 5" fails against "Gain {0}".
    ExpectUnread<Int64>("int64", "Gain {0}", {"Loss 5", "", "gain 5"});
    // The 64-bit scan reads a field without digits as 0, as the decimal
    // reading does.
    EXPECT_TRUE(formatted->SetText_(MStringT<60>("ms")));
    // The value was -40 before, so this 0 comes from the text and SetText_ has a change to report.
    EXPECT_EQ(formatted->GetValue(), 0);

    // Without a format the reading takes an optional minus and then digits, and stops at the first
    // other character. "7.9" gives 7 and "1e3" gives 1, while a leading plus or space stops it at
    // once and gives 0.
    struct Case
    {
        char const* text;
        long long value;
    } const plain[] = {{"-12abc", -12}, {"+5", 0}, {" 5", 0}, {"7.9", 7}, {"1e3", 1}, {"", 0}, {"-", 0}, {"99", 99}};
    for (Case const& c : plain)
    {
        // No case expects 33, so a text that was ignored would be noticed.
        auto value = MakeAs<Int64>(R"(<value type="int64" min="-100" max="100" value="33"/>)");
        ASSERT_NE(value, nullptr);
        value->SetText_(MStringT<60>(c.text));
        EXPECT_EQ(value->GetValue(), c.value) << c.text;
        // SetText_ has already stored the expected number. Going back to 33 makes sure that
        // ParseString produces it again by itself.
        value->ParseString(MStringT<60>("33"));
        value->ParseString(MStringT<60>(c.text));
        EXPECT_EQ(value->GetValue(), c.value) << c.text;
    }

    // The 16-bit value reads in 32 bits and keeps the low 16: 70000 is
    // 65536 + 4464. The 32-bit reading wraps too: 4294967297 is 2^32 + 1.
    auto small = MakeAs<Int16>(R"(<value type="int16" min="-32768" max="32767" value="70000"/>)");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetValue(), 4464) << "the definition's number wraps before the range";
    // The wrap works the same way below zero: -70000 + 65536 = -4464.
    small->SetText_(MStringT<60>("-70000"));
    EXPECT_EQ(small->GetValue(), -4464);
    small->ParseString(MStringT<60>("4294967297"));
    EXPECT_EQ(small->GetValue(), 1);
    // The narrower range shows the order of wrapping and limiting. Limited first, 70000 would
    // become 5000; wrapped first, it becomes 4464, which is within the range and stays.
    auto narrow = MakeAs<Int16>(R"(<value type="int16" min="0" max="5000"/>)");
    ASSERT_NE(narrow, nullptr);
    narrow->SetText_(MStringT<60>("70000"));
    EXPECT_EQ(narrow->GetValue(), 4464) << "wrapped first, then within the range";
    narrow->SetText_(MStringT<60>("100000"));
    EXPECT_EQ(narrow->GetValue(), 0) << "100000 wraps to -31072, limited to 0";
}

TEST(MControlXmlLoaderValues, RatiosOfIntegersRoundHalfUpAndAnEmptyRangeIsRatioZero)
{
    auto value = MakeAs<Int64>(R"(<value type="int64" min="0" max="3"/>)");
    ASSERT_NE(value, nullptr);
    // Half of 3 is 1.5, which rounds up to 2.
    EXPECT_EQ(value->RatioToValue(0.5), 2);
    float floats[] = {0.5f, 1.0f};
    // The array versions convert in place and do not round, so the same ratio gives 1.5 here. They
    // suit computation, not the choice of a storable integer.
    value->RatioToValueArray(floats, 2);
    EXPECT_EQ(floats[0], 1.5f);
    EXPECT_EQ(floats[1], 3.0f);
    double doubles[] = {0.5};
    value->RatioToValueArray(doubles, 1);
    EXPECT_EQ(doubles[0], 1.5);
    EXPECT_TRUE(value->SetRatio(0.5));
    EXPECT_EQ(value->GetValue(), 2);
    // The ratio is computed from the stored 2, not remembered from the call, so setting 0.5 reads
    // back as two thirds.
    EXPECT_EQ(value->GetRatio(), 2.0 / 3.0);

    // With minimum equal to maximum the width is 0, and dividing by it would give NaN or infinity,
    // or trap for integers. The ratio is defined as 0 instead, even for a number outside the
    // range, as 3.0 shows below.
    auto empty = MakeAs<Int64>(R"(<value type="int64" min="7" max="7" value="7"/>)");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetRatio(), 0.0);
    EXPECT_EQ(empty->ValueToRatio(7), 0.0) << "no division by the empty range";
    EXPECT_EQ(empty->ParseRatioText(MStringT<60>("9")), 0.0);
    EXPECT_EQ(empty->GetAvailableValueCount(), 1);
    auto emptyDouble = MakeAs<Double>(R"(<value type="double" min="0.5" max="0.5"/>)");
    ASSERT_NE(emptyDouble, nullptr);
    EXPECT_EQ(emptyDouble->ValueToRatio(0.5), 0.0);
    EXPECT_EQ(emptyDouble->ValueToRatio(3.0), 0.0);
}

// Ranges as wide as 64 bits: the count of values saturates, no step
// overflows, and such a value is offered without a value list.
TEST(MControlXmlLoaderValues, WideIntegerRangesSaturateTheirCountAndListNoMenu)
{
    // The limits are -2^62 and 2^62. Their distance of 2^63 is one more than a signed 64-bit
    // integer can hold, so code that subtracts them as long long would overflow.
    auto wide = MakeAs<Int64>(R"(<value type="int64" min="-4611686018427387904" max="4611686018427387904"/>)");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->GetMinimum(), -(1LL << 62));
    EXPECT_EQ(wide->GetMaximum(), 1LL << 62);
    EXPECT_EQ(wide->GetAvailableValueCount(), INT_MAX);
    EXPECT_EQ(wide->GetMenuValueCount(), 0);
    // trunc(2^63 * 0.00025) (the product in double precision) and ten
    // times it.
    EXPECT_EQ(wide->GetInc(), 2305843009213694LL);
    EXPECT_EQ(wide->GetMaxInc(), 23058430092136940LL);
    // The value starts at 0, the middle of this symmetric range.
    EXPECT_EQ(wide->GetRatio(), 0.5);
    EXPECT_EQ(wide->RatioToValue(1.0), 1LL << 62);
    EXPECT_EQ(wide->RatioToValue(0.0), -(1LL << 62));
    // From 0, a move with many repeats ends exactly on the largest step, so the value equals
    // GetMaxInc.
    EXPECT_TRUE(wide->UpDown(1, 31));
    EXPECT_EQ(wide->GetValue(), 23058430092136940LL);
    EXPECT_TRUE(wide->SetRatio(1.0));
    // At the maximum a further step must neither wrap to a negative number nor report a change.
    EXPECT_FALSE(wide->UpDown(1, 40));
    EXPECT_EQ(wide->GetValue(), 1LL << 62);

    auto whole = MakeAs<Int64>(R"(<value type="int64" min="-9223372036854775808" max="9223372036854775807"/>)");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetAvailableValueCount(), INT_MAX);
    // The width here is 2^64 - 1. In double precision 2^63 divided by it rounds to exactly 0.5.
    EXPECT_EQ(whole->GetRatio(), 0.5);
    EXPECT_TRUE(whole->SetRatio(1.0));
    // LLONG_MAX has no exact double; the nearest is 2^63, which no longer fits in 64 bits. The
    // full ratio must therefore give the maximum itself and not a converted product.
    EXPECT_EQ(whole->GetValue(), LLONG_MAX);
    EXPECT_FALSE(whole->Increase(INT_MAX)) << "the step saturates at the end";
    EXPECT_EQ(whole->GetValue(), LLONG_MAX);
    EXPECT_TRUE(whole->Increase(INT_MIN));
    // A quarter of INT_MIN is more than 500 million steps, and their product with the step size is
    // far beyond 64 bits. The sign is enough to show that the move went down without wrapping back
    // to a positive number.
    EXPECT_LT(whole->GetValue(), 0);

    struct Menu
    {
        char const* attributes;
        // Up to 1000 values are offered as a menu: 0 to 999 is listed in full, and one value more
        // gives 0, meaning no menu rather than a shortened one.
        int count, menu;
    } const menus[] = {
        {R"(min="0" max="999")", 1000, 1000},
        {R"(min="0" max="1000")", 1001, 0},
        {R"(min="-3" max="3")", 7, 7},
        {R"(min="3" max="-3")", 0, 0},
    };
    for (Menu const& m : menus)
    {
        auto value = MakeAs<Int>(std::string("<value type=\"int\" ") + m.attributes + "/>");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetAvailableValueCount(), m.count) << m.attributes;
        EXPECT_EQ(value->GetMenuValueCount(), m.menu) << m.attributes;
    }
    EXPECT_EQ(Make(R"(<value type="double"/>)")->GetMenuValueCount(), 0) << "a continuous value lists nothing";
}

TEST(MControlXmlLoaderValues, StepDoublesSnapAtTheNextRangeCheckNotWhileLoading)
{
    auto value = MakeAs<MValueStepDouble>(R"(<value type="stepdouble" step="0.25" value="0.3"/>)");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetStep(), 0.25);
    EXPECT_EQ(value->GetInverseStep(), 4.0);
    EXPECT_EQ(value->GetValue(), 0.3) << "snapped to the start step 0.01 while loading, not to 0.25";
    value->ClearChangeMark();
    // Now the step from the definition applies: 0.3 * 4 = 1.2 rounds to 1, and 1 / 4 = 0.25.
    value->EnsureRange();
    EXPECT_EQ(value->GetValue(), 0.25);
    EXPECT_TRUE(value->IsChangeMarked());
    value->ClearChangeMark();
    // The value is already 0.25 and does not move, but the mark is set all the same. For this type
    // the mark tells that a number was written, not that it differs.
    value->EnsureRange();
    EXPECT_TRUE(value->IsChangeMarked()) << "the snap always marks";

    // A step that is not above 0 snaps nothing: the value is kept (no
    // infinite inverse, no NaN) and only limited to the range.
    for (char const* step : {"0", "-1", "-0.25", "1e400"})
    {
        auto v = MakeAs<MValueStepDouble>(std::string("<value type=\"stepdouble\" max=\"0.5\" step=\"") + step +
                                          "\" value=\"0.37\"/>");
        // 1e400 is larger than any double can hold and must leave the value alone just as zero and
        // negative steps do. The start number 0.37 already fits the initial step of 0.01, so
        // loading does not alter it either.
        ASSERT_NE(v, nullptr);
        v->EnsureRange();
        EXPECT_EQ(v->GetValue(), 0.37) << step;
        // Limiting has to work without snapping: 0.9 is cut to the maximum of 0.5.
        v->SetValue(0.9);
        EXPECT_EQ(v->GetValue(), 0.5) << step;
    }
}

TEST(MControlXmlLoaderValues, SignalGeneratorShapesAreStepDoublesOverTheSixteenShapes)
{
    auto shape = MakeAs<MValueSignalGeneratorShape>(R"(<value type="signalgeneratorshape"/>)");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetValue(), 5.0);
    shape->SetValue(7.123);
    // Snapping to 0.01 turns 7.123 into 712 steps. The product may differ from the literal 7.12 in
    // its last bits, hence the tolerant comparison.
    EXPECT_DOUBLE_EQ(shape->GetValue(), 7.12);
    // The shapes run from 0 to 15, so 20 ends on the last one.
    shape->SetValue(20);
    EXPECT_EQ(shape->GetValue(), 15.0);
    auto coarse = MakeAs<MValueSignalGeneratorShape>(R"(<value type="signalgeneratorshape" step="0.5" value="7.3"/>)");
    ASSERT_NE(coarse, nullptr);
    EXPECT_DOUBLE_EQ(coarse->GetValue(), 7.3);
    // As with plain step doubles, the coarse step acts at the next range check: 7.3 * 2 = 14.6
    // rounds to 15, and 15 / 2 = 7.5.
    coarse->EnsureRange();
    EXPECT_EQ(coarse->GetValue(), 7.5);
}

TEST(MControlXmlLoaderValues, UnitKindsReadTheirAttributesInTheirOwnNumbers)
{
    // frequencylog reads logarithms: 3 is 1000 Hz, 2 is 100 Hz.
    auto log = MakeAs<MValueFrequencyLog>(R"(<value type="frequencylog" min="2" value="3"/>)");
    // The maximum is not given and keeps its start value, the logarithm of 20000. The ratio 1
    // therefore shows 20.0 kHz, while the ratio 0 shows 10^2 = 100 Hz.
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(Ascii(log->GetText_()), "1000 Hz");
    EXPECT_EQ(Ascii(log->GetRatioText(0.0)), "100.0 Hz");
    EXPECT_EQ(Ascii(log->GetRatioText(1.0)), "20.0 kHz");

    auto linear = MakeAs<MValueFrequencyLinear>(R"(<value type="frequencylinear" value="440"/>)");
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(Ascii(linear->GetText_()), "440.0 Hz");
    // Given alone, the value attribute moves the default as well, here from 1000 to 440.
    EXPECT_EQ(linear->GetDefault(), 440);

    auto frequency = MakeAs<Frequency>(R"(<value type="frequency" min="10" max="1000" value="100"/>)");
    ASSERT_NE(frequency, nullptr);
    // On the logarithmic scale 10, 100 and 1000 lie at 1, 2 and 3, so 100 is at (2 - 1) / (3 - 1)
    // = 0.5. A linear scale would put it near 0.09.
    EXPECT_DOUBLE_EQ(frequency->GetRatio(), 0.5) << "logarithmic over its range";

    // A definition may give the logarithmic frequency a range it cannot
    // scale: its ratios are 0 and its numbers the minimum, never NaN.
    for (char const* range : {R"(max="0")", R"(min="-5" max="5")", R"(min="0")"})
    {
        // The first range ends below its start value of 20, the second begins below zero and the
        // third at zero, where a logarithm has no finite result.
        auto bad = MakeAs<Frequency>(std::string("<value type=\"frequency\" ") + range + "/>");
        ASSERT_NE(bad, nullptr) << range;
        EXPECT_EQ(bad->GetRatio(), 0.0) << range;
        bad->SetRatio(0.5);
        // Comparing with GetMinimum also rules out NaN, which is equal to nothing.
        EXPECT_EQ(bad->GetValue(), bad->GetMinimum()) << range;
        EXPECT_EQ(bad->ParseRatioText(MStringT<60>("1 kHz")), 0.0) << range;
    }

    // Panorama runs from -1 to 1 with its origin in the middle, so negative numbers are shown as a
    // side and not with a minus sign.
    auto panorama = MakeAs<MValuePanorama>(R"(<value type="panorama" value="-0.25"/>)");
    ASSERT_NE(panorama, nullptr);
    EXPECT_EQ(panorama->GetOrigin(), 0.5);
    EXPECT_EQ(Ascii(panorama->GetText_()), "25% left");

    auto pitch = MakeAs<MValuePitch>(R"(<value type="pitch" min="-24" max="24" value="1.5"/>)");
    ASSERT_NE(pitch, nullptr);
    EXPECT_EQ(Ascii(pitch->GetText_()), "+1.50");

    // The stored number is in seconds although it is shown in milliseconds: 0.25 becomes 250 ms.
    auto time = MakeAs<MValueTimeMS>(R"(<value type="timems" value="0.25"/>)");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(Ascii(time->GetText_()), "250 ms");

    // No value is given, so the 50% shown comes from the default.
    auto percents = MakeAs<MValuePercents>(R"(<value type="percents" default="0.5"/>)");
    ASSERT_NE(percents, nullptr);
    EXPECT_EQ(Ascii(percents->GetText_()), "50.0%");

    // The number is a linear gain shown in decibels: 20 * log10(0.5) is about -6.02.
    auto volume = MakeAs<MValueVolume>(R"(<value type="volume" value="0.5"/>)");
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(Ascii(volume->GetText_()), "-6.02 dB");

    // Single precision: the attributes are read as floats.
    auto single = MakeAs<Float>(R"(<value type="float" max="10" value="0.1"/>)");
    ASSERT_NE(single, nullptr);
    // 0.1f and the double 0.1 are different numbers, so this would fail if the value kept double
    // precision. The step follows the same rule as for integers, 10 * 0.00025, but without the
    // lower limit of 1.
    EXPECT_EQ(single->GetValue(), 0.1f);
    EXPECT_FLOAT_EQ(single->GetInc(), 0.0025f);
}

// --- Enumerations --------------------------------------------------------------

// Each enumerated type: its table size, its fallback (the default of a new
// value, whose index is 0) and a few names at their positions.
struct Enumeration
{
    char const* type;
    // The fallback is what unknown and empty names select. It need not be 0, so the index and the
    // default of a new value can differ.
    int count, fallback;
    std::vector<std::pair<int, char const*>> names;
};

// The last pair of each row sits at count - 1, so an entry added to or removed from a table shows
// up both in the count and in the name found there. The spelling must match the table exactly,
// since texts read from a value are compared with their case.
std::vector<Enumeration> const Enumerations = {
    {"stdicon", 138, 0, {{0, "left"}, {12, "add"}, {18, "rotate-left"}, {137, "stepsequencer"}}},
    {"stdbitmap", 5, 0, {{0, "yes"}, {4, "exclamation"}}},
    {"stdcursor", 16, 0, {{0, "arrow"}, {13, "hollow"}, {14, "dropallowed"}, {15, "droprefused"}}},
    {"stdfont", 8, 0, {{1, "bold"}, {7, "large4"}}},
    {"stdcolor", 5, 1, {{0, "text"}, {1, "shape"}, {4, "blue"}}},
    {"horizontalobjectlayout", 3, 1, {{0, "Left"}, {2, "Right"}}},
    {"verticalobjectlayout", 3, 1, {{0, "Top"}, {2, "Bottom"}}},
    {"language", 142, 31, {{0, "Default"}, {1, "C"}, {31, "English"}, {141, "Nynorsk"}}},
    {"country", 241, 0, {{82, "Germany"}, {225, "UnitedStates"}, {240, "Zimbabwe"}}},
    {"threadpriority", 7, 3, {{0, "Idle"}, {3, "Normal"}, {6, "Critical"}}},
    {"controltype", 25, 2, {{2, "window"}, {3, "panel"}, {24, "menubar"}}},
    {"captiontype", 4, 0, {{0, "none"}, {3, "large"}}},
    {"modalvalue", 5, 0, {{0, "none"}, {1, "ok"}, {2, "cancel"}, {3, "yes"}, {4, "no"}}},
    {"checkboxstate", 3, 0, {{0, "off"}, {1, "on"}, {2, "grayed"}}},
};

MValueEnumBase* AsEnum(std::unique_ptr<MValue> const& value)
{
    // The result points into the value that the caller still owns, so the unique_ptr must outlive
    // it. A wrong class is reported here but does not stop the test; callers that go on to use the
    // pointer need an assertion of their own.
    auto* e = dynamic_cast<MValueEnumBase*>(value.get());
    EXPECT_NE(e, nullptr);
    return e;
}

TEST(MControlXmlLoaderValues, EveryEnumeratedTypeStartsAtIndexZeroWithItsFallbackAsDefault)
{
    for (Enumeration const& e : Enumerations)
    {
        std::unique_ptr<MValue> value = Make(std::string("<value type=\"") + e.type + "\"/>");
        ASSERT_NE(value, nullptr) << e.type;
        MValueEnumBase* enumerated = AsEnum(value);
        ASSERT_NE(enumerated, nullptr) << e.type;
        EXPECT_EQ(enumerated->GetIndex(), 0) << e.type;
        EXPECT_EQ(enumerated->GetDefault(), e.fallback) << e.type;
        // A new value is its own default just when the fallback is 0. "language" starts at index 0
        // with default 31, so it is not.
        EXPECT_EQ(value->IsDefault(), e.fallback == 0) << e.type;
        EXPECT_TRUE(value->IsDiscrete()) << e.type;
        EXPECT_EQ(value->GetAvailableValueCount(), e.count) << e.type;
        EXPECT_EQ(Ascii(value->GetKey()), "value") << e.type;
        for (auto const& [position, name] : e.names)
        {
            MContent const content = value->GetAvailableValueContent(position);
            EXPECT_EQ(Ascii(content.GetText()), name) << e.type << " " << position;
            EXPECT_EQ(content.GetTextFlags(), 0x18) << e.type;
            // Plain text: no icon or bitmap, also for icons and bitmaps.
            ASSERT_NE(content.GetData(), nullptr) << e.type;
            EXPECT_FALSE(content.GetData()->Has(MContentData::HasImage)) << e.type << " " << position;
            // The name read back, in another case, selects its position.
            std::string upper = name;
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            std::unique_ptr<MValue> named =
                Make(std::string("<value type=\"") + e.type + "\" value=\"" + upper + "\"/>");
            ASSERT_NE(named, nullptr);
            EXPECT_EQ(AsEnum(named)->GetIndex(), position) << e.type << " " << upper;
            // The text comes back as the table spells it, not in the capitals of the definition.
            EXPECT_EQ(Ascii(named->GetText_()), name) << e.type;
            // The ratio is the position divided by the last index: for "rotate-left" it is 18 /
            // 137.
            EXPECT_EQ(named->ParseRatioText(MStringT<60>(name)), double(position) / (e.count - 1)) << e.type;
        }
        // A name that is not in the table, and an empty one, give the
        // fallback.
        for (char const* other : {"", "no such name"})
        {
            std::unique_ptr<MValue> unknown =
                Make(std::string("<value type=\"") + e.type + "\" value=\"" + other + "\"/>");
            // An empty attribute is not the same as a missing one. For "stdcolor", value=""
            // selects index 1, while leaving the attribute out keeps index 0.
            EXPECT_EQ(AsEnum(unknown)->GetIndex(), e.fallback) << e.type << " '" << other << "'";
            EXPECT_EQ(AsEnum(unknown)->GetDefault(), e.fallback) << e.type;
        }
    }
}

TEST(MControlXmlLoaderValues, EnumerationsReadDefaultAndValueEachSettingBothUnlessBothAreGiven)
{
    // The default is read first and sets both numbers; a value then moves the default too, unless
    // one was given. So "italic" with "bold" gives 1 and 2, and an empty default still counts as
    // given: "stdcolor" with value "blue" gives 4 and its fallback 1. Names are compared whole
    // apart from case, so "add " with a space and "united states" with a gap are unknown.
    struct Case
    {
        char const* xml;
        int index, defaultIndex;
    } const cases[] = {
        {R"(<value type="stdfont" value="Bold"/>)", 1, 1},
        {R"(<value type="stdfont" value="serif"/>)", 0, 0},
        {R"(<value type="stdfont" value=""/>)", 0, 0},
        {R"(<value type="stdfont" default="italic"/>)", 2, 2},
        {R"(<value type="stdfont" default="italic" value="bold"/>)", 1, 2},
        {R"(<value type="stdcolor"/>)", 0, 1},
        {R"(<value type="stdcolor" value="red"/>)", 2, 2},
        {R"(<value type="stdcolor" default="" value="blue"/>)", 4, 1},
        {R"(<value type="language"/>)", 0, 31},
        {R"(<value type="language" value=""/>)", 31, 31},
        {R"(<value type="language" value="default"/>)", 0, 0},
        {R"(<value type="country" value="united states"/>)", 0, 0},
        {R"(<value type="stdicon" value="add "/>)", 0, 0},
        {R"(<value type="stdcursor" value="DropRefused"/>)", 15, 15},
    };
    for (Case const& c : cases)
    {
        std::unique_ptr<MValue> value = Make(c.xml);
        MValueEnumBase* e = AsEnum(value);
        ASSERT_NE(e, nullptr) << c.xml;
        EXPECT_EQ(e->GetIndex(), c.index) << c.xml;
        EXPECT_EQ(e->GetDefault(), c.defaultIndex) << c.xml;
    }

    std::unique_ptr<MValue> font = Make(R"(<value type="stdfont" id="Font" default="italic" value="bold"/>)");
    EXPECT_EQ(Ascii(font->GetKey()), "Font");
    EXPECT_FALSE(font->IsDefault());
    // SetDefault answers whether the index changed: from "bold" to "italic" it did, and the second
    // call finds nothing to do.
    EXPECT_TRUE(font->SetDefault());
    EXPECT_EQ(Ascii(font->GetText_()), "italic");
    EXPECT_FALSE(font->SetDefault());
    EXPECT_TRUE(font->IsDefault());
    // Stored texts are the names.
    EXPECT_EQ(Ascii(font->GetString()), "italic");
    font->ParseString(MStringT<60>("LARGE2"));
    EXPECT_EQ(AsEnum(font)->GetIndex(), 5);
}

TEST(MControlXmlLoaderValues, EnumerationRatiosPutTheIndexesEvenlyAndSelectByNearestBin)
{
    std::unique_ptr<MValue> caption = Make(R"(<value type="captiontype"/>)");
    MValueEnumBase* e = AsEnum(caption);
    ASSERT_NE(e, nullptr);
    // Four captions divide the range into three equal parts, so index i lies at i / 3.
    double const ratios[] = {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
    for (int i = 0; i < 4; ++i)
    {
        e->SetAvailableValue(i);
        EXPECT_DOUBLE_EQ(caption->GetRatio(), ratios[i]) << i;
        EXPECT_FALSE(caption->SetRatio(caption->GetRatio())) << "a value's own ratio selects it again: " << i;
    }
    struct Case
    {
        double ratio;
        // The expected indexes follow ratio * 4 - 0.5, rounded to the nearest integer with halves
        // going to the even one, then limited to 0 to 3. So 0.25 gives 0.5 and index 0, 0.5 gives
        // 1.5 and index 2, and 0.75 gives 2.5 and index 2 again. Ratios outside 0 to 1 end on the
        // first or last entry.
        int index;
    } const cases[] = {{0.25, 0}, {0.26, 1}, {0.5, 2}, {0.75, 2}, {0.76, 3}, {-1, 0}, {7, 3}, {0.0, 0}, {1.0, 3}};
    for (Case const& c : cases)
    {
        // The start is always an index other than the expected one, because SetRatio returns true
        // just for a change.
        e->SetAvailableValue(c.index == 0 ? 3 : 0);
        EXPECT_TRUE(caption->SetRatio(c.ratio)) << c.ratio;
        EXPECT_EQ(e->GetIndex(), c.index) << c.ratio;
        EXPECT_EQ(Ascii(caption->GetRatioText(c.ratio)), MCaptionType::Names[c.index]) << c.ratio;
    }

    std::unique_ptr<MValue> state = Make(R"(<value type="checkboxstate" value="on"/>)");
    EXPECT_EQ(Ascii(state->GetRatioText(1.0)), "grayed");
    EXPECT_EQ(AsEnum(state)->GetIndex(), 1) << "a ratio text changes nothing";
    EXPECT_EQ(Ascii(state->GetRatioContent(0.0).GetText()), "off");

    EXPECT_EQ(Make(R"(<value type="stdfont"/>)")->ParseRatioText(MStringT<60>("bold")), 1.0 / 7.0);
    // An unknown or empty name parses to the ratio of the fallback, not to 0: here 31 / 141.
    EXPECT_EQ(Make(R"(<value type="language"/>)")->ParseRatioText(MStringT<60>("")), 31.0 / 141.0);
    EXPECT_EQ(Make(R"(<value type="stdcolor"/>)")->ParseRatioText(MStringT<60>("purple")), 1.0 / 4.0);
}

TEST(MControlXmlLoaderValues, EnumerationStepsMoveQuarterAmountsAndStopAtTheEnds)
{
    // Increase takes a quarter of its argument without the rest, but moves at least one entry
    // unless the argument is 0: 8 gives two, -7 gives one down. The repeat count of UpDown does
    // not enlarge the move here, as 2 with 30 repeats goes from 1 to 3. INT_MAX from 23 must stop
    // at 24, although the plain sum would overflow.
    struct Case
    {
        char const* what;
        std::function<bool(MValue&)> change;
        int from, to;
        bool changed;
    } const cases[] = {
        {"Increase(5)", [](MValue& v) { return v.Increase(5); }, 10, 11, true},
        {"Increase(8)", [](MValue& v) { return v.Increase(8); }, 10, 12, true},
        {"Increase(-12)", [](MValue& v) { return v.Increase(-12); }, 10, 7, true},
        {"Increase(1)", [](MValue& v) { return v.Increase(1); }, 10, 11, true},
        {"Increase(-7)", [](MValue& v) { return v.Increase(-7); }, 10, 9, true},
        {"Increase(0)", [](MValue& v) { return v.Increase(0); }, 10, 10, false},
        {"Increase(100)", [](MValue& v) { return v.Increase(100); }, 10, 24, true},
        {"Increase(INT_MIN)", [](MValue& v) { return v.Increase(INT_MIN); }, 10, 0, true},
        {"UpDown(1, 0) at the end", [](MValue& v) { return v.UpDown(1, 0); }, 24, 24, false},
        {"UpDown(-3, 0)", [](MValue& v) { return v.UpDown(-3, 0); }, 1, 0, true},
        {"UpDown(2, 30)", [](MValue& v) { return v.UpDown(2, 30); }, 1, 3, true},
        {"UpDown(INT_MAX, 0)", [](MValue& v) { return v.UpDown(INT_MAX, 0); }, 23, 24, true},
        {"SetAvailableValue(same)", [](MValue& v) { return v.SetAvailableValue(10); }, 10, 10, false},
        {"SetAvailableValue(N + 5)", [](MValue& v) { return v.SetAvailableValue(30); }, 10, 24, true},
        {"SetAvailableValue(-3)", [](MValue& v) { return v.SetAvailableValue(-3); }, 10, 0, true},
        {"SetText_(same)", [](MValue& v) { return v.SetText_(MStringT<60>("STATIC")); }, 7, 7, false},
        {"SetText_(unknown)", [](MValue& v) { return v.SetText_(MStringT<60>("?")); }, 7, 2, true},
    };
    for (Case const& c : cases)
    {
        std::unique_ptr<MValue> value = Make(R"(<value type="controltype"/>)");
        MValueEnumBase* e = AsEnum(value);
        ASSERT_NE(e, nullptr);
        // The start index has to be set before the mark is cleared, because this write sets the
        // mark too.
        e->SetAvailableValue(c.from);
        e->ClearChangeMark();
        // The answer and the mark mean different things: Increase(0) returns false, since the
        // index stays 10, yet it marks the value as written.
        EXPECT_EQ(c.change(*value), c.changed) << c.what;
        EXPECT_EQ(e->GetIndex(), c.to) << c.what;
        EXPECT_TRUE(e->IsChangeMarked()) << c.what << ": every write marks, also of the same index";
        EXPECT_EQ(Ascii(value->GetText_()), MControlType::Names[c.to]) << c.what;
    }
    std::unique_ptr<MValue> value = Make(R"(<value type="controltype"/>)");
    AsEnum(value)->ClearChangeMark();
    value->EnsureRange();
    EXPECT_FALSE(AsEnum(value)->IsChangeMarked()) << "an index within the table is left alone";
    // Positions outside the table are limited to its ends, so 99 shows the last name and -1 the
    // first.
    EXPECT_EQ(Ascii(value->GetAvailableValueContent(99).GetText()), "menubar");
    EXPECT_EQ(Ascii(value->GetAvailableValueContent(-1).GetText()), "empty");
}

// The thread-priority value: its own reading, ratios and steps. Its ratio
// text answers the index over 6, like every other enumeration's, so that a
// parsed name handed to SetRatio selects that name again.
TEST(MControlXmlLoaderValues, ThreadPriorityReadsNamesRatiosAndSteps)
{
    struct Read
    {
        char const* xml;
        // "hIgH" with default "low" gives 4 and 2, whereas "urgent" is unknown and gives the
        // fallback 3 for both.
        int index, defaultIndex;
    } const reads[] = {
        {R"(<value type="threadpriority"/>)", 0, 3},
        {R"(<value type="threadpriority" value="high"/>)", 4, 4},
        {R"(<value type="threadpriority" value="HIGH"/>)", 4, 4},
        {R"(<value type="threadpriority" value="hIgH" default="low"/>)", 4, 2},
        {R"(<value type="threadpriority" value="urgent"/>)", 3, 3},
        {R"(<value type="threadpriority" value=""/>)", 3, 3},
        {R"(<value type="threadpriority" default="critical"/>)", 6, 6},
    };
    for (Read const& r : reads)
    {
        std::unique_ptr<MValue> value = Make(r.xml);
        MValueEnumBase* e = AsEnum(value);
        ASSERT_NE(e, nullptr) << r.xml;
        EXPECT_NE(dynamic_cast<MValueEnumT<MThread::Priority>*>(value.get()), nullptr) << r.xml;
        EXPECT_EQ(e->GetIndex(), r.index) << r.xml;
        EXPECT_EQ(e->GetDefault(), r.defaultIndex) << r.xml;
    }
    std::unique_ptr<MValue> plain = Make(R"(<value type="threadpriority"/>)");
    EXPECT_EQ(Ascii(plain->GetText_()), "Idle");
    // The index goes from 0 to the default 3, which counts as a change. Later checks rely on plain
    // now standing at "Normal".
    EXPECT_TRUE(plain->SetDefault());
    EXPECT_EQ(Ascii(plain->GetText_()), "Normal");

    struct Step
    {
        char const* what;
        std::function<bool(MValue&)> change;
        // The steps start at 3 of 0 to 6. Increase(-9) drops the rest of 9 / 4 and goes two down
        // to 1; UpDown by 10 would reach 13 and stops at 6.
        int to;
    } const steps[] = {
        {"SetRatio(1.0)", [](MValue& v) { return v.SetRatio(1.0); }, 6},
        {"SetRatio(0.5)", [](MValue& v) { return v.SetRatio(0.5); }, 3},
        {"SetRatio(0.0)", [](MValue& v) { return v.SetRatio(0.0); }, 0},
        {"Increase(-9)", [](MValue& v) { return v.Increase(-9); }, 1},
        {"UpDown(10, 0)", [](MValue& v) { return v.UpDown(10, 0); }, 6},
    };
    for (Step const& s : steps)
    {
        std::unique_ptr<MValue> value = Make(R"(<value type="threadpriority" value="normal"/>)");
        ASSERT_DOUBLE_EQ(value->GetRatio(), 0.5);
        // SetRatio(0.5) selects "Normal" again, so it is the one step that must report no change.
        EXPECT_EQ(s.change(*value), s.to != 3) << s.what;
        EXPECT_EQ(AsEnum(value)->GetIndex(), s.to) << s.what;
        EXPECT_EQ(Ascii(value->GetText_()), MThread::Priority::Names[s.to]) << s.what;
    }
    EXPECT_EQ(plain->ParseRatioText(MStringT<60>("highest")), 5.0 / 6.0);
    EXPECT_EQ(plain->ParseRatioText(MStringT<60>("")), 0.5);
    // The name parses to 3 / 6, the position plain already has, so setting it changes nothing.
    // "Lowest" then does move it.
    EXPECT_FALSE(plain->SetRatio(plain->ParseRatioText(MStringT<60>("normal"))));
    EXPECT_TRUE(plain->SetRatio(plain->ParseRatioText(MStringT<60>("Lowest"))));
    EXPECT_EQ(Ascii(plain->GetText_()), "Lowest");
}

TEST(MControlXmlLoaderValues, ValuesOfTheTableReadTheirNamesCaseInsensitivelyAndUnknownTypesMakeNothing)
{
    // The temporary value lives until the end of the full expression, so the pointer taken from it
    // is still valid when it is compared.
    EXPECT_NE(dynamic_cast<MValueEnumT<MStdFont>*>(Make(R"(<value type="StdFont"/>)").get()), nullptr);
    EXPECT_NE(dynamic_cast<Int*>(Make(R"(<value type="INT32"/>)").get()), nullptr);
    // This name and the next one merely extend the registered "int" and "stdfont"; a beginning
    // that matches is not enough.
    EXPECT_EQ(Make(R"(<value type="integer"/>)"), nullptr);
    EXPECT_EQ(Make(R"(<value type="stdfonts"/>)"), nullptr);
    // Without a type there is nothing to look up, and that is an error. A type that is present but
    // unknown gives null instead.
    EXPECT_THROW(Make(R"(<value min="1"/>)"), MException);
}
} // namespace MControlXmlLoaderValuesTest
