// A marker line dragged with the real pointer on the test display (XTest)
// writes the same value as the same drag injected on the headless rig.
#include "graphs/MLineGraphVertical.h"

#include "events/MSystemEventParams.h"
#include "graphs/MGraphEditor.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MX11GraphEditorWindow.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace X11LineGraphTestFile
{
using V = MVector2DT<int>;
using Ev = MSystemEventParams;

// Press 3 pixels right of the line at 0.4, move 30 pixels right, release.
constexpr int PressOffset = 3, Moved = 30;

// Runs the drag without a display and returns the value it leaves, which the display test takes as
// its reference. On a field of 101 pixels one pixel is 0.01, so 30 pixels take 0.4 to 0.7; the 3
// pixels between pointer and line are no part of the change.
double InjectedRun()
{
    MControlTestRig rig(V{320, 300});
    auto& editor = *new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
    editor.Set(MControl::ControlFlag::AutoSize, false);
    editor.Position = {10, 10};
    editor.Size = {240, 240};
    rig.Initialize();
    // The field's bounds are known only after the first layout and are inclusive, hence the + 1. A
    // field of 200 pixels makes the editor 99 smaller, and the second layout below applies that.
    editor.Size.x += 101 - (editor.field.x2 - editor.field.x1 + 1);
    editor.Size.y += 101 - (editor.field.y2 - editor.field.y1 + 1);
    rig.Window->InitializeAllControls();
    double value = 0.4;
    MLineGraphVertical line;
    line.value = &value;
    editor.AddGraph(line, 1);
    V const press(editor.WindowPosition.x + editor.field.x1 + 40 + PressOffset, editor.WindowPosition.y + 50);
    rig.Inject(Ev::LeftPress, press);
    rig.Inject(Ev::MouseMove, V(press.x + Moved, press.y));
    rig.Inject(Ev::LeftRelease, V(press.x + Moved, press.y));
    return value;
}

class X11LineGraph : public MX11Test
{
};

TEST_F(X11LineGraph, ARealDragWritesWhatTheInjectedDragWrites)
{
    // The absolute check on the next line matters: without it, two drags that are wrong in the
    // same way would still agree.
    double const injected = InjectedRun();
    EXPECT_NEAR(injected, 0.7, 1e-12);
    MX11TestDisplay display;
    MX11TestGui gui;
    {
        // Value and line are declared before the window, so they are destroyed after it.
        double value = 0.4;
        MLineGraphVertical line;
        line.value = &value;
        MX11GraphEditorWindow shown(gui, display, line, "Line");
        ASSERT_TRUE(shown.Ready()) << "a field of 101 x 101 pixels, mapped";
        MControl& window = shown.window;
        MGraphEditor& editor = shown.editor;
        V const origin = shown.origin;
        V const press(origin.x + editor.WindowPosition.x + editor.field.x1 + 40 + PressOffset,
                      origin.y + editor.WindowPosition.y + 50);
        // FakeButton takes no position, so the pointer has to be on the line before the button
        // goes down.
        display.WarpPointer(press.x, press.y);
        gui.Settle();
        display.FakeButton(1, true);
        bool const grabbed = gui.WaitFor([&] { return line.Dragging(); });
        if (grabbed)
        {
            display.WarpPointer(press.x + Moved, press.y);
            gui.Settle();
            gui.WaitFor([&] { return value != 0.4; });
        }
        // The release comes before the assertion, because a failing ASSERT leaves the test at once
        // and the button would stay down on the display.
        display.FakeButton(1, false);
        ASSERT_TRUE(grabbed) << "the press did not grab the line";
        ASSERT_TRUE(gui.WaitFor([&] { return !line.Dragging(); }));
        // Exact equality is meant: equal pixel distances must give the same double.
        EXPECT_EQ(value, injected);
        display.WarpPointer(0, 0);
        window.DestroySystemWindow();
    }
}
} // namespace X11LineGraphTestFile
