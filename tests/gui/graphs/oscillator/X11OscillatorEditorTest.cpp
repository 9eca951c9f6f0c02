// The signal generator editor in a real window on the test display, driven
// by XTest: a click on the "saw" quick shape sets shape 13, and a drag of
// a quarter of the viewer's curve width shifts the phase by a quarter
// period, which the editor renders at once and passes on to the
// generator's phase event.
#include "graphs/oscillator/MOscillatorEditor.h"

#include "core/MControl.h"
#include "events/MEvent.h"
#include "graphs/oscillator/MOscillatorViewer.h"
#include "modulators/MOscillator.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <string>

namespace X11OscillatorEditorTest
{
struct Changes : MEventTarget
{
    void On(MOnNotifyParams&) { ++count; }
    int count = 0;
};

TEST(X11OscillatorEditor, XTestClickSetsTheShapeAndADragShiftsThePhase)
{
    std::string const why = MX11TestDisplay::Unavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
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
        window.MakeWindow(nullptr, MStringT<60>("Generator"), 0, {40, 40}, {600, 420}, 0);
        window.Show();
        gui.Settle();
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
} // namespace X11OscillatorEditorTest
