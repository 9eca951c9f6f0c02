// The step sequencer window on the headless rig, plain and with a signal
// generator: the count limits, Cancel's backups, the randomisers against
// the shared generator's Python twin, the axes, the quantization knob's
// texts, and the presets' attributes with their limits.
#include "graphs/oscillator/MStepSequencerEditor.h"

#include "DriftBuildPaths.h"
#include "common/MRand.h"
#include "containers/MArray.h"
#include "content/MContent.h"
#include "controls/MButton.h"
#include "core/MCaptionButton.h"
#include "core/MControl.h"
#include "events/MEvent.h"
#include "graphs/MGraphEditor.h"
#include "layouts/MLayoutGrid.h"
#include "modulators/MOscillator.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"
#include "text/MString.h"
#include "threads/MSynchronizer.h"
#include "data/MVariant.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace MStepSequencerEditorTest
{
using MTestText::Str;
using Editor = MStepSequencerEditor;

// Wraps a plain string as the hashed key that the attribute calls of MXmlItem take here.
MStringAndHashT<24> Key(char const* name)
{
    return MStringAndHashT<24>(MStringT<24>(name));
}

// Counts OnChange notifications, which lets the preset test see that loading announces itself.
struct Changes : MEventTarget
{
    void On(MOnNotifyParams&) { ++count; }
    int count = 0;
};

// A generator with 8 steps of shape 0, its quantization 1.
struct Generator
{
    // Fills all 32 slots, not just the 8 in use: the values alternate 0.5 and -0.5 and the shapes
    // run 0, 1, 2, 3, 4, 0 and so on. Tests rely on these known contents to tell slots that were
    // written from slots left alone, also beyond the count.
    Generator()
    {
        oscillator.settingsNormal.stepCount = 8;
        oscillator.settingsNormal.stepQuantization = 1;
        oscillator.settingsNormal.stepBaseLowest = 0;
        for (int i = 0; i < 32; ++i)
        {
            oscillator.editedNormal.stepValues[i] = (i % 2) ? -0.5 : 0.5;
            oscillator.settingsNormal.stepTypes[i] = i % 5;
        }
    }
    // The window works directly on this generator's count and edited values, so the generator must
    // outlive it. The tests declare the generator first and hold the returned window in a
    // unique_ptr declared after it, which is destroyed earlier.
    Editor* Open(MControl& parent)
    {
        return new Editor(parent, MStringT<60>("SignalGenerator_StepSequencer"), MStringT<60>("Step sequencer"),
                          oscillator.settingsNormal.stepCount, &oscillator.editedNormal.stepValues, &oscillator,
                          nullptr);
    }
    MOscillator oscillator;
};

// The labels of an axis, or only those of the major steps (level 0).
std::vector<std::string> Labels(MAxisRendererList& axis, bool majorOnly = false)
{
    std::vector<std::string> texts;
    for (int i = 0; i < axis.items.GetCount(); ++i)
        if (!majorOnly || axis.items[i]->level == 0)
            texts.push_back(Str(axis.items[i]->content.GetText()));
    return texts;
}

// The column count of the window's own knob grid, 0 without one.
int KnobGridColumns(MControl& window)
{
    for (int i = 0; i < window.Layouts.GetCount(); ++i)
        if (auto* const grid = dynamic_cast<MLayoutGrid*>(&*window.Layouts[i]))
            return grid->columns;
    return 0;
}

TEST(MStepSequencerEditorTest, TheCountIsLimitedAtOpening)
{
    MControlTestRig rig(MVector2DT<int>{200, 200});
    // The limited count is written back to the caller's variable, not just shown: 1 becomes 2, 40
    // becomes 32 and 7 stays. With 7 steps the axis then has 8 labels.
    for (auto [given, shown] : {std::pair{1, 2}, std::pair{40, 32}, std::pair{7, 7}})
    {
        int count = given;
        MArray<double, 32, 0> values;
        Editor window(*rig.Window, MStringT<60>("EnvelopeStepSequencerEditor"), MStringT<60>("Step sequencer"), count,
                      &values, nullptr, nullptr);
        EXPECT_EQ(count, shown) << given;
        EXPECT_EQ(window.countValue.GetValue(), shown);
        EXPECT_EQ(window.countValue.GetMinimum(), 2);
        EXPECT_EQ(window.countValue.GetMaximum(), 32);
        EXPECT_EQ(Labels(window.stepAxis).size(), std::size_t(shown + 1)) << "1 .. count and the empty end";
    }
}

TEST(MStepSequencerEditorTest, APlainWindowHasNoGeneratorControls)
{
    MControlTestRig rig(MVector2DT<int>{200, 200});
    int count = 8;
    MArray<double, 32, 0> values;
    Editor window(*rig.Window, MStringT<60>("EnvelopeStepSequencerEditor"), MStringT<60>("Step sequencer"), count,
                  &values, nullptr, nullptr);
    EXPECT_NE(MDialogScript::Find(window, "graph"), nullptr);
    EXPECT_NE(MDialogScript::Find(window, "Count"), nullptr);
    for (char const* id : {"Types", "Type0", "Quantization", "RandomValues", "RandomShapes"})
        EXPECT_EQ(MDialogScript::Find(window, id), nullptr) << id;
    for (int i = 0; i < window.UserCaptionButtons.GetCount(); ++i)
        EXPECT_NE(Str(window.UserCaptionButtons[i]->Name), "StepBaseLowest");
    // Without a generator there is no quantization setting to read, and the window reports 1, the
    // value that stands for no quantization.
    EXPECT_EQ(window.GetQuantization(), 1);
    EXPECT_EQ(KnobGridColumns(window), 2);
    EXPECT_EQ(window.graphEditor->subdivisionsX, 0);
    EXPECT_FALSE(window.graphEditor->HasFlag(MGraphEditor::ZoomerXOn));
    EXPECT_FALSE(window.graphEditor->HasFlag(MGraphEditor::ZoomerYOn));
    // Randomising shapes does nothing without a generator.
    MOnClickParams click;
    // There is nothing to compare afterwards; the call has to return without touching the null
    // generator.
    window.OnRandomTypes(click);
}

TEST(MStepSequencerEditorTest, TheGeneratorWindowHasItsShapePanelAndKnobs)
{
    MControlTestRig rig(MVector2DT<int>{200, 200});
    Generator g;
    std::unique_ptr<Editor> window(g.Open(*rig.Window));
    // There are 37 shapes, numbered 0 to 36, the same upper limit that loading a preset applies to
    // a shape.
    for (int i = 0; i < 37; ++i)
    {
        std::string const name = "Type" + std::to_string(i);
        EXPECT_NE(MDialogScript::Find(*window, name), nullptr) << name;
        ASSERT_NE(window->typeIcons[i], nullptr);
        EXPECT_EQ(window->typeIcons[i]->Width, 32);
    }
    for (char const* id : {"Types", "Quantization", "RandomValues", "RandomShapes"})
        EXPECT_NE(MDialogScript::Find(*window, id), nullptr) << id;
    bool toggle = false;
    for (int i = 0; i < window->UserCaptionButtons.GetCount(); ++i)
        toggle = toggle || Str(window->UserCaptionButtons[i]->Name) == "StepBaseLowest";
    EXPECT_TRUE(toggle);
    EXPECT_EQ(KnobGridColumns(*window), 4);
    // The shape buttons are one radio group on the graph's selected shape
    // that may have no button on.
    auto* const three = dynamic_cast<MButton*>(MDialogScript::Find(*window, "Type3"));
    auto* const five = dynamic_cast<MButton*>(MDialogScript::Find(*window, "Type5"));
    ASSERT_NE(three, nullptr);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(window->graph.selectedType, -1);
    // Switching 3 on selects it, switching 5 on turns 3 off, and switching 5 a second time leaves
    // no button on, which the graph holds as -1.
    three->SwitchStep();
    EXPECT_EQ(window->graph.selectedType, 3);
    five->SwitchStep();
    EXPECT_EQ(window->graph.selectedType, 5);
    EXPECT_FALSE(three->IsOn());
    five->SwitchStep();
    EXPECT_EQ(window->graph.selectedType, -1);
}

TEST(MStepSequencerEditorTest, CancelRestoresCountValuesAndShapesButNotTheQuantization)
{
    MControlTestRig rig(MVector2DT<int>{200, 200});
    Generator g;
    std::unique_ptr<Editor> window(g.Open(*rig.Window));
    MOscillator& o = g.oscillator;
    // Bar 2 opened with 0.5, so storing 0.9 gives Cancel a value to undo.
    window->graph.StoreBar(*window->graphEditor, 2, 0.9);
    // The count is written straight into the settings, as a bound control would leave it, and the
    // handler is then called by hand to make the window follow.
    o.settingsNormal.stepCount = 20;
    MOnNotifyParams notify;
    window->OnCountChange(notify);
    MOnClickParams click;
    window->OnRandomTypes(click);
    o.settingsNormal.stepQuantization = 4;
    window->OnQuantizationChange(notify);
    window->OnCancel(click);
    EXPECT_EQ(o.settingsNormal.stepCount, 8);
    EXPECT_EQ(o.editedNormal.stepValues[2], 0.5);
    EXPECT_EQ(o.processingNormal.stepValues[2], 0.5) << "the processing copy follows";
    // All 32 shapes are compared, since the count had been raised to 20 before the shapes were
    // randomised and slots past the original 8 may have changed too.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(o.settingsNormal.stepTypes[i], i % 5) << i;
    // The quantization is not among the backups, so the 4 set before Cancel stays.
    EXPECT_EQ(o.settingsNormal.stepQuantization, 4);
}

// The randomisers' outputs for seeded generators, from the Python twin.
TEST(MStepSequencerEditorTest, RandomisersFollowTheSharedGenerator)
{
    std::ifstream reference(DRIFT_STEP_RANDOM_REFERENCE);
    ASSERT_TRUE(reference.good()) << DRIFT_STEP_RANDOM_REFERENCE;
    auto& generator = MRandT<MRandBase, unsigned int>::Global;
    // The generator is global to the program. Its seed is put back at the end so that the seeding
    // here does not leak into whatever draws from it next; an ASSERT added between the two would
    // return early and skip that.
    std::uint64_t const saved = generator.GetSeed();
    MControlTestRig rig(MVector2DT<int>{200, 200});
    Generator g;
    // Matches the 16 numbers that are read from each reference line.
    g.oscillator.settingsNormal.stepCount = 16;
    std::unique_ptr<Editor> window(g.Open(*rig.Window));
    std::string line;
    int cases = 0;
    // A line holds the kind, the seed and the quantization, followed by 16 expected results. Any
    // kind other than "values" is taken as a shapes case.
    while (std::getline(reference, line))
    {
        std::istringstream in(line);
        std::string kind;
        std::uint64_t seed = 0;
        int q = 0;
        in >> kind >> seed >> q;
        g.oscillator.settingsNormal.stepQuantization = q;
        // Seeded immediately before the randomiser runs, so draws made while the window was built
        // cannot shift the sequence.
        generator.SetSeed(seed);
        MOnClickParams click;
        if (kind == "values")
        {
            window->OnRandomValues(click);
            for (int i = 0; i < 16; ++i)
            {
                double expected = 0;
                in >> expected;
                // The expected number is narrowed to float and widened again because the stored
                // values have float precision; only then can the comparison be exact.
                EXPECT_EQ(g.oscillator.editedNormal.stepValues[i], double(float(expected))) << seed << " " << i;
            }
            // Index 16 is the first slot past the count and still holds the 0.5 that even slots
            // start with.
            EXPECT_EQ(g.oscillator.editedNormal.stepValues[16], 0.5) << "beyond the count";
        }
        else
        {
            window->OnRandomTypes(click);
            for (int i = 0; i < 16; ++i)
            {
                int expected = 0;
                in >> expected;
                EXPECT_EQ(g.oscillator.settingsNormal.stepTypes[i], expected) << seed << " " << i;
            }
        }
        ++cases;
    }
    // Guards against an empty or cut-off reference file, with which the loop would pass without
    // comparing anything.
    EXPECT_GE(cases, 3);
    generator.SetSeed(saved);
}

TEST(MStepSequencerEditorTest, QuantizedRandomValuesAndTheLevelAxis)
{
    MControlTestRig rig(MVector2DT<int>{200, 200});
    Generator g;
    g.oscillator.settingsNormal.stepCount = 32;
    std::unique_ptr<Editor> window(g.Open(*rig.Window));
    g.oscillator.settingsNormal.stepQuantization = 5;
    MOnNotifyParams notify;
    // Writing the setting alone does not reach the graph; this handler passes the quantization on
    // and swaps the percent axis for the level axis.
    window->OnQuantizationChange(notify);
    EXPECT_EQ(window->graph.quantization, 5);
    EXPECT_EQ(window->graphEditor->yAxis, &window->levelAxis);
    EXPECT_EQ(Labels(window->levelAxis), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    // Five levels are spread evenly over 0 to 1 on the axis, so level 3 sits at 3 / 4 = 0.75.
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(window->levelAxis.items[i]->value, i / 4.0);
    std::set<double> seen;
    MOnClickParams click;
    // Four rounds of 32 steps give 128 draws. If the five levels are equally likely, the chance of
    // missing one is about 5 * 0.8^128, near 2e-12, so the test needs no fixed seed.
    for (int round = 0; round < 4; ++round)
    {
        window->OnRandomValues(click);
        for (int i = 0; i < 32; ++i)
            seen.insert(g.oscillator.editedNormal.stepValues[i]);
    }
    // Equality of the sets checks both directions: every level k / 2 - 1 for k from 0 to 4 turns
    // up, and no value falls between levels.
    EXPECT_EQ(seen, (std::set<double>{-1, -0.5, 0, 0.5, 1}));
}

TEST(MStepSequencerEditorTest, BaseOnZeroPercentAxesAndTheBaseValueReset)
{
    MControlTestRig rig(MVector2DT<int>{200, 200});
    Generator g;
    std::unique_ptr<Editor> window(g.Open(*rig.Window));
    EXPECT_EQ(window->graphEditor->yAxis, &window->percentAxis);
    std::vector<std::string> const off = Labels(window->percentAxis, true);
    ASSERT_FALSE(off.empty());
    EXPECT_EQ(off.front(), "-100%");
    EXPECT_EQ(off.back(), "100%");
    EXPECT_EQ(window->graphEditor->rangeMinY, -1);
    // With the base on the lowest value the graph covers 0 to 1 instead of -1 to 1, and the labels
    // must change with it. The handler has to be called after the setting is written.
    g.oscillator.settingsNormal.stepBaseLowest = 1;
    MOnItemParams<MCaptionButton*> item;
    window->OnStepBaseLowest(item);
    std::vector<std::string> const on = Labels(window->percentAxis, true);
    EXPECT_EQ(on, (std::vector<std::string>{"0%", "20%", "40%", "60%", "80%", "100%"}));
    EXPECT_EQ(window->graphEditor->rangeMinY, 0);
    // A caller's base value lasts until the next count change.
    window->graph.baseValue = 0.25;
    MOnNotifyParams notify;
    window->OnCountChange(notify);
    EXPECT_EQ(window->graph.baseValue, 0);
}

TEST(MStepSequencerEditorTest, TheQuantizationKnobShowsOffAtOne)
{
    int q = 1;
    // The value reads and writes the local q through its storage, so assigning q is enough to
    // change the text it gives.
    MValueIntWithSpecialValue0 value(MTypeStorage<int, int>(&q), 1, 100);
    value.specialValue = 1;
    value.specialText = "Off";
    EXPECT_EQ(Str(value.GetText_()), "Off");
    q = 2;
    EXPECT_EQ(Str(value.GetText_()), "2");
    q = 100;
    EXPECT_EQ(Str(value.GetText_()), "100");
    // The argument is an index counted from 0, not a value: index 0 is the minimum 1 and shows
    // "Off", index 1 is the value 2.
    EXPECT_EQ(Str(value.GetAvailableValueContent(0).GetText()), "Off");
    EXPECT_EQ(Str(value.GetAvailableValueContent(1).GetText()), "2");
}

TEST(MStepSequencerEditorTest, PresetsWriteAndLimitWhatTheyRead)
{
    MControlTestRig rig(MVector2DT<int>{200, 200});
    Generator g;
    MOscillator& o = g.oscillator;
    std::unique_ptr<Editor> window(g.Open(*rig.Window));
    Changes changes;
    window->OnChange.Add(&changes, &Changes::On);
    {
        MXmlItem preset;
        ASSERT_TRUE(window->SavePreset(preset, 0, *window, 1, MStringT<60>("Steps")));
        EXPECT_EQ(Str(preset.GetAttribute(Key("Count"), MStringT<60>())), "8");
        // A quantization of 1 is left out when saving, which fits loading, where an absent
        // attribute gives 1.
        EXPECT_FALSE(preset.HasAttribute(Key("Quantization")));
        // All 32 values are saved whatever the count, unlike the shapes, which stop at the count.
        for (int i = 0; i < 32; ++i)
            EXPECT_TRUE(preset.HasAttribute(Key(("Item" + std::to_string(i)).c_str()))) << i;
        // Only shapes other than 0 are written, so of the 8 steps numbers 0 and 5 have no
        // attribute. Loading fills the gap with 0.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(preset.HasAttribute(Key(("Types" + std::to_string(i)).c_str())), i % 5 != 0) << i;
        EXPECT_FALSE(preset.HasAttribute(Key("Types8"))) << "beyond the count";
    }
    {
        MXmlItem preset;
        preset.SetAttribute(Key("Count"), MVariant(6));
        // Far above the limit of 100 on purpose: the level axis has one item per level, so an
        // unlimited number would mean building two billion items.
        preset.SetAttribute(Key("Quantization"), MVariant(2000000000));
        preset.SetAttribute(Key("Item0"), MVariant(0.25));
        // One shape above the range and one below it, to be held at 36 and 0.
        preset.SetAttribute(Key("Types3"), MVariant(99));
        preset.SetAttribute(Key("Types4"), MVariant(-3));
        // A value may also sit in a sub-item's "value" attribute as text, here with a decimal
        // comma; "0,5" must load as 0.5.
        preset.AddSubItem(MStringT<60>("Item7"))->SetAttribute(Key("value"), MVariant(MStringT<60>("0,5")));
        // Gives slot 9 a value that is not 0, so that the reset of an absent item can be seen.
        o.editedNormal.stepValues[9] = 0.75;
        ASSERT_TRUE(window->LoadPreset(preset, nullptr));
        EXPECT_EQ(o.settingsNormal.stepCount, 6);
        EXPECT_EQ(o.settingsNormal.stepQuantization, 100);
        EXPECT_EQ(window->levelAxis.items.GetCount(), 100);
        EXPECT_EQ(o.editedNormal.stepValues[0], 0.25);
        EXPECT_EQ(o.editedNormal.stepValues[7], 0.5);
        EXPECT_EQ(o.editedNormal.stepValues[9], 0.0) << "an absent item loads 0";
        EXPECT_EQ(o.settingsNormal.stepTypes[3], 36);
        EXPECT_EQ(o.settingsNormal.stepTypes[4], 0);
        EXPECT_EQ(o.settingsNormal.stepTypes[1], 0) << "an absent shape loads 0";
        // Slot 7 lies past the loaded count of 6 and keeps 7 % 5 = 2. The values behave
        // differently: slot 9 is also past the count and was reset.
        EXPECT_EQ(o.settingsNormal.stepTypes[7], 2) << "beyond the count, untouched";
        EXPECT_GE(changes.count, 1);
    }
    {
        // Loaded into the same window, which still has 100 levels, so the return to quantization 1
        // must also bring the percent axis back.
        MXmlItem preset;
        preset.SetAttribute(Key("Count"), MVariant(1));
        ASSERT_TRUE(window->LoadPreset(preset, nullptr));
        EXPECT_EQ(o.settingsNormal.stepCount, 2);
        EXPECT_EQ(o.settingsNormal.stepQuantization, 1) << "no Quantization: Off";
        EXPECT_EQ(window->graphEditor->yAxis, &window->percentAxis);
    }
}

// An LFO-like thread renders the generator (trying the lock, as the audio
// thread does) while the window pushes its steps: the copy and the render
// never overlap.
TEST(MStepSequencerEditorTest, FullUpdateWaitsForARenderingThread)
{
    MControlTestRig rig(MVector2DT<int>{200, 200});
    Generator g;
    std::unique_ptr<Editor> window(g.Open(*rig.Window));
    std::atomic<bool> stop{false};
    std::atomic<int> renders{0};
    std::thread lfo(
        [&]
        {
            MSynchronizer* const lock = g.oscillator.GetRenderLock();
            while (!stop.load())
            {
                // The thread tries the lock and simply goes round again when the window holds it,
                // so it never blocks on the window's copy.
                if (lock->Enter(false, 1, false))
                {
                    // The window stores v and -v in these two steps, so a complete copy sums to 0.
                    // A copy caught halfway, say a new 0.5 beside an old 0.25, would give 0.75.
                    double const sum =
                        g.oscillator.processingNormal.stepValues[0] + g.oscillator.processingNormal.stepValues[1];
                    EXPECT_EQ(sum, 0.0);
                    lock->Exit(1);
                    renders.fetch_add(1);
                }
            }
        });
    MOnClickParams click;
    for (int round = 0; round < 20; ++round)
    {
        // The magnitude changes from round to round as well as the sign, so a mix of two rounds
        // cannot cancel out by chance.
        double const v = round % 2 ? 0.5 : -0.25;
        g.oscillator.editedNormal.stepValues[0] = v;
        g.oscillator.editedNormal.stepValues[1] = -v;
        // Copies the edited values to the processing ones under the render lock. The two writes
        // before it need no lock, since the other thread reads only the processing copy.
        window->FullUpdate();
    }
    // The 20 rounds may finish before the thread has taken the lock once; waiting for a render
    // ensures that the sum was checked at least once.
    while (renders.load() == 0)
        std::this_thread::yield();
    // Must come before the join, as the thread leaves its loop only when it sees this flag.
    stop = true;
    lfo.join();
}
} // namespace MStepSequencerEditorTest
