// The signal generator editor in a real window on the test display, driven
// by XTest: a click on the "saw" quick shape sets shape 13, and a drag of
// a quarter of the viewer's curve width shifts the phase by a quarter
// period, which the editor renders at once and passes on to the
// generator's phase event. "Advanced" and "Generator" clicked three times
// each show, hide and show again the same window of their own, mapped and
// unmapped on the server.
#include "graphs/oscillator/MOscillatorEditor.h"

#include "controls/MButton.h"
#include "core/MControl.h"
#include "events/MEvent.h"
#include "graphs/oscillator/MOscillatorViewer.h"
#include "modulators/MOscillator.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace X11OscillatorEditorTest
{
struct Changes : MEventTarget
{
    void On(MOnNotifyParams&) { ++count; }
    int count = 0;
};

class X11OscillatorEditor : public MX11Test
{
};

TEST_F(X11OscillatorEditor, XTestClickSetsTheShapeAndADragShiftsThePhase)
{
    MX11TestDisplay display;
    MX11TestGui gui;
    {
        MControl window(gui.root, MStringT<60>("W"));
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {600, 420};
        auto& editor = *new MOscillatorEditor(window, MStringT<60>("Generator"));
        editor.Set(MControl::ControlFlag::AutoSize, false);
        editor.Size = {600, 420};
        MOscillator& oscillator = editor.GetOscillator();
        Changes changes, phaseEvents;
        editor.OnChange.Add(&changes, &Changes::On);
        oscillator.parameterEvents.phase.Add(&phaseEvents, &Changes::On);
        gui.ShowTopWindow(window, "Generator", {600, 420});
        MVector2DT<int> const at = display.OnRoot(window);
        ASSERT_NE(at.x, -1);

        MControl* const saw = MDialogScript::Find(editor, "saw");
        ASSERT_NE(saw, nullptr);
        ASSERT_GT(saw->Size.x, 0);
        display.WarpPointer(at.x + saw->WindowPosition.x + saw->Size.x / 2,
                            at.y + saw->WindowPosition.y + saw->Size.y / 2);
        gui.Settle();
        display.FakeButton(1, true);
        ASSERT_TRUE(gui.WaitFor([&] { return saw->Has(MControl::ControlFlag::LeftPressed); }));
        display.FakeButton(1, false);
        // The click is queued for the GUI thread's event processor.
        ASSERT_TRUE(gui.WaitFor(
            [&]
            {
                MEventProcessor::Global.ExecuteEvents();
                return oscillator.editedNormal.shapePosition == 13.0;
            }))
            << "the click did not reach the saw";
        EXPECT_EQ(oscillator.processingNormal.shapePosition, 13.0);

        MOscillatorViewer& viewer = *editor.viewer;
        int const width = viewer.ClientRect.x2 - viewer.ClientRect.x1 + 1;
        ASSERT_GT(width, 40);
        int const x = at.x + viewer.WindowPosition.x + viewer.ClientRect.x1 + 10;
        int const y = at.y + viewer.WindowPosition.y + (viewer.ClientRect.y1 + viewer.ClientRect.y2) / 2;
        display.WarpPointer(x, y);
        gui.Settle();
        display.FakeButton(1, true);
        ASSERT_TRUE(gui.WaitFor([&] { return viewer.dragging != 0; })) << "no press on the viewer";
        int const before = changes.count;
        int const quarter = width / 4;
        display.WarpPointer(x + quarter, y);
        gui.WaitFor([&] { return changes.count > before; });
        display.FakeButton(1, false);
        ASSERT_TRUE(gui.WaitFor([&] { return viewer.dragging == 0; }));
        EXPECT_NEAR(oscillator.editedNormal.phase, double(quarter) / width, 1e-9);
        EXPECT_EQ(oscillator.processingNormal.phase, oscillator.editedNormal.phase) << "rendered at once";
        EXPECT_GE(phaseEvents.count, 1);
        EXPECT_GT(changes.count, before);
        display.WarpPointer(0, 0);
        window.DestroySystemWindow();
    }
}
// The button of that id under control (the editor and the advanced
// button's container share the ids of the two buttons).
MButton* FindButton(MControl& control, char const* id)
{
    for (int i = 0; i < control.SubControls.GetCount(); ++i)
    {
        MControl& child = *control.SubControls[i];
        if (auto* const button = dynamic_cast<MButton*>(&child); button != nullptr && MTestText::Str(child.ID) == id)
            return button;
        if (MButton* const found = FindButton(child, id))
            return found;
    }
    return nullptr;
}

// Clicks control through XTest and waits until done holds with the queued
// click handlers run.
bool Click(MX11TestDisplay& display, MX11TestGui& gui, MVector2DT<int> at, MControl& control,
           std::function<bool()> const& done)
{
    display.WarpPointer(at.x + control.WindowPosition.x + control.Size.x / 2,
                        at.y + control.WindowPosition.y + control.Size.y / 2);
    gui.Settle();
    display.FakeButton(1, true);
    bool const pressed = gui.WaitFor([&] { return control.Has(MControl::ControlFlag::LeftPressed); });
    display.FakeButton(1, false);
    return pressed && gui.WaitFor(
                          [&]
                          {
                              MEventProcessor::Global.ExecuteEvents();
                              return done();
                          });
}

TEST_F(X11OscillatorEditor, TheAdvancedAndGeneratorButtonsShowHideAndShowTheirWindows)
{
    MX11TestDisplay display;
    MX11TestGui gui;
    // Texts that take room: a window without a size is shown by every click.
    if (!MControlTestRig::LoadFonts(gui.style))
        GTEST_SKIP() << "no DejaVu Sans";
    {
        MControl window(gui.root, MStringT<60>("W"));
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {600, 420};
        auto& editor = *new MOscillatorEditor(window, MStringT<60>("Generator"));
        editor.Set(MControl::ControlFlag::AutoSize, false);
        editor.Size = {600, 420};
        gui.ShowTopWindow(window, "Generator", {600, 420});
        MVector2DT<int> const at = display.OnRoot(window);
        ASSERT_NE(at.x, -1);

        struct Case
        {
            char const* button;
            MControl* (MOscillatorEditor::*window)() const;
            char const* mode;
        } const cases[] = {
            {"Advanced", &MOscillatorEditor::GetAdvancedWindow, nullptr},
            {"Generator", &MOscillatorEditor::GetGeneratorWindow, "ModeHarmonics"},
        };
        for (Case const& c : cases)
        {
            SCOPED_TRACE(c.button);
            if (c.mode != nullptr)
            {
                MControl* const mode = MDialogScript::Find(editor, c.mode);
                ASSERT_NE(mode, nullptr);
                ASSERT_TRUE(Click(display, gui, at, *mode,
                                  [&] { return editor.GetOscillator().mode == MOscillatorMode::Harmonics; }));
                gui.Settle();
            }
            MControl* const button = FindButton(editor, c.button);
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->IsShowing());
            ASSERT_TRUE(Click(display, gui, at, *button, [&] { return (editor.*c.window)() != nullptr; }))
                << "the first click built no window";
            MControl* const shown = (editor.*c.window)();
            MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*shown);
            ASSERT_NE(d, nullptr);
            EXPECT_TRUE(gui.WaitFor([&] { return display.IsMapped(d->Frame); }));
            // Out of the editor's way, so that the next clicks reach it.
            display.Move(d->Frame, at.x + 620, 0);
            gui.Settle();
            EXPECT_TRUE(Click(display, gui, at, *button, [&] { return !display.IsMapped(d->Frame); }))
                << "the second click did not hide the window";
            EXPECT_EQ((editor.*c.window)(), shown);
            EXPECT_TRUE(Click(display, gui, at, *button, [&] { return display.IsMapped(d->Frame); }))
                << "the third click did not show the window";
            EXPECT_EQ((editor.*c.window)(), shown);
            EXPECT_EQ(MWindowSystemX11::GetDescriptor(*shown), d) << "the same system window";
        }
        display.WarpPointer(0, 0);
        window.DestroySystemWindow();
    }
}
} // namespace X11OscillatorEditorTest
