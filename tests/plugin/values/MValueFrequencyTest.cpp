/*
 * Checks two ways of holding a frequency: one type stores hertz, the other stores the base-10
 * logarithm of hertz, so that 3 stands for 1000 Hz. Both show and read the same kind of text, and
 * both accept a tapped interval in seconds. Limits passed to the logarithmic type are exponents
 * too. The last test installs a recording picker service to see which ranges offer a frequency
 * picker in the text editor.
 */
#include "values/MValueFrequency.h"

#include "values/MValueEditorPickers.h"
#include "values/MValueScaleLog.h"
#include "values/MValueTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MValueFrequencyTestFile
{

TEST(ValueFrequency, TextsMatchTheFixtureAndTheExamples)
{
    ExpectFixtureTexts("frequency", [](double x) { return MValueFrequencyLinear(x, -1e9, 1e9).GetText_(); });
    ExpectFixtureTexts("frequencylog", [](double x) { return MValueFrequencyLog(x, -1e9, 1e9).GetText_(); });
    // This value holds hertz and gets its logarithmic ratio from the scale wrapper. The next one
    // holds the exponent itself, so each is checked against a fixture kind of its own.
    MValueScaleLogT<MValueFrequencyLinear> const logarithmic(1000.0, 20, 20000);
    ExpectFixtureTexts("ratio.frequency.log", [&](double r) { return logarithmic.GetRatioText(r); });
    MValueFrequencyLog const stored(3.0, MValueFrequencyLog::DefaultMinimum, MValueFrequencyLog::DefaultMaximum);
    ExpectFixtureTexts("ratio.frequencylog", [&](double r) { return stored.GetRatioText(r); });
    ExpectTexts("frequency",
                {{440, "440.0 Hz"}, {1000, "1000 Hz"}, {12500, "12.5 kHz"}, {5.5, "5.500 Hz"}, {0.5, "0.5000 Hz"}},
                [](double x) { return MValueFrequencyLinear(x, 0, 20000).GetText_(); });
    ExpectTexts("frequencylog", {{3, "1000 Hz"}, {2.6434526764861874, "440.0 Hz"}},
                [](double x) { return MValueFrequencyLog(x, 1, 5).GetText_(); });
}

TEST(ValueFrequency, TypedHertzAndKilohertz)
{
    InEveryLocale(
        []
        {
            // "kHz" multiplies by 1000 in either case and with or without a space, but a bare "k"
            // does not, so "2k" is 2. Text without a number reads as 0. The ratio is the value
            // over 20000, as the minimum is 0: 1500 gives 0.075.
            for (TypedCase const& c :
                 {TypedCase{"1.5 kHz", 1500}, {"1.5khz", 1500}, {"1,5 KHZ", 1500}, {"2k", 2}, {"440", 440}, {"x", 0}})
            {
                MValueFrequencyLinear linear(1000.0, 0, 20000);
                linear.SetText_(c.text);
                EXPECT_EQ(linear.GetValue(), c.value) << c.text;
                EXPECT_EQ(linear.ParseRatioText(c.text), c.value / 20000) << c.text;
            }
            MValueFrequencyLog logarithmic(3.0, 1, 5);
            EXPECT_TRUE(logarithmic.SetText_("100 Hz"));
            EXPECT_EQ(logarithmic.GetValue(), 2);
            // 10 kHz is exponent 4, and (4 - 1) / (5 - 1) = 0.75.
            EXPECT_EQ(logarithmic.ParseRatioText("10 kHz"), 0.75);
            // Zero and negative numbers have no logarithm. Such text leaves the held exponent
            // alone and makes SetText_ return false, while ParseRatioText has no failure result
            // and gives 0.
            for (char const* refused : {"0", "-5", "x", ""})
            {
                EXPECT_FALSE(logarithmic.SetText_(refused)) << refused;
                EXPECT_EQ(logarithmic.GetValue(), 2) << refused;
                EXPECT_EQ(logarithmic.ParseRatioText(refused), 0.0) << refused;
            }
        });
}

TEST(ValueFrequency, TappedIntervalsSetTheirFrequency)
{
    MValueFrequencyLinear linear(1000.0, 0.01, 20000);
    // The frequency is one over the interval: 0.25 s gives 4 Hz. An interval of 1e-10 s is refused
    // outright, not limited to the maximum.
    EXPECT_TRUE(linear.SetTime(0.25));
    EXPECT_EQ(linear.GetValue(), 4);
    for (double refused : {0.0, 1e-10, -1.0})
    {
        EXPECT_FALSE(linear.SetTime(refused));
        EXPECT_EQ(linear.GetValue(), 4);
    }
    MValueFrequencyLog logarithmic(2.0, -2, 5);
    // 0.001 s is 1000 Hz, stored as its exponent 3.
    EXPECT_TRUE(logarithmic.SetTime(0.001));
    EXPECT_EQ(logarithmic.GetValue(), 3);
    EXPECT_FALSE(logarithmic.SetTime(0));
    EXPECT_EQ(logarithmic.GetValue(), 3);
}

TEST(ValueFrequency, LinearKindHasItsOwnIncrementsUntilTheRangeChanges)
{
    struct Case
    {
        // A range that reaches 100 or more steps by 1 and 100 here. The shorter ones step by a
        // hundredth and a tenth of the range: 50 gives 0.5 and 5.
        double minimum, maximum, inc, maxinc;
    } const cases[] = {{0, 1, 0.01, 0.1}, {20, 20000, 1, 100}, {0, 100, 1, 100}, {0, 50, 0.5, 5}};
    for (Case const& c : cases)
    {
        MValueFrequencyLinear value(c.minimum, c.minimum, c.maximum);
        EXPECT_DOUBLE_EQ(value.GetInc(), c.inc) << c.maximum;
        EXPECT_DOUBLE_EQ(value.GetMaxInc(), c.maxinc) << c.maximum;
    }
    MValueFrequencyLinear value(20.0, 20, 20000);
    // This replaces the type's own increments with 0.00025 of the span: 19980 * 0.00025 = 4.995.
    // Forty such steps are 0.01 of the ratio, as checked below.
    value.OnRangeChanged();
    EXPECT_DOUBLE_EQ(value.GetInc(), 4.995);
    // The wheel moves along the ratio.
    EXPECT_TRUE(value.Increase(40));
    EXPECT_NEAR(value.GetRatio(), 0.01, 1e-12);
}

TEST(ValueFrequency, NotePickerOnlyForRangesThatReachTheAudibleBand)
{
    // Static because the member functions of a local class cannot use the test's automatic
    // variables. It is cleared since it outlives one run of the test.
    static std::vector<std::pair<double, double>> spans;
    spans.clear();
    struct Pickers final : MValueEditorPickers
    {
        void AddTimePicker(MEditTextDialog&) override { ADD_FAILURE() << "a frequency adds no time picker"; }
        void AddFrequencyPicker(MEditTextDialog&, double low, double high) override { spans.emplace_back(low, high); }
    } pickers;
    // Optional, so that the service can be taken out in the middle of the test by reset().
    std::optional<MScopedService<MValueEditorPickers>> installed;
    installed.emplace(MValueEditorPickers::Installed, pickers);
    MEditTextDialog dialog;
    MValueFrequencyLinear(100.0, 20, 20000).CustomizeTextEditor(dialog);
    MValueFrequencyLinear(1.0, 0, 20).CustomizeTextEditor(dialog);            // not above 20
    MValueFrequencyLinear(30000.0, 20000, 40000).CustomizeTextEditor(dialog); // not below 20000
    MValueFrequencyLog(3.0, 2, 3).CustomizeTextEditor(dialog);
    MValueFrequencyLog(5.0, 4.5, 5).CustomizeTextEditor(dialog); // 31.6 kHz and up
    installed.reset();
    MValueFrequencyLog(3.0, 2, 3).CustomizeTextEditor(dialog); // no pickers: nothing
    // Two of the calls add a picker: the first, and the logarithmic one from 2 to 3. The picker
    // gets its limits in hertz, so these exponents arrive as 100 and 1000.
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0], std::make_pair(20.0, 20000.0));
    EXPECT_NEAR(spans[1].first, 100, 1e-12);
    EXPECT_NEAR(spans[1].second, 1000, 1e-12);
}

} // namespace MValueFrequencyTestFile
