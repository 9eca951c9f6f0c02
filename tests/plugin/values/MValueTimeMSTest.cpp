/*
 * Checks the time and tempo values from their texts to their editor hook: number to text against
 * fixtures and short tables, typed text back to a number, tapped intervals through SetTime, and
 * the picker that CustomizeTextEditor asks for. Each table case builds a value of its own, so it
 * sees nothing of the case before.
 */
#include "values/MValueTimeMS.h"

#include "values/MValueEditorPickers.h"
#include "values/MValueMinOff.h"
#include "values/MValueScalePower.h"
#include "values/MValueTestSupport.h"

#include <gtest/gtest.h>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MValueTimeMSTestFile
{

TEST(ValueTime, TextsMatchTheFixtureAndTheExamples)
{
    ExpectFixtureTexts("time", [](double x) { return MValueTimeMS(x, -1e9, 1e9).GetText_(); });
    MValueScalePowerT<MValueTimeMS, 4> const curved(0.0, 0, 2);
    ExpectFixtureTexts("ratio.time.power4", [&](double r) { return curved.GetRatioText(r); });
    ExpectTexts("time",
                {{0.25, "250 ms"},
                 {2.5, "2500 ms"},
                 {0.0055, "5.5 ms"},
                 {0.00055, "0.55 ms"},
                 {0.000055, "0.055 ms"},
                 {0, "0 ms"}},
                [](double x) { return MValueTimeMS(x, 0, 10).GetText_(); });
    ExpectFixtureTexts("tempo", [](double x) { return MValueTempo(x, -1e9, 1e9).GetText_(); });
    ExpectTexts("tempo", {{120, "120.0000 bpm"}}, [](double x) { return MValueTempo(x, 10, 3200).GetText_(); });
}

TEST(ValueTime, TypedMillisecondsAndBeats)
{
    InEveryLocale(
        []
        {
            for (TypedCase const& c :
                 {TypedCase{"20", 0.02}, {"250 ms", 0.25}, {"250", 0.25}, {"1.5 s", 0.0015}, {"0,5", 0.0005}, {"x", 0}})
            {
                // Starts at 0.7, which no case expects, so a SetText_ that changed nothing would
                // fail. The range 0 to 1 makes ratio and value equal, and one expected number
                // serves both checks.
                MValueTimeMS time(0.7, 0, 1);
                time.SetText_(c.text);
                EXPECT_DOUBLE_EQ(time.GetValue(), c.value) << c.text;
                EXPECT_DOUBLE_EQ(time.ParseRatioText(c.text), c.value) << c.text;
            }
            MValueTempo tempo(120.0, 10, 3200);
            EXPECT_TRUE(tempo.SetText_("95.5"));
            EXPECT_EQ(tempo.GetValue(), 95.5);
            EXPECT_TRUE(tempo.SetText_("120 bpm"));
            EXPECT_EQ(tempo.GetValue(), 120);
        });
}

TEST(ValueTime, TappedIntervalsSetTheTimeOrTheTempo)
{
    MValueTimeMS time(0.0, 0, 1);
    EXPECT_TRUE(time.SetTime(0.125));
    EXPECT_EQ(time.GetValue(), 0.125);
    EXPECT_TRUE(time.SetTime(3)) << "accepted, then limited";
    EXPECT_EQ(time.GetValue(), 1);

    struct Case
    {
        double interval;
        bool accepted;
        double tempo;
    } const cases[] = {
        {0.5, true, 120}, // faster than one beat per second
        {0.25, true, 240}, {2, true, 30},  {1, true, 60},   {0.001, true, 3200},
        {100, true, 10},   {0, false, 77}, {-1, false, 77},
    };
    for (Case const& c : cases)
    {
        // A refused interval must leave the 77. The others give 60 divided by the interval,
        // limited to 10..3200: 0.5 gives 120, 0.001 would give 60000 and ends at 3200.
        MValueTempo tempo(77.0, 10, 3200);
        EXPECT_EQ(tempo.SetTime(c.interval), c.accepted) << c.interval;
        EXPECT_EQ(tempo.GetValue(), c.tempo) << c.interval;
    }
}

TEST(ValueTime, TheTextEditorGetsTheTimePickerWhenTheGuiSetTheHook)
{
    MEditTextDialog dialog;
    MValueTimeMS time(0.0, 0, 1);
    time.CustomizeTextEditor(dialog) /* no hook: nothing */;
    // Static because the local class below cannot use an automatic variable of this function;
    // reset by hand because a static keeps its count if the test runs again.
    static int calls;
    calls = 0;
    {
        struct Pickers final : MValueEditorPickers
        {
            void AddTimePicker(MEditTextDialog&) override { ++calls; }
            void AddFrequencyPicker(MEditTextDialog&, double, double) override { ADD_FAILURE() << "no frequency"; }
        } pickers;
        // Both calls must stay in this block, as pickers is gone after it.
        MScopedService<MValueEditorPickers> installed(MValueEditorPickers::Installed, pickers);
        time.CustomizeTextEditor(dialog);
        MValueTempo(1.0, 0, 2).CustomizeTextEditor(dialog);
    }
    EXPECT_EQ(calls, 1) << "only the time kind adds the picker";
}

} // namespace MValueTimeMSTestFile
