// The signal generator editor on the headless rig: its fresh state, the
// mode buttons, the conversion, the quick shapes, the shape menu and its
// cached pictures, the harmonics axis, the window toggles, the harmonics
// randomiser, the coalesced change notification, the window state and the
// forwarding of one knob change.
#include "graphs/oscillator/MOscillatorEditor.h"

#include "DriftBuildPaths.h"
#include "bitmap/MBitmap.h"
#include "color/MColor.h"
#include "content/MContent.h"
#include "controls/MButton.h"
#include "controls/MContainer.h"
#include "controls/MControlValue.h"
#include "controls/MKnob.h"
#include "core/MControl.h"
#include "core/MControlType.h"
#include "core/MWindows.h"
#include "events/MEvent.h"
#include "graphs/MGraphEditor.h"
#include "graphs/envelope/MOscillatorEnvelopeEditor.h"
#include "graphs/oscillator/MOscillatorEditorAdvanced.h"
#include "graphs/oscillator/MOscillatorEditorHarmonicsGenerator.h"
#include "graphs/oscillator/MOscillatorViewer.h"
#include "help/MDocumentationContext.h"
#include "menus/MMenuItem.h"
#include "menus/MMenu.h"
#include "modulators/MOscillator.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MRecordingWindowSystem.h"
#include "support/gui/MTestText.h"
#include "text/MString.h"
#include "values/MValueNumber.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace MOscillatorEditorTest
{
using MTestText::Str;

// Counts how often an event reaches it and ignores the parameters. The tests compare exact counts,
// so a handler that runs twice fails a test just as one that never runs.
struct Counter : MEventTarget
{
    void On(MOnNotifyParams&) { ++count; }
    int count = 0;
};

// An editor of 600 x 400 in a window of the same size.
struct Fixture
{
    // The editor is built on the rig's window, so the rig has to exist first. The fixture keeps
    // only a reference to the editor and never deletes it; a test that deletes its editor builds
    // one by hand instead.
    Fixture() : rig({600, 400}), editor(*new MOscillatorEditor(*rig.Window, MStringT<60>("Generator")))
    {
        // Automatic sizing goes off before the size is set, so the 600 x 400 is not replaced by a
        // size worked out from the content.
        editor.Set(MControl::ControlFlag::AutoSize, false);
        editor.Size = {600, 400};
        // The listener is added before Initialize, so an announcement made during start-up would
        // be counted too. Tests that expect exactly one change after one click therefore also
        // require a silent start.
        editor.OnChange.Add(&changes, &Counter::On);
        rig.Initialize();
    }
    MOscillator& Osc() { return editor.GetOscillator(); }
    // Returns a reference, so a missing id cannot be reported as null. It throws with the id in
    // the message, which ends the test at the lookup instead of at a later null access.
    MControl& Find(char const* id)
    {
        MControl* const control = MDialogScript::Find(editor, id);
        if (control == nullptr)
            throw std::runtime_error(std::string("no control ") + id);
        return *control;
    }
    // Calls an editor handler directly, with the given control as the one the event is about, so
    // no mouse input has to be simulated. Some tests pass nullptr where the handler has to work
    // without a control.
    void Notify(void (MOscillatorEditor::*handler)(MOnNotifyParams&), MControl* control)
    {
        MOnNotifyParams params(nullptr, control);
        (editor.*handler)(params);
    }
    // Members are initialised in the order of declaration, and the editor's initialiser uses
    // rig.Window. Moving the rig below the editor would read a window that is not constructed yet.
    MControlTestRig rig;
    MOscillatorEditor& editor;
    Counter changes;
};

// Collects the axis texts in item order, so that index i of the result belongs to axis.items[i].
std::vector<std::string> Labels(MAxisRendererList& axis)
{
    std::vector<std::string> texts;
    for (int i = 0; i < axis.items.GetCount(); ++i)
        texts.push_back(Str(axis.items[i]->content.GetText()));
    return texts;
}

TEST(MOscillatorEditorTest, AFreshEditorShowsTheNormalMode)
{
    Fixture f;
    EXPECT_EQ(f.editor.ControlType, MControlType::Display);
    EXPECT_EQ(f.editor.DetectResizability(), 3);
    EXPECT_FALSE(f.editor.Has(MControl::ControlFlag::TabStop));
    EXPECT_TRUE(f.editor.normalModeButton->IsSwitched());
    EXPECT_FALSE(f.editor.harmonicsModeButton->IsSwitched());
    EXPECT_TRUE(f.editor.normalPanel->IsVisibleButMayBeEmpty());
    EXPECT_FALSE(f.editor.harmonicsPanel->IsVisibleButMayBeEmpty());
    EXPECT_TRUE(f.editor.convertButton->IsEnabled());
    EXPECT_EQ(f.Osc().mode, MOscillatorMode::Normal);
    // Position 5.0 is the sine, the same value the "sin" quick shape sets. With the three depths
    // at zero below, a fresh generator is a plain sine, which the conversion test relies on.
    EXPECT_EQ(f.Osc().editedNormal.shapePosition, 5.0);
    EXPECT_EQ(f.Osc().editedNormal.envelopeDepth, 0.0);
    EXPECT_EQ(f.Osc().editedNormal.stepDepth, 0.0);
    EXPECT_EQ(f.Osc().editedNormal.smoothness, 0.0);
    EXPECT_EQ(f.Osc().harmonicCount, 32);
    EXPECT_EQ(f.editor.viewer->ID, MStringT<60>("Viewer"));
    EXPECT_EQ(f.editor.normalPanel->ClientControl, f.editor.viewer);
    // Every named control of the tree.
    for (char const* id : {"ModeShape",     "ConvertToHarmonics",
                           "ModeHarmonics", "ModeNormal",
                           "Trackers",      "Shape",
                           "sin",           "tri",
                           "rect",          "saw",
                           "Custom",        "CustomShapeDepth",
                           "Step",          "StepDepth",
                           "Smooth",        "Advanced",
                           "Presets",       "Randomize",
                           "Harmonics",     "HarmonicsLabel",
                           "Generator",     "Random",
                           "Magnitudes",    "Phases",
                           "GraphName"})
        EXPECT_NE(MDialogScript::Find(f.editor, id), nullptr) << id;
    // The knobs and their values.
    EXPECT_FALSE(f.editor.shapeKnob->HasOption(MControlValue::Option::ValueText));
    EXPECT_FALSE(f.editor.shapeKnob->TextEditing);
    EXPECT_TRUE(f.editor.customKnob->TextEditing);
    // The range 0 to 15 spans the sixteen shapes of the menu, whose items carry the values 0 to
    // 15. The position is a real number, so values between two shapes, such as 7.37, are accepted
    // as well.
    EXPECT_EQ(f.editor.shapeValue.GetMinimum(), 0.0);
    EXPECT_EQ(f.editor.shapeValue.GetMaximum(), 15.0);
    for (MValuePercents* value : {&f.editor.customValue, &f.editor.stepValue, &f.editor.smoothValue})
    {
        EXPECT_EQ(value->GetMinimum(), 0.0);
        EXPECT_EQ(value->GetMaximum(), 1.0);
    }
    // The harmonics editors are partly plain.
    for (MGraphEditor* graphs : {f.editor.harmonics.magnitudesEditor, f.editor.harmonics.phasesEditor})
    {
        EXPECT_EQ(graphs->ControlType, MControlType::NoBackground);
        EXPECT_FALSE(graphs->HasFlag(MGraphEditor::ZoomerXOn));
        EXPECT_FALSE(graphs->HasFlag(MGraphEditor::ZoomerYOn));
        EXPECT_FALSE(graphs->HasFlag(MGraphEditor::AxisX));
        EXPECT_TRUE(graphs->HasFlag(MGraphEditor::GridX));
        EXPECT_EQ(graphs->subdivisionsX, 0);
        // Both graphs point at the same axis object, so rebuilding that one list relabels the
        // magnitudes and the phases together.
        EXPECT_EQ(graphs->xAxis, &f.editor.harmonics.harmonicsAxis);
    }
    // The four masks, drawn at half their size.
    for (MAlphaMask* mask : {&f.editor.sineMask, &f.editor.triangleMask, &f.editor.rectangleMask, &f.editor.sawMask})
    {
        // The stored mask has twice the drawn resolution: 32 x 22 pixels with a divisor of 2 cover
        // 16 x 11 on screen. The pixel test at the end of the file uses the stored coordinates.
        EXPECT_EQ(mask->Width, 32);
        EXPECT_EQ(mask->Height, 22);
        EXPECT_EQ(int(mask->ScaleDivisor), 2);
    }
}

TEST(MOscillatorEditorTest, TheModeButtonsSwitchThePanelsAndKeepTheSize)
{
    Fixture f;
    // Taken before the first switch, because the two panels hold different controls and swapping
    // them must not make the editor resize itself.
    MVector2DT<int> const size = f.editor.Size;
    f.Notify(&MOscillatorEditor::OnModeChange, f.editor.harmonicsModeButton);
    EXPECT_EQ(f.Osc().mode, MOscillatorMode::Harmonics);
    EXPECT_FALSE(f.editor.normalPanel->IsVisibleButMayBeEmpty());
    EXPECT_TRUE(f.editor.harmonicsPanel->IsVisibleButMayBeEmpty());
    // The conversion leads from the shape to the harmonics, so its button is off while the
    // harmonics are already being edited and comes back with the normal mode.
    EXPECT_FALSE(f.editor.convertButton->IsEnabled());
    EXPECT_TRUE(f.editor.harmonicsModeButton->IsSwitched());
    EXPECT_FALSE(f.editor.normalModeButton->IsSwitched());
    EXPECT_EQ(f.editor.Size, size);
    // One click gives one announcement, although it changes the mode, both panels and three
    // buttons.
    EXPECT_EQ(f.changes.count, 1);
    // The button already on stays on and keeps the mode.
    f.Notify(&MOscillatorEditor::OnModeChange, f.editor.harmonicsModeButton);
    EXPECT_EQ(f.Osc().mode, MOscillatorMode::Harmonics);
    EXPECT_TRUE(f.editor.harmonicsModeButton->IsSwitched());
    f.Notify(&MOscillatorEditor::OnModeChange, f.editor.normalModeButton);
    EXPECT_EQ(f.Osc().mode, MOscillatorMode::Normal);
    EXPECT_TRUE(f.editor.normalModeButton->IsSwitched());
    EXPECT_TRUE(f.editor.convertButton->IsEnabled());
}

TEST(MOscillatorEditorTest, ConvertingASineGivesItsFundamental)
{
    Fixture f;
    // Starts from the fresh sine, whose spectrum is known: a single harmonic at full level.
    f.Notify(&MOscillatorEditor::OnConvertShapeToHarmonics, f.editor.convertButton);
    EXPECT_EQ(f.Osc().mode, MOscillatorMode::Harmonics);
    EXPECT_TRUE(f.editor.harmonicsPanel->IsVisibleButMayBeEmpty());
    EXPECT_FALSE(f.editor.convertButton->IsEnabled());
    // The axis follows the converted count of harmonics.
    EXPECT_EQ(f.editor.harmonics.harmonicsAxis.items.GetCount(), f.Osc().harmonicCount + 1);
    // The bar graphs show the converted levels: a sine is its fundamental.
    {
        MOscillatorEditor::HarmonicsGraph& graph = f.editor.harmonics.magnitudesGraph;
        // An assertion and not an expectation, because bar 0 is read next. It also keeps the loop
        // over the higher bars from passing without having looked at one.
        ASSERT_GT(graph.BarCount(), 2);
        // Bar 0 stands for harmonic 1, so it carries the whole sine. The higher bars only have to
        // stay below 0.05, which leaves room for small residues of the analysis.
        EXPECT_NEAR(graph.GetBarValue(0), 1.0, 1e-3);
        for (int bar = 1; bar < graph.BarCount(); ++bar)
            EXPECT_LT(graph.GetBarValue(bar), 0.05) << bar;
    }
}

TEST(MOscillatorEditorTest, TheQuickShapesSetTheirExactPositions)
{
    struct Case
    {
        char const* id;
        double position;
    } const cases[] = {{"sin", 5.0}, {"tri", 1.0}, {"rect", 11.0}, {"saw", 13.0}};
    Fixture f;
    Counter shapeEvents;
    // A second listener on the generator's own parameter event, beside the editor's OnChange in
    // the fixture. A quick shape has to reach both, once each.
    f.Osc().parameterEvents.shapePosition.Add(&shapeEvents, &Counter::On);
    int runs = 0;
    for (Case const& c : cases)
    {
        // Moved to a position that belongs to none of the four shapes before every click. Without
        // this the first case would start at 5.0, the sine's own position, and would pass even if
        // the handler did nothing.
        f.Osc().editedNormal.shapePosition = 7.37;
        f.Notify(&MOscillatorEditor::OnSetShape, &f.Find(c.id));
        EXPECT_EQ(f.Osc().editedNormal.shapePosition, c.position) << c.id;
        // The expected count is raised here and used again unchanged on the next line, so the
        // order of these two checks matters.
        EXPECT_EQ(shapeEvents.count, ++runs) << c.id;
        EXPECT_EQ(f.changes.count, runs) << c.id;
    }
    // The knob's value keeps two decimals.
    f.editor.shapeValue.SetValue(3.456);
    // 3.456 is rounded to 3.46 on its way into the generator. The small tolerance is for the
    // binary representation of 3.46, not for a different rounding.
    EXPECT_NEAR(f.Osc().editedNormal.shapePosition, 3.46, 1e-12);
}

TEST(MOscillatorEditorTest, TheShapeMenuReusesItsPicturesAndSetsTheChosenShape)
{
    Fixture f;
    f.Notify(&MOscillatorEditor::OnContextMenu, f.editor.viewer);
    // This pointer is used only until the menu is opened again. Afterwards the test works with the
    // second menu and compares nothing but the pictures, which the editor keeps.
    MMenu* const first = f.editor.GetShapeMenu();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ID, MStringT<60>("SignalTypeMenu"));
    EXPECT_EQ(first->ColumnCount, 4);
    ASSERT_EQ(first->GetItemCount(), 16);
    // Holds the raw addresses of the first round. Equal addresses after the second opening show
    // that the pictures were reused and not drawn again.
    MBitmap* pictures[16];
    for (int s = 0; s < 16; ++s)
    {
        pictures[s] = f.editor.shapePictures[s].get();
        ASSERT_NE(pictures[s], nullptr) << s;
        // Odd sizes give each picture one true middle row and column. With a height of 21, for
        // example, row 21 / 2 = 10 has ten rows on either side.
        EXPECT_EQ(pictures[s]->Width % 2, 1);
        EXPECT_EQ(pictures[s]->Height % 2, 1);
        MMenuItem* const item = first->GetMenuItem(s);
        ASSERT_NE(item, nullptr);
        // The item's value is the shape's index, and the handler takes the same number back as the
        // shape position: the item with value 13 leads to position 13.0.
        EXPECT_EQ(item->Value, s);
        EXPECT_EQ(Str(item->Content.GetText()), MOscillator::TypeNames[s]);
        EXPECT_EQ(item->Content.GetData()->Side, MSide::Bottom);
        EXPECT_EQ(int(item->Content.GetTextFlags()), 25);
    }
    f.Notify(&MOscillatorEditor::OnContextMenu, f.editor.shapeKnob);
    MMenu* const second = f.editor.GetShapeMenu();
    ASSERT_NE(second, nullptr);
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ(f.editor.shapePictures[s].get(), pictures[s]) << s;
    // No choice and values beyond 99 are ignored; "Saw" is chosen.
    for (long long ignored : {-1LL, 100LL})
    {
        // The result is written by hand in place of a user's choice, and the menu is then passed
        // to the handler as the control.
        second->Result = ignored;
        f.Notify(&MOscillatorEditor::OnContextMenuHandler, second);
        EXPECT_EQ(f.Osc().editedNormal.shapePosition, 5.0) << ignored;
    }
    // Covers everything up to here: neither opening the menu twice nor the two ignored results may
    // announce a change.
    EXPECT_EQ(f.changes.count, 0);
    second->Result = 13;
    f.Notify(&MOscillatorEditor::OnContextMenuHandler, second);
    EXPECT_EQ(f.Osc().editedNormal.shapePosition, 13.0);
    // The knob's value has to follow the generator, otherwise the knob would still show the old
    // position after a choice from the menu.
    EXPECT_EQ(f.editor.shapeValue.GetValue(), 13.0);
    EXPECT_EQ(f.changes.count, 1);
}

TEST(MOscillatorEditorTest, TheHarmonicsAxisLabelsEveryHarmonic)
{
    Fixture f;
    // The smallest count, a large one and the default. Going from 256 down to 32 also shows that
    // surplus items are removed and not just new ones added.
    for (int n : {1, 256, 32})
    {
        f.Osc().harmonicCount = n;
        // The count was written straight into the generator, so the handler has to take it from
        // there and rebuild the axis and both graphs from it.
        f.Notify(&MOscillatorEditor::OnHarmonicsCountChange, f.editor.harmonicsPanel);
        MAxisRendererList& axis = f.editor.harmonics.harmonicsAxis;
        ASSERT_EQ(axis.items.GetCount(), n + 1) << n;
        std::vector<std::string> const labels = Labels(axis);
        for (int i = 0; i <= n; ++i)
        {
            EXPECT_EQ(labels[std::size_t(i)], std::to_string(i));
            // The labels are spread evenly over 0 to 1: with 32 harmonics the label 8 sits at 8 /
            // 32 = 0.25, and the last one at exactly 1.
            EXPECT_NEAR(axis.items[i]->value, double(i) / n, 1e-12);
        }
        // There is one bar per harmonic but one label more, because the axis also carries the 0 at
        // its left end.
        EXPECT_EQ(f.editor.harmonics.magnitudesGraph.BarCount(), n);
        EXPECT_EQ(f.editor.harmonics.phasesGraph.BarCount(), n);
    }
}

TEST(MOscillatorEditorTest, TheEditButtonsOpenAndCloseTheirWindows)
{
    Fixture f;
    struct Case
    {
        void (MOscillatorEditor::*handler)(MOnNotifyParams&);
        // Lambdas without captures convert to plain function pointers, which gives both getters
        // one common signature in the table.
        MControl* (*window)(MOscillatorEditor&);
    } const cases[] = {
        {&MOscillatorEditor::OnEditEnvelope,
         [](MOscillatorEditor& e) -> MControl*
         {
             return e.GetCustomShapeWindow();
         }},
        {&MOscillatorEditor::OnEditStep,
         [](MOscillatorEditor& e) -> MControl*
         {
             return e.GetStepWindow();
         }},
    };
    for (Case const& c : cases)
    {
        f.Notify(c.handler, nullptr);
        MControl* const opened = c.window(f.editor);
        ASSERT_NE(opened, nullptr);
        EXPECT_TRUE(opened->IsVisibleButMayBeEmpty());
        Counter destroyed;
        // Added while the window is open, so the next click is seen to destroy it. This is the
        // difference from the kept windows further down, which are only hidden.
        opened->OnDestroy.Add(&destroyed, &Counter::On);
        f.Notify(c.handler, nullptr);
        // The editor has to forget the pointer when the window goes. A stale one would make the
        // next click treat a destroyed window as open.
        EXPECT_EQ(c.window(f.editor), nullptr);
        EXPECT_EQ(destroyed.count, 1);
        // A third click opens a new one.
        f.Notify(c.handler, nullptr);
        EXPECT_NE(c.window(f.editor), nullptr);
    }
    // rfind with position 0 can match only at the very start of the text, so a result of 0 means
    // that the help begins with this sentence, whatever follows it.
    EXPECT_EQ(Str(f.editor.GetStepWindow()->Help)
                  .rfind("<name>Signal generator step sequencer editor</name> controls the step sequencer shape.", 0),
              0u);
    // A change in a window reaches the editor's listeners.
    int const before = f.changes.count;
    // The step window is still open here, because the last pass of the loop ended with its third
    // click.
    f.editor.GetStepWindow()->ExecuteOnChangeImmediately();
    EXPECT_EQ(f.changes.count, before + 1);
}

// The two kept windows: the button, the window it keeps and its id.
struct KeptWindow
{
    void (MOscillatorEditor::*handler)(MOnNotifyParams&);
    // These getters already return MControl*, so pointers to the members can be stored directly,
    // without the lambdas of the table above.
    MControl* (MOscillatorEditor::*window)() const;
    char const* id;
    char const* caption;
};

// The documentation test picks its entries by index, 0 for the advanced settings and 1 for the
// harmonics generator, so the order of this table has to stay.
KeptWindow const keptWindows[] = {
    {&MOscillatorEditor::OnAdvancedSettings, &MOscillatorEditor::GetAdvancedWindow, "SignalGenerator_AdvancedSettings",
     "Advanced settings"},
    {&MOscillatorEditor::OnHarmonicsRandomizer, &MOscillatorEditor::GetGeneratorWindow,
     "SignalGenerator_Harmonics_Generator", "Harmonics generator"},
};

// Whether the window registry lists a window of that id.
bool Registered(char const* id)
{
    // The registry pointer may be null. The loop condition tests it before reading the count, and
    // the function then answers false, as for an empty registry.
    MWindows* const registry = MWindows::Instance;
    for (int i = 0; registry != nullptr && i < registry->Windows.GetCount(); ++i)
        if (Str(registry->Windows[i]->ID) == id)
            return true;
    return false;
}

TEST(MOscillatorEditorTest, AKeptWindowIsShownHiddenAndShownAgain)
{
    Fixture f;
    // Texts that take room: a window without a size yet is shown by every
    // click.
    ASSERT_TRUE(f.rig.LoadFonts());
    for (KeptWindow const& c : keptWindows)
    {
        SCOPED_TRACE(c.id);
        // The getter must not build the window as a side effect: it returns null until the
        // button's handler has run once.
        EXPECT_EQ((f.editor.*c.window)(), nullptr) << "built on the first click only";
        f.Notify(c.handler, nullptr);
        MControl* const window = (f.editor.*c.window)();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Str(window->ID), c.id);
        EXPECT_EQ(Str(window->Caption), c.caption);
        // The window is top level, so it is not laid out inside the editor, yet it is owned by the
        // window the editor sits in.
        EXPECT_TRUE(window->IsTopLevel());
        EXPECT_EQ(window->OwnerWindow, f.rig.Window.get()) << "owned by the editor's window";
        EXPECT_TRUE(window->IsVisibleButMayBeEmpty());
        EXPECT_TRUE(Registered(c.id));
        EXPECT_GT(window->Size.x, 0);
        EXPECT_GT(window->Size.y, 0);
        Counter destroyed;
        window->OnDestroy.Add(&destroyed, &Counter::On);
        f.Notify(c.handler, nullptr);
        // Hiding keeps the object: the getter still returns the same pointer, and so the window's
        // contents survive until it is shown again.
        EXPECT_EQ((f.editor.*c.window)(), window);
        EXPECT_FALSE(window->IsVisibleButMayBeEmpty());
        f.Notify(c.handler, nullptr);
        EXPECT_EQ((f.editor.*c.window)(), window);
        EXPECT_TRUE(window->IsVisibleButMayBeEmpty());
        // Closed by its own "Close", the next click shows it again.
        window->CloseWindow();
        // Closing hides this window instead of destroying it. The editor must notice the hidden
        // state on the next click, or that click would hide the window a second time instead of
        // showing it.
        EXPECT_FALSE(window->IsVisibleButMayBeEmpty());
        f.Notify(c.handler, nullptr);
        EXPECT_EQ((f.editor.*c.window)(), window);
        EXPECT_TRUE(window->IsVisibleButMayBeEmpty());
        EXPECT_EQ(destroyed.count, 0);
        // The counter is local to this pass while the window lives on after it, so the listener is
        // taken off before the counter goes out of scope.
        window->OnDestroy.Delete(&destroyed);
    }
}

TEST(MOscillatorEditorTest, DestroyingTheEditorDestroysItsShownWindows)
{
    MControlTestRig rig({600, 400});
    // Built without the fixture, because this test deletes the editor itself and the fixture would
    // be left with a dead reference.
    auto* const editor = new MOscillatorEditor(*rig.Window, MStringT<60>("Generator"));
    rig.Initialize();
    Counter destroyed;
    for (KeptWindow const& c : keptWindows)
    {
        MOnNotifyParams params(nullptr, nullptr);
        (editor->*c.handler)(params);
        MControl* const window = (editor->*c.window)();
        ASSERT_NE(window, nullptr);
        // One counter serves both windows, so the expected total of 2 stands for one destruction
        // of each.
        window->OnDestroy.Add(&destroyed, &Counter::On);
        ASSERT_TRUE(window->IsVisibleButMayBeEmpty());
    }
    // A change of the advanced window still waiting for the event processor
    // goes with the window.
    static_cast<MOscillatorEditorAdvanced*>(editor->GetAdvancedWindow())->CustomSampleChanged();
    delete editor;
    EXPECT_EQ(destroyed.count, 2);
    for (KeptWindow const& c : keptWindows)
        EXPECT_FALSE(Registered(c.id)) << c.id;
    // The owner window must drop its entries as well, otherwise it would keep pointers to windows
    // that no longer exist.
    EXPECT_EQ(rig.Window->OwnedWindows.GetCount(), 0);
    // Runs the event processing after the deletion. The change queued above would surface here if
    // it had outlived its window.
    rig.Pump();
}

// A change in either window reaches the editor: without a parameter
// extension the generator is rendered at once and the editor's listeners
// are told once.
TEST(MOscillatorEditorTest, AChangeInAKeptWindowReachesTheEditor)
{
    Fixture f;
    f.Notify(&MOscillatorEditor::OnAdvancedSettings, nullptr);
    f.Notify(&MOscillatorEditor::OnHarmonicsRandomizer, nullptr);
    auto* const advanced = static_cast<MOscillatorEditorAdvanced*>(f.editor.GetAdvancedWindow());
    auto* const generator = static_cast<MOscillatorEditorHarmonicsGenerator*>(f.editor.GetGeneratorWindow());
    ASSERT_NE(advanced, nullptr);
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->editor, &f.editor);
    // Works off whatever opening the two windows has queued, so that the counts taken below
    // contain only the changes made by the test.
    f.rig.Pump();

    // "Phase" renders nothing itself: the editor's render brings it into
    // processing.
    auto* const phase = dynamic_cast<MControlValue*>(MDialogScript::Find(*advanced, "Phase"));
    ASSERT_NE(phase, nullptr);
    int before = f.changes.count;
    // The value behind the control is set directly, which changes the edited state without
    // announcing it. The announcement is a separate step, so the test can look at the state
    // between the two.
    auto* const phaseNumber = dynamic_cast<MValueNumber<double, double, 0, 0>*>(phase->Value);
    ASSERT_NE(phaseNumber, nullptr);
    phaseNumber->SetValue(0.25);
    ASSERT_EQ(f.Osc().editedNormal.phase, 0.25);
    // The edited phase has changed while the processing copy still holds the old one. This makes
    // the check after the announcement meaningful: only the render can have brought 0.25 across.
    EXPECT_NE(f.Osc().processingNormal.phase, 0.25);
    phase->ExecuteOnChangeImmediately();
    EXPECT_EQ(f.Osc().processingNormal.phase, 0.25);
    EXPECT_EQ(f.changes.count, before + 1);

    // "Harmonicity" regenerates the harmonics and tells the editor.
    auto* const harmonicity = dynamic_cast<MControlValue*>(MDialogScript::Find(*generator, "Harmonicity"));
    ASSERT_NE(harmonicity, nullptr);
    // Copies the first 32 magnitudes, the default number of harmonics, through a pair of pointers.
    // It has to be a copy, because regenerating overwrites the array in place.
    std::vector<float> const levels(&f.Osc().editedHarmonics.magnitudes[0],
                                    &f.Osc().editedHarmonics.magnitudes[0] + 32);
    before = f.changes.count;
    auto* const harmonicityNumber = dynamic_cast<MValueNumber<double, double, 0, 0>*>(harmonicity->Value);
    ASSERT_NE(harmonicityNumber, nullptr);
    harmonicityNumber->SetValue(-1.0);
    harmonicity->ExecuteOnChangeImmediately();
    EXPECT_EQ(f.changes.count, before + 1);
    // Asks only that the levels differ, not for particular numbers, so the test does not depend on
    // the generator's formula.
    EXPECT_NE(std::vector<float>(&f.Osc().editedHarmonics.magnitudes[0], &f.Osc().editedHarmonics.magnitudes[0] + 32),
              levels);
}

// The documentation of the two buttons: a page of a temporary window of
// each kind, which leaves nothing behind.
TEST(MOscillatorEditorTest, TheKeptWindowsAreDocumentedByTemporaryInstances)
{
    Fixture f;
    ASSERT_TRUE(f.rig.LoadFonts());
    f.rig.gui.system.screenshotSize = {1600, 900};
    std::string const images = f.rig.gui.dataHome.Root() + "/doc/images";
    // The folder is created before the handlers run, and the pictures they write are looked for in
    // it afterwards.
    std::filesystem::create_directories(images);
    using Handler = void (MOscillatorEditor::*)(MOnItemParams<MDocumentationContext*>&);
    struct Case
    {
        Handler handler;
        // A reference into the table of kept windows, which has static storage and so outlives
        // these cases.
        KeptWindow const& window;
    } const cases[] = {
        {&MOscillatorEditor::OnAdvancedSettingsDocumentation, keptWindows[0]},
        {&MOscillatorEditor::OnHarmonicsRandomizerDocumentation, keptWindows[1]},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.window.id);
        MMemoryStream stream;
        MDocumentationContext context;
        context.output = &stream;
        context.imagesFolder = MTestText::Owned(images);
        context.level = 1;
        // Taken before the page is written. The same count afterwards shows that the temporary
        // window left the registry, even if the page ended early with an exception.
        int const windows = MWindows::Instance->Windows.GetCount();
        MOnItemParams<MDocumentationContext*> params(nullptr, &f.editor, 0, &context);
        // The test style draws no picture for the caption's preset buttons,
        // so the page ends there; what comes before it is the window's.
        try
        {
            (f.editor.*c.handler)(params);
        }
        catch (MException const&)
        {
        }
        // Built from the pointer and the size, because the stream's data is raw bytes and need not
        // end with a zero.
        std::string const out(reinterpret_cast<char const*>(stream.GetData()), std::size_t(stream.GetSize()));
        EXPECT_NE(out.find(std::string("<h1>") + c.window.id + "</h1>"), std::string::npos) << out;
        // The page refers to the picture by the relative folder "images/", while the file itself
        // is written to the full path given in the context.
        EXPECT_NE(out.find(std::string("src=\"images/") + c.window.id + ".png\""), std::string::npos) << out;
        EXPECT_TRUE(std::filesystem::exists(images + "/" + c.window.id + ".png"));
        EXPECT_EQ(MWindows::Instance->Windows.GetCount(), windows);
        EXPECT_FALSE(Registered(c.window.id));
        EXPECT_EQ((f.editor.*c.window.window)(), nullptr) << "the kept window is not built by its page";
    }
}

TEST(MOscillatorEditorTest, TwoChangeAnnouncementsRunTheHandlersOnce)
{
    Fixture f;
    // Clears what building the editor may have queued, so that the single run expected below
    // belongs to the two announcements.
    f.rig.Pump();
    Counter changed;
    f.Osc().onReinitialize.Add(&changed, &Counter::On);
    f.Osc().SetChanged();
    f.Osc().SetChanged();
    f.rig.Pump();
    // The second announcement finds the first still waiting and joins it, so the handlers run once
    // when the events are processed.
    EXPECT_EQ(changed.count, 1);
}

TEST(MOscillatorEditorTest, TheRandomButtonWithCommandChangesTheGeneratorSlightly)
{
    Fixture f;
    MControl& random = f.Find("Random");
    // Copies ten settings of the harmonics generator and its seed by value, so that the states
    // before and after a click can be compared.
    struct Snapshot
    {
        explicit Snapshot(MOscillator& o)
            : values{o.editedHarmonics.harmonicity, o.editedHarmonics.slope,
                     o.editedHarmonics.fullness,    o.editedHarmonics.fundamentalMinimum,
                     o.editedHarmonics.sharpen,     o.editedHarmonics.noise,
                     o.editedHarmonics.clean,       o.editedHarmonics.compress,
                     o.editedHarmonics.harmonize,   o.editedHarmonics.sampleRatio},
              seed(o.seed)
        {
        }
        std::vector<double> values;
        std::uint64_t seed;
    };
    // Each pass compares with the state just before it, so the limit holds for one step. Three
    // steps may add up to a change of about 0.3 from the start.
    for (int pass = 0; pass < 3; ++pass)
    {
        Snapshot const before(f.Osc());
        // The handler takes the button state from the system and not from its parameters, so it is
        // set on the rig before the call.
        f.rig.gui.system.buttons = 0x10;
        f.Notify(&MOscillatorEditor::OnHarmonicsRandomizerRandom, &random);
        Snapshot const after(f.Osc());
        EXPECT_EQ(after.seed, before.seed);
        double largest = 0.0;
        for (std::size_t i = 0; i < before.values.size(); ++i)
            largest = std::max(largest, std::fabs(after.values[i] - before.values[i]));
        // The upper limit bounds all ten settings at once, with a little slack for rounding. The
        // check below it requires that at least one of them moved, since an unchanged state would
        // meet the limit too.
        EXPECT_LE(largest, 0.1 + 1e-12);
        EXPECT_GT(largest, 0.0);
    }
    Snapshot const before(f.Osc());
    // With the button state cleared, the same control and handler choose a new seed instead of
    // nudging the settings.
    f.rig.gui.system.buttons = 0;
    f.Notify(&MOscillatorEditor::OnHarmonicsRandomizerRandom, &random);
    EXPECT_NE(f.Osc().seed, before.seed) << "a new generator";
    // The handler leaves a request to regenerate the harmonics, a non-zero value in an atomic
    // field.
    EXPECT_NE(f.Osc().regenerateHarmonics.load(), 0);
}

TEST(MOscillatorEditorTest, TheWindowStateCarriesTheGeneratorUnlessATopLevelEditorSavesNoSubControls)
{
    MControlTestRig rig({600, 400});
    {
        MOscillatorEditor inside(*rig.Window, MStringT<60>("Inside"));
        // 9.0 differs from the fresh position 5.0, so finding it in the second editor proves that
        // it came through the saved state and is not a default.
        inside.GetOscillator().editedNormal.shapePosition = 9.0;
        MXmlItem state(MStringT<60>("State"));
        EXPECT_EQ(inside.SaveState(state), 1);
        ASSERT_NE(state.GetExistingSubItem(MStringT<60>("value")), nullptr);
        MOscillatorEditor other(*rig.Window, MStringT<60>("Other"));
        other.LoadState(state);
        EXPECT_EQ(other.GetOscillator().editedNormal.shapePosition, 9.0);
    }
    {
        // Built on the root instead of a window, which makes this editor top level. Only then does
        // the flag for the sub-control state decide whether the generator is saved.
        MOscillatorEditor top(rig.gui.root, MStringT<60>("Top"));
        ASSERT_TRUE(top.IsTopLevel());
        top.Set(MControl::WindowFlag::SaveSubControlState, false);
        MXmlItem state(MStringT<60>("State"));
        top.SaveState(state);
        EXPECT_EQ(state.GetExistingSubItem(MStringT<60>("value")), nullptr);
        top.Set(MControl::WindowFlag::SaveSubControlState, true);
        // A new item for the second save, so that the "value" found in it cannot be left over from
        // the first.
        MXmlItem withSubControls(MStringT<60>("State"));
        top.SaveState(withSubControls);
        EXPECT_NE(withSubControls.GetExistingSubItem(MStringT<60>("value")), nullptr);
    }
}

TEST(MOscillatorEditorTest, OneKnobChangeRunsEachListenerOnce)
{
    Fixture f;
    Counter shapeEvents, basicRefresh, reinitialized;
    MOscillator& o = f.Osc();
    o.parameterEvents.shapePosition.Add(&shapeEvents, &Counter::On);
    o.parameterEvents.basicGroup.Add(&basicRefresh, &Counter::On);
    o.onReinitialize.Add(&reinitialized, &Counter::On);
    // An extension-like listener that refreshes the editor's group, as the
    // parameter wrappers do, must not come back as another change.
    struct Wrapper : MEventTarget
    {
        void On(MOnNotifyParams&)
        {
            // Counts first and then fires the group event from inside the notification, which is
            // the nested call the test is about.
            ++count;
            MOnNotifyParams refresh(nullptr, nullptr);
            oscillator->parameterEvents.basicGroup.ExecuteImmediately(refresh);
        }
        MOscillator* oscillator = nullptr;
        int count = 0;
    } wrapper;
    // Set before the listener is added, because On uses the pointer without a check.
    wrapper.oscillator = &o;
    o.parameterEvents.shapePosition.Add(&wrapper, &Wrapper::On);
    f.editor.shapeValue.SetValue(7.0);
    f.editor.shapeKnob->ExecuteOnChangeImmediately();
    f.rig.Pump();
    EXPECT_EQ(shapeEvents.count, 1);
    EXPECT_EQ(wrapper.count, 1);
    // The one refresh is the wrapper's own, which fires the group once per run. The knob change
    // itself therefore adds none, and the refresh does not start another round.
    EXPECT_EQ(basicRefresh.count, 1);
    EXPECT_EQ(f.changes.count, 1);
    EXPECT_EQ(reinitialized.count, 0) << "without an extension the editor renders at once";
    // The new position is already in the processing copy, so the render took place directly and
    // not through the reinitialise event.
    EXPECT_EQ(o.processingNormal.shapePosition, 7.0);
}

// The menu pictures of the sine and the saw against their numpy reference:
// every column filled from the centre row to the rounded curve point, and
// nothing drawn away from the curve and the filling.
TEST(MOscillatorEditorTest, TheMenuPicturesOfTheSineAndTheSawFollowTheirTables)
{
    Fixture f;
    std::ifstream in(DRIFT_SHAPE_MENU_REFERENCE);
    ASSERT_TRUE(in.good()) << DRIFT_SHAPE_MENU_REFERENCE;
    std::string line;
    int pictures = 0;
    while (std::getline(in, line))
    {
        std::istringstream head(line);
        std::string word;
        int shape = 0, width = 0, height = 0;
        double start = 0, end = 0;
        // Each picture starts with a header: the word "picture", the shape, its width and height,
        // and the curve's heights just beyond the left and right edges. One line per column
        // follows, with the column, the exact height and the rounded row.
        head >> word >> shape >> width >> height >> start >> end;
        ASSERT_EQ(word, "picture");
        std::vector<double> ys(static_cast<std::size_t>(width));
        std::vector<int> rs(static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x)
        {
            ASSERT_TRUE(bool(std::getline(in, line)));
            std::istringstream column(line);
            int given = -1;
            column >> given >> ys[std::size_t(x)] >> rs[std::size_t(x)];
            // The columns must come in order and without gaps; a shifted table would otherwise
            // show up only as puzzling pixel differences.
            ASSERT_EQ(given, x);
        }
        SCOPED_TRACE(shape);
        MBitmap& picture = f.editor.GetShapePicture(shape);
        // The sizes are asserted before any pixel is read, because the loops below run over the
        // reference's width and height and not the picture's.
        ASSERT_EQ(picture.Width, width);
        ASSERT_EQ(picture.Height, height);
        int const centre = height / 2;
        for (int x = 0; x < width; ++x)
        {
            int const r = rs[std::size_t(x)];
            // Both ends are included and either may be the smaller one. With the centre at 10 and
            // the curve at row 4, rows 4 to 10 must be drawn; at row 15 it is rows 10 to 15.
            for (int y = std::min(centre, r); y <= std::max(centre, r); ++y)
                EXPECT_GT(int(picture.PixelAt(x, y).A), 0) << x << ", " << y;
            double low = std::min<double>(centre, r), high = std::max<double>(centre, r);
            // The line also runs towards the neighbouring points, so a steep part of the curve may
            // colour rows of this column beyond its own point. The first and last columns use the
            // start and end values as their missing neighbour.
            for (double near : {x > 0 ? ys[std::size_t(x - 1)] : start, ys[std::size_t(x)],
                                x + 1 < width ? ys[std::size_t(x + 1)] : end})
            {
                low = std::min(low, near);
                high = std::max(high, near);
            }
            // Two rows of margin allow for the thickness and soft edge of the line. If low is 4
            // and high is 10, rows 0 and 1 and rows from 13 on must be empty.
            for (int y = 0; y < height; ++y)
                if (y < low - 2 || y > high + 2)
                {
                    EXPECT_EQ(int(picture.PixelAt(x, y).A), 0) << x << ", " << y;
                }
        }
        ++pictures;
    }
    // An empty or shortened reference file would skip the checks above, so the number of pictures
    // is checked as well.
    EXPECT_EQ(pictures, 2);
}

// The playing position shows as one column of the viewer, at the phase's
// share of the curve's width, and changes nothing else of the picture.
TEST(MOscillatorEditorTest, TheViewerMarksThePlayingPositionWithOneColumn)
{
    Fixture f;
    MOscillatorViewer& viewer = *f.editor.viewer;
    f.rig.Clear = MColor(0, 0, 0, 255);
    // Shape colours are answered in white and all others as fully transparent, so that on the
    // black ground only what is drawn in the shape colour shows.
    f.rig.gui.style.ColorAnswer = [](MStdColor::Enum color, MControl*, MControlState::Set)
    {
        return color == MStdColor::Shape ? MColor(255, 255, 255, 255) : MColor(0, 0, 0, 0);
    };
    // The shared "Show position" switch, whatever an earlier test left.
    bool const shown = MOscillator::ShowHighlightPosition.load();
    MOscillator::ShowHighlightPosition.store(true);
    // The first picture is painted with a negative position, which marks nothing, and serves as
    // the base for the comparison.
    f.Osc().highlightPosition.store(-1.0);
    f.rig.Paint();
    MBitmap before;
    // A copy is needed because the rig paints the second picture into the same bitmap.
    before.Duplicate(f.rig.Bitmap);
    f.Osc().highlightPosition.store(0.25);
    f.rig.Paint();
    MRectT<int> const r = viewer.ClientRect;
    ASSERT_GE(r.x2 - r.x1, 10);
    // The curve starts 5 pixels inside the client area and its width is the area's width less 9.
    // For an area 109 wide, n is 100 and the phase 0.25 falls 5 + 25 = 30 pixels from its left
    // edge.
    int const n = r.x2 - r.x1 - 9;
    int const column = viewer.WindowPosition.x + r.x1 + 5 + int(std::lround(n * 0.25));
    int changed = 0;
    for (int y = 0; y < f.rig.Bitmap.Height; ++y)
        for (int x = 0; x < f.rig.Bitmap.Width; ++x)
        {
            MColor const a = before.PixelAt(x, y), b = f.rig.Bitmap.PixelAt(x, y);
            // Compares the whole colour word, so a difference in the alpha channel alone counts as
            // a change too.
            if (a.GetWord() == b.GetWord())
                continue;
            ++changed;
            EXPECT_EQ(x, column) << y;
            EXPECT_GE(y, viewer.WindowPosition.y + r.y1 + 1);
            EXPECT_LE(y, viewer.WindowPosition.y + r.y2 - 1);
        }
    MOscillator::ShowHighlightPosition.store(shown);
    // The checks in the loop run only for pixels that differ, so they would pass if no mark were
    // drawn. This requires a mark more than ten pixels tall.
    EXPECT_GT(changed, 10);
}

TEST(MOscillatorEditorTest, HelpAndTheDocumentationState)
{
    Fixture f;
    EXPECT_TRUE(f.editor.HasHelpInfo());
    MStringAndHashT<24> const info{MStringT<60>(MControl::HelpInfoInstanceAttribute)};
    MXmlItem empty(MStringT<60>("Help"));
    f.editor.GetHelpInfo(empty);
    // The fallback is "missing", so an empty answer means that the attribute was written with an
    // empty text and not left out.
    EXPECT_EQ(Str(empty.GetAttribute(info, MStringT<60>("missing"))), "");
    f.editor.Help = "<name>Signal generator</name>";
    MXmlItem item(MStringT<60>("Help"));
    f.editor.GetHelpInfo(item);
    EXPECT_EQ(Str(item.GetAttribute(info, MStringT<60>())).rfind("<name>Signal generator</name>", 0), 0u);
    EXPECT_EQ(Str(f.Find("ModeShape").Help)
                  .rfind("<name>Normal</name> button switches the generator into the normal "
                         "mode, which lets you edit the shape of the oscillator.",
                         0),
              0u);
    // Moved off the sine first, so that the 5.0 below is known to be set by the preparation. The
    // preparation also gives the three depths visible values, all zero in a fresh editor.
    f.Osc().editedNormal.shapePosition = 9.0;
    f.editor.PrepareGenerateDoc();
    EXPECT_EQ(f.Osc().editedNormal.shapePosition, 5.0);
    EXPECT_EQ(f.Osc().editedNormal.envelopeDepth, 0.25);
    EXPECT_EQ(f.Osc().editedNormal.stepDepth, 0.25);
    EXPECT_EQ(f.Osc().editedNormal.smoothness, 0.5);
}

// The quick shape masks: one period about the middle row 11 with an
// amplitude of 8 pixels between x = 1 and 31, the line fully covered and the
// inside down to the midline half covered.
TEST(MOscillatorEditorTest, TheQuickShapeMasksDrawOnePeriodWithAHalfCoveredInside)
{
    Fixture f;
    struct Pixel
    {
        MAlphaMask* mask;
        int x, y;
        // The limits are inclusive. Full coverage is 255, so 120 to 136 brackets one half, and 0
        // to 0 demands an empty pixel.
        int low, high;
    } const pixels[] = {
        {&f.editor.sineMask, 8, 3, 250, 255},      // the crest (t = 1/4)
        {&f.editor.sineMask, 8, 7, 120, 136},      // inside, above the midline
        {&f.editor.sineMask, 8, 16, 0, 0},         // below the midline under the crest
        {&f.editor.sineMask, 23, 19, 250, 255},    // the trough (t = 3/4)
        {&f.editor.sineMask, 23, 15, 120, 136},    // inside, below the midline
        {&f.editor.rectangleMask, 8, 3, 250, 255}, // the top half
        {&f.editor.rectangleMask, 8, 7, 120, 136}, {&f.editor.rectangleMask, 23, 15, 120, 136},
        {&f.editor.sawMask, 8, 7, 250, 255}, // 2t at t = 1/4
        {&f.editor.sawMask, 8, 9, 120, 136},       {&f.editor.sawMask, 8, 4, 0, 0},
        {&f.editor.triangleMask, 8, 3, 250, 255}, // the peak
        {&f.editor.triangleMask, 8, 8, 120, 136},
    };
    for (Pixel const& p : pixels)
    {
        int const coverage = p.mask->At(p.x, p.y);
        EXPECT_GE(coverage, p.low) << p.x << ", " << p.y;
        EXPECT_LE(coverage, p.high) << p.x << ", " << p.y;
    }
    for (MAlphaMask* mask : {&f.editor.sineMask, &f.editor.triangleMask, &f.editor.rectangleMask, &f.editor.sawMask})
    {
        // The first and the last pixel of the 32 x 22 mask lie outside every curve, so nothing may
        // spill into the corners.
        EXPECT_EQ(mask->At(0, 0), 0);
        EXPECT_EQ(mask->At(31, 21), 0);
    }
}

} // namespace MOscillatorEditorTest
