// A knob on a real display driven by the XTest pointer: dragged 100 pixels
// up, the value moves by the drag model's amount, the pointer stays where
// the drag left it (the X11 window system does not warp it back) and the
// cursor is the hollow one while dragging. A knob of the textured style
// drags from every part of its painted face in each layout, and a click in
// its text area opens no window. A switcher's step button held
// down with the real pointer steps the value at once and then repeats on
// the GUI clock until the real release.
#include "controls/MButton.h"
#include "controls/MKnob.h"
#include "controls/MSwitcher.h"

#include "support/gui/MStandInValue.h"
#include "support/gui/MTestTexturedStyle.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace X11DraggedValueControlsTest
{
class ChangeCounter : public MEventTarget
{
public:
    void OnNotify(MOnNotifyParams&) { ++changes; }
    int changes = 0;
};

class X11DraggedValueControls : public MX11Test
{
};

TEST_F(X11DraggedValueControls, RealPointerDragMovesTheKnobByTheTableAmount)
{
    MX11TestDisplay display;
    MX11TestGui gui;
    {
        MControl window(gui.root, MStringT<60>("W"));
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {200, 200};
        auto* value = new MStandInValue();
        auto& knob = *new MKnob(window, MStringT<60>("Knob"), value, 1);
        knob.Set(MControl::ControlFlag::AutoSize, false);
        knob.Position = {20, 20};
        knob.Size = {160, 160};
        ChangeCounter counter;
        knob.OnChange.Add(&counter, &ChangeCounter::OnNotify);
        gui.ShowTopWindow(window, "Knobs", {200, 200});
        MVector2DT<int> const at = display.OnRoot(window);
        ASSERT_NE(at.x, -1);
        int const x = at.x + 60, y = at.y + 150; // on the knob's square
        double const dpi = gui.system.GetDPIFactor(window);

        display.WarpPointer(x, y);
        gui.Settle();
        display.FakeButton(1, true);
        ASSERT_TRUE(gui.WaitFor([&] { return knob.HasDragFlag(MControlValueVerticalDragging::DragFlag::Dragging); }));
        EXPECT_EQ(knob.GetCursor({40, 130}, nullptr), MStdCursor::Hollow);
        for (int step = 1; step <= 10; ++step)
        {
            display.WarpPointer(x, y - 10 * step);
            gui.WaitFor([&] { return int(value->increases.size()) == step; });
        }
        display.FakeButton(1, false);
        gui.WaitFor([&] { return !knob.HasDragFlag(MControlValueVerticalDragging::DragFlag::Dragging); });

        // Ten moves of 10 pixels: 4 fine steps per point, 4 increments each.
        int const perMove = 4 * int(std::nearbyint(4.0 * 10.0 / dpi));
        EXPECT_EQ(std::accumulate(value->increases.begin(), value->increases.end(), 0), 10 * perMove);
        EXPECT_EQ(value->increases.size(), 10u);
        EXPECT_EQ(counter.changes, 10); // one change per step
        xcb_query_pointer_reply_t* const pointer =
            xcb_query_pointer_reply(display.Get(), xcb_query_pointer(display.Get(), display.Root()), nullptr);
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(pointer->root_x, x);
        EXPECT_EQ(pointer->root_y, y - 100);
        std::free(pointer);
        window.DestroySystemWindow();
    }
}
// A knob of the textured style drags wherever its face is painted: real
// presses at the face's centre and just inside each of its edges, then a
// drag 30 pixels up, move the value, for a face centred in a wide knob (the
// texts over its band) and for one beside a value button. A press beside
// the face, in the text area, drags nothing.
TEST_F(X11DraggedValueControls, AKnobDragsFromEveryPartOfItsPaintedFace)
{
    MX11TestDisplay display;
    MX11TestGui gui;
    MTestTexturedStyle style;
    MBitmap face(MVector2DT<int>(48, 48 * 11));
    face.Fill(MColor(90, 90, 90, 255));
    style.AddImage(MStringT<60>("face"), face);
    MBitmap button(MVector2DT<int>(60, 16));
    button.Fill(MColor(30, 30, 30, 255));
    style.AddImage(MStringT<60>("button"), button);
    struct Row
    {
        char const* name;
        char const* skin;
        MRectT<int> face; // in the knob, as the skin places it
    } const rows[] = {
        {"centred", "<knob><image><normal><image id='face'/></normal></image></knob>", {28, 0, 75, 47}},
        {"beside a value button",
         "<knob enablevaluebutton='1'><image><normal><image id='face'/></normal></image><valuebutton><normal>"
         "<image id='button'/></normal></valuebutton></knob>",
         {0, 0, 47, 47}},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::unique_ptr<MXmlItem> const skin = MTestTexturedStyle::ParseXml(row.skin);
        style.Knob.Clear();
        style.Knob.Load(*skin, style, 0);
        MControl window(gui.root, MStringT<60>("W"));
        window.Style = &style;
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {160, 100};
        auto* value = new MStandInValue();
        auto& knob = *new MKnob(window, MStringT<60>("Knob"), value, 1);
        knob.Set(MControl::ControlFlag::AutoSize, false);
        knob.Position = {20, 20};
        knob.Size = {104, 48};
        gui.ShowTopWindow(window, "Knobs", {160, 100});
        MVector2DT<int> const at = display.OnRoot(window);
        ASSERT_NE(at.x, -1);
        int const left = at.x + 20, top = at.y + 20;
        MRectT<int> const f = row.face;
        int const cx = (f.x1 + f.x2) / 2, cy = (f.y1 + f.y2) / 2;
        struct Point
        {
            char const* where;
            int x, y;
            bool drags;
        } const points[] = {{"centre", cx, cy, true},
                            {"left edge", f.x1 + 1, cy, true},
                            {"right edge", f.x2 - 1, cy, true},
                            {"top edge", cx, f.y1 + 1, true},
                            {"bottom edge", cx, f.y2 - 1, true},
                            {"beside the face", f.x2 + 12, cy, false}};
        for (Point const& p : points)
        {
            SCOPED_TRACE(p.where);
            value->increases.clear();
            std::size_t const topLevels = display.Children(display.Root()).size();
            testing::internal::CaptureStderr();
            display.WarpPointer(left + p.x, top + p.y);
            gui.Settle();
            display.FakeButton(1, true);
            gui.Settle();
            // A click in the text area is a click: pressed and released
            // in place.
            for (int step = 1; step <= (p.drags ? 3 : 0); ++step)
            {
                display.WarpPointer(left + p.x, top + p.y - 10 * step);
                gui.Settle();
            }
            display.FakeButton(1, false);
            gui.WaitFor([&] { return !knob.HasDragFlag(MControlValueVerticalDragging::DragFlag::Dragging); });
            gui.Settle();
            std::string const log = testing::internal::GetCapturedStderr();
            int const total = std::accumulate(value->increases.begin(), value->increases.end(), 0);
            if (p.drags)
                EXPECT_GT(total, 0) << "the drag moved the value";
            else
            {
                EXPECT_EQ(total, 0) << "a press in the text area drags nothing";
                // The click there asks for the value as text: the
                // text-entry window opens over the knob without waiting.
                ASSERT_NE(knob.EditTextDialog, nullptr);
                EXPECT_EQ(knob.EditTextDialog->ID, MStringT<60>("ValueByText"));
                EXPECT_TRUE(log.empty()) << log;
                continue;
            }
            EXPECT_EQ(display.Children(display.Root()).size(), topLevels) << "no window opened";
        }
        display.WarpPointer(0, 0);
        window.DestroySystemWindow();
    }
}

TEST_F(X11DraggedValueControls, AHeldSwitcherStepButtonRepeatsTheStepUntilTheRealRelease)
{
    MX11TestDisplay display;
    MX11TestGui gui;
    {
        MControl window(gui.root, MStringT<60>("W"));
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {200, 60};
        auto* value = new MStandInValue(8, true);
        auto& switcher = *new MSwitcher(window, MStringT<60>("S"), value, 1, 1);
        switcher.Set(MControl::ControlFlag::AutoSize, false);
        switcher.Position = {20, 20};
        switcher.Size = {160, 20};
        MRepeaterButton& up = *switcher.UpButton;
        up.Set(MControl::ControlFlag::AutoSize, false);
        up.Size = {16, 20};
        switcher.DownButton->Set(MControl::ControlFlag::AutoSize, false);
        switcher.DownButton->Size = {16, 20};
        ChangeCounter counter;
        switcher.OnChange.Add(&counter, &ChangeCounter::OnNotify);
        gui.ShowTopWindow(window, "Switcher");
        MRectT<int> const placed = gui.system.GetPositionAndSize(window);
        display.WarpPointer(placed.x1 + up.WindowPosition.x + 8, placed.y1 + up.WindowPosition.y + 10);
        gui.Settle();
        display.FakeButton(1, true);
        ASSERT_TRUE(gui.WaitFor([&] { return up.IsPushed(); })) << "no press arrived";
        gui.Tick();
        EXPECT_EQ(value->upDowns, (std::vector<int>{1})) << "a step at the push";
        gui.loop.Advance(500);
        gui.Tick();
        EXPECT_EQ(value->upDowns.size(), 2u) << "the first repeat after 500 ms";
        gui.loop.Advance(450);
        gui.Tick();
        EXPECT_EQ(value->upDowns, (std::vector<int>{1, 1, 1})) << "then after 0.9 of it";
        display.FakeButton(1, false);
        ASSERT_TRUE(gui.WaitFor([&] { return !up.IsPushed(); }));
        gui.loop.Advance(2000);
        gui.Tick();
        EXPECT_EQ(value->upDowns.size(), 3u) << "none after the release";
        EXPECT_EQ(counter.changes, 3);
        display.WarpPointer(0, 0);
        window.DestroySystemWindow();
    }
}
} // namespace X11DraggedValueControlsTest
