#include "parameters/MParameterDouble.h"

#include "ParameterTestSupport.h"
#include "parameters/MParameterDeclare.h"
#include "parameters/MParameterEnum.h"
#include "parameters/MParameterInt.h"
#include "parameters/MKeptParameterTest.h"
#include "values/MValueFrequency.h"
#include "values/MValuePercents.h"
#include "values/MValueScaleLog.h"
#include "values/MValueTimeMS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterDoubleTestFile
{

namespace
{

using Linear = MParameterDoubleT<MValueNumber<double, double, 0, 0>>;
using LogFrequency = MParameterDoubleT<MValueScaleLogT<MValueFrequencyLinear>>;
using PercentF = MParameterDoubleT<MValuePercentsF, float>;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

} // namespace

TEST(ParameterDouble, SetDStartsProcessingAndPreviousAtTheDefaultInRange)
{
    // Made over its own storage, 20..20000 Hz keeps the default 0 until the
    // owner sets one; the first block must still not start below 20 Hz.
    LogFrequency frequency;
    EXPECT_EQ(frequency.value.GetDefault(), 0.0);
    frequency.value.SetValue(1000.0);
    frequency.SetD(nullptr, "Frequency", "", "");
    EXPECT_EQ(frequency.GetProcessingValue(), 20.0);
    EXPECT_EQ(frequency.GetPreviousValue(), 20.0);
    EXPECT_EQ(frequency.GetEditedValue(), 1000.0) << "the edited value is the owner's";

    Linear linear;
    linear.value.SetDefaultValue(0.25);
    linear.value.SetValue(0.75);
    linear.SetFlag(MParameter::FlagStepped, true);
    linear.SetD(nullptr, "Mix", "", "");
    EXPECT_EQ(linear.GetParameterProcessing(), linear.GetParameterDefaultValue());
    EXPECT_EQ(linear.GetPreviousValue(), 0.25);
    EXPECT_FALSE(linear.IsStepped());
}

TEST_F(ParameterTest, SetParameterEditedReportsOnlyRealChangesAndAlwaysQueues)
{
    struct Case
    {
        double start;
        double ratio;
        double expected;
        bool changed;
    } const cases[] = {
        {0.5, 0.25, 0.25, true}, {0.5, 0.5, 0.5, false},  {0.5, 1.25, 1.0, true},
        {1.0, 1.25, 1.0, false}, {0.0, -0.5, 0.0, false}, {0.5, NaN, 0.5, false},
    };
    for (Case const& c : cases)
    {
        Linear parameter;
        parameter.value.SetValue(c.start);
        parameter.SetD(nullptr, "Mix", "", "");
        EventRecorder recorder(parameter);
        EXPECT_EQ(parameter.SetParameterEdited(c.ratio), c.changed) << c.start << " " << c.ratio;
        EXPECT_EQ(parameter.GetEditedValue(), c.expected) << c.start << " " << c.ratio;
        EXPECT_EQ(recorder.Take(), "") << "OnChange is deferred";
        ServiceEvents();
        EXPECT_EQ(recorder.Take(), "Change") << c.start << " " << c.ratio;
    }
}

TEST_F(ParameterTest, SetParameterProcessingIsNotLimitedButIgnoresNonFiniteRatios)
{
    Linear linear;
    linear.SetD(nullptr, "Mix", "", "");
    EventRecorder recorder(linear);
    EXPECT_TRUE(linear.SetParameterProcessing(1.5));
    EXPECT_EQ(linear.GetProcessingValue(), 1.5);
    EXPECT_EQ(linear.GetParameterProcessing(), 1.0);
    EXPECT_EQ(recorder.Take(), "Processing");
    for (double bad : {NaN, Inf, -Inf})
    {
        EXPECT_FALSE(linear.SetParameterProcessing(bad));
        EXPECT_EQ(linear.GetProcessingValue(), 1.5);
    }
    EXPECT_EQ(recorder.Take(), "") << "an ignored ratio notifies nobody";

    LogFrequency frequency;
    frequency.value.SetDefaultValue(1000.0);
    frequency.SetD(nullptr, "Frequency", "", "");
    frequency.SetParameterProcessing(1.1);
    EXPECT_NEAR(frequency.GetProcessingValue(), std::exp(std::log(20.0) + 1.1 * std::log(1000.0)), 1e-6);
    EXPECT_NEAR(frequency.GetParameterProcessing(), 1.1, 1e-12) << "a logarithmic ratio is not limited";
}

TEST(ParameterDouble, EmptyRangeGivesRatioZeroEverywhere)
{
    Linear parameter;
    parameter.value.SetMinimum(0.5);
    parameter.value.SetMaximum(0.5);
    parameter.value.SetDefaultValue(0.5);
    parameter.value.OnRangeChanged();
    parameter.SetD(nullptr, "Fixed", "", "");
    EXPECT_EQ(parameter.GetParameterEdited(), 0.0);
    EXPECT_EQ(parameter.GetParameterProcessing(), 0.0);
    EXPECT_EQ(parameter.GetParameterDefaultValue(), 0.0);
}

TEST(ParameterDouble, SetUpBringsValuesInLineWithTheEditedValue)
{
    Linear parameter;
    parameter.SetD(nullptr, "Mix", "", "");
    parameter.SetParameterEdited(0.75);
    parameter.SetParameterProcessing(0.25);
    parameter.CopyValueToPrevious();
    EXPECT_EQ(parameter.GetPreviousValue(), 0.75);
    EXPECT_EQ(parameter.GetProcessingValue(), 0.25) << "only the previous value follows";
    parameter.SetParameterEdited(0.5);
    parameter.InitializeByEdited();
    EXPECT_EQ(parameter.GetPreviousValue(), 0.5);
    EXPECT_EQ(parameter.GetProcessingValue(), 0.5);
}

TEST(ParameterDouble, ProcessingValueFollowsItsPointer)
{
    Linear parameter;
    parameter.SetD(nullptr, "Mix", "", "");
    double driven = -1.0;
    parameter.SetProcessingValuePtr(&driven);
    parameter.SetParameterProcessing(0.25);
    EXPECT_EQ(driven, 0.25);
    parameter.SetParameterEdited(0.75);
    parameter.InitializeByEdited();
    EXPECT_EQ(driven, 0.75);
    parameter.SetProcessingValuePtr(nullptr);
}

TEST(ParameterDouble, SinglePrecisionKeepsFloatsAndAnswersDoubleRatios)
{
    static_assert(std::is_same_v<decltype(std::declval<PercentF&>().GetEditedValue()), float>);
    static_assert(std::is_same_v<decltype(std::declval<PercentF&>().GetProcessingValue()), float>);
    PercentF parameter;
    parameter.SetD(nullptr, "Mix", "", "");
    EXPECT_TRUE(parameter.SetParameterEdited(0.1));
    EXPECT_EQ(parameter.GetEditedValue(), 0.1f);
    EXPECT_EQ(parameter.GetParameterEdited(), static_cast<double>(0.1f));
    parameter.SetParameterProcessing(0.3);
    EXPECT_EQ(parameter.GetProcessingValue(), 0.3f);
}

TEST(ParameterDouble, TextsGoThroughTheValueAndChangeNothing)
{
    MParameterDoubleT<MValuePercents> parameter;
    parameter.SetD(nullptr, "Mix", "", "");
    parameter.SetParameterEdited(0.5);
    parameter.SetParameterProcessing(0.25);
    EXPECT_EQ(Text(parameter.GetParameterValueText()), Text(parameter.value.GetText_()));
    EXPECT_EQ(Text(parameter.GetParameterValueTextFrom01(0.125)), Text(parameter.value.GetRatioText(0.125)));
    EXPECT_EQ(parameter.ParseParameterValueText("12,5"), parameter.value.ParseRatioText("12,5"));
    EXPECT_EQ(parameter.GetEditedValue(), 0.5);
    EXPECT_EQ(parameter.GetProcessingValue(), 0.25);
    EXPECT_EQ(parameter.GetValue(), &parameter.value);
    EXPECT_EQ(parameter.GetParameterType(), MParameter::TypeContinuous);
    EXPECT_EQ(parameter.GetValueVisualised(), 1.7e308);
}

// A module keeps a thousand tap parameters: each layer's small fields sit in
// the room its base leaves after its own, what few parameters have lives in
// records of their own (the texts, the voice state) and what every value of
// one kind and range has in common is shared, so a parameter is no bigger
// than the sum of its fields. The sums are listed field by field.
TEST(ParameterDouble, SmallFieldsTakeNoWordOfTheirOwn)
{
    constexpr std::size_t Word = sizeof(void*);
    constexpr std::size_t Text = sizeof(MStringT<4>);
    struct Layer
    {
        char const* what;
        std::size_t size;
        std::size_t expected;
    };
    Layer const layers[] = {
        // The target (its table pointer, also the tag object's, and its
        // event set), the six events (each a table pointer; the four with
        // room room for nine handlers of two words in all, which keeps their
        // counts too, the two without room only the pointer to the block that
        // keeps their count; nothing for records), the
        // identifier, four 32-bit fields, the owner, the record of the texts
        // and the editor control, and the change hand-off (its link word and
        // its forward; the record is the parameter's).
        {"parameter", sizeof(MParameter),
         sizeof(MEventTarget) + 6 * Word + (4 + 1 + 1 + 3) * 2 * Word + 2 * Word + Text + 4 * 4 + Word + Word +
             2 * Word},
        // The name and one word for the editor flags and the layout code (a
        // kind's own flags fill the rest of it); the editor control is in the
        // record of the texts.
        {"parameter with an editor", sizeof(MParameterWithGUI), sizeof(MParameter) + Text + Word},
        // The integer and list kinds' own flags sit in that word.
        {"integer parameter", sizeof(MParameterInt),
         sizeof(MParameterWithGUI) + sizeof(decltype(MParameterInt::value))},
        {"list parameter", sizeof(MParameterStringList),
         sizeof(MParameterWithGUI) + sizeof(decltype(MParameterStringList::value))},
        // The voice state's record and the change count.
        {"continuous base", sizeof(MParameterDoubleBase), sizeof(MParameterWithGUI) + 2 * Word},
        // The table pointer and a word for the flag of a key of its own (kept
        // by the process) and MValue's own flag (a kind's small fields fill
        // it).
        {"value", sizeof(MValue), 2 * Word},
        // The variable, the own number, the default and the shared range;
        // the change mark and the range's ownership beside MValue's own flag.
        {"number value", sizeof(MValueNumber<double, double, 0, 0>), sizeof(MValue) + 4 * Word},
        {"single-precision value", sizeof(MValueNumber<float, double, 0, 0>), sizeof(MValue) + 3 * Word},
        {"tap time", sizeof(MParameterDoubleT<MValueTimeMS, double>),
         sizeof(MParameterDoubleBase) + sizeof(MValueTimeMS) + 3 * Word},
    };
    for (Layer const& layer : layers)
        EXPECT_EQ(layer.size, layer.expected) << layer.what;
}

// Tap parameters declared on one range with defaults of their own share the
// range and keep their values, defaults and texts apart; one given another
// range later changes nobody else's.
TEST(ParameterDouble, ParametersOfOneRangeShareItAndKeepTheirValues)
{
    using Tap = MParameterDoubleT<MValueTimeMS, double>;
    Tap first;
    Tap second;
    MDeclareInRange(first, nullptr, "Tap 1", "t1", "", 0.0, 1.0, 0.125);
    MDeclareInRange(second, nullptr, "Tap 2", "t2", "", 0.0, 1.0, 0.5);
    EXPECT_EQ(&first.value.Range(), &second.value.Range());
    EXPECT_EQ(first.GetEditedValue(), 0.125);
    EXPECT_EQ(second.GetProcessingValue(), 0.5);
    EXPECT_EQ(first.GetParameterDefaultValue(), 0.125);
    EXPECT_EQ(second.GetParameterDefaultValue(), 0.5);
    EXPECT_EQ(Text(first.GetParameterValueText()), "125 ms");
    EXPECT_TRUE(first.SetParameterEdited(0.25));
    EXPECT_EQ(second.GetEditedValue(), 0.5);

    second.value.SetMaximum(2.0);
    second.value.OnRangeChanged();
    EXPECT_EQ(first.value.GetMaximum(), 1.0);
    EXPECT_EQ(first.GetParameterEdited(), 0.25);
    EXPECT_EQ(second.GetParameterEdited(), 0.25) << "0.5 s of 2 s";
    EXPECT_EQ(Text(first.GetParameterValueTextFrom01(1.0)), "1000 ms");
    EXPECT_EQ(Text(second.GetParameterValueTextFrom01(1.0)), "2000 ms");
}

// A kept test is asked again after any write of a processing value of the
// parameters that share its count, after a move of the owner's count of
// copies to the previous values, after a no, and whenever forced; otherwise
// its last yes stands.
TEST(ParameterDouble, AKeptTestIsAskedAgainAfterAnyWriteOfItsParameters)
{
    struct Case
    {
        char const* what;
        // Between the blocks; copies is the owner's count of copies.
        void (*between)(Linear& shared, Linear& other, std::uint32_t& copies);
        bool forced;
        bool asked;
    } const cases[] = {
        {"nothing", [](Linear&, Linear&, std::uint32_t&) {}, false, false},
        {"the processing ratio set", [](Linear& p, Linear&, std::uint32_t&) { p.SetParameterProcessing(0.5); }, false,
         true},
        {"the same ratio set again", [](Linear& p, Linear&, std::uint32_t&) { p.SetParameterProcessing(0.25); }, false,
         true},
        {"set up from the edited value", [](Linear& p, Linear&, std::uint32_t&) { p.InitializeByEdited(); }, false,
         true},
        {"the processing value moved elsewhere",
         [](Linear& p, Linear&, std::uint32_t&)
         {
             static double elsewhere = 0.75;
             p.SetProcessingValuePtr(&elsewhere);
         },
         false, true},
        {"the previous values copied", [](Linear&, Linear&, std::uint32_t& copies) { ++copies; }, false, true},
        {"forced", [](Linear&, Linear&, std::uint32_t&) {}, true, true},
        {"a parameter without the count set",
         [](Linear&, Linear& other, std::uint32_t&) { other.InitializeByEdited(); }, false, false},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        MKeptParameterTest kept;
        Linear shared;
        Linear other;
        shared.SetD(nullptr, "Shared", "", "");
        other.SetD(nullptr, "Other", "", "");
        shared.SetParameterProcessing(0.25);
        shared.SetProcessingRevision(kept.Revision());
        std::uint32_t copies = 7;
        int asked = 0;
        auto yes = [&]
        {
            ++asked;
            return true;
        };
        EXPECT_TRUE(kept.Holds(copies, false, yes));
        EXPECT_TRUE(kept.Holds(copies, false, yes));
        EXPECT_EQ(asked, 1) << "a yes stands";
        c.between(shared, other, copies);
        EXPECT_TRUE(kept.Holds(copies, c.forced, yes));
        EXPECT_EQ(asked, c.asked ? 2 : 1);
        // A no is never kept.
        int noes = 0;
        auto no = [&]
        {
            ++noes;
            return false;
        };
        shared.InitializeByEdited();
        EXPECT_FALSE(kept.Holds(copies, false, no));
        EXPECT_FALSE(kept.Holds(copies, false, no));
        EXPECT_EQ(noes, 2);
    }
}

} // namespace MParameterDoubleTestFile
