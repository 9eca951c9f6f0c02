// The signal generator viewer in a real window on the test display, driven
// by XTest: a press and a drag of half the client width to the right shift
// the phase by half a period. The X11 window system does not put the pointer
// back, so each move measures from where the previous one ended.
#include "graphs/oscillator/MOscillatorViewer.h"

#include "core/MControl.h"
#include "events/MEvent.h"
#include "modulators/MOscillator.h"
#include "core/MStyleEnums.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <string>

namespace X11OscillatorViewerTest
{
struct Changes : MEventTarget
{
    void On(MOnNotifyParams&) { ++count; }
    int count = 0;
};

class X11OscillatorViewer : public MX11Test
{
};

TEST_F(X11OscillatorViewer, XTestDragShiftsThePhaseByTheDraggedWidth)
{
    MX11TestDisplay display;
    MX11TestGui gui;
    {
        MOscillator oscillator;
        double phase = 0.0;
        MControl window(gui.root, MStringT<60>("W"));
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {200, 200};
        auto& viewer = *new MOscillatorViewer(window, oscillator, &phase);
        viewer.Set(MControl::ControlFlag::AutoSize, false);
        viewer.Position = {20, 20};
        viewer.Size = {110, 120};
        Changes changes;
        viewer.OnChange.Add(&changes, &Changes::On);
        gui.ShowTopWindow(window, "Viewer", {200, 200});
        MVector2DT<int> const at = display.OnRoot(window);
        ASSERT_NE(at.x, -1);
        int const x = at.x + viewer.WindowPosition.x + 20, y = at.y + viewer.WindowPosition.y + 60;

        display.WarpPointer(x, y);
        gui.Settle();
        display.FakeButton(1, true);
        ASSERT_TRUE(gui.WaitFor([&] { return viewer.dragging != 0; })) << "no press on the viewer";
        EXPECT_EQ(viewer.GetCursor({20, 60}, nullptr), MStdCursor::Hollow);
        for (int step = 1; step <= 5; ++step)
        {
            display.WarpPointer(x + 11 * step, y);
            gui.WaitFor([&] { return changes.count >= step; });
        }
        display.FakeButton(1, false);
        ASSERT_TRUE(gui.WaitFor([&] { return viewer.dragging == 0; }));
        EXPECT_NEAR(phase, 0.5, 1e-9); // 55 of 110 pixels
        EXPECT_GE(changes.count, 5);
        display.WarpPointer(0, 0);
        window.DestroySystemWindow();
    }
}
} // namespace X11OscillatorViewerTest
