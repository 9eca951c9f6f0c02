// A skinned knob and button on a real display driven by the XTest pointer:
// a drag of 100 pixels up moves the knob's value by the drag model's
// amount (4 fine steps per point of 4 / DPI factor pixels per step), and
// the window painted after the release shows at the knob's place exactly
// what the knob paints headless onto the same backdrop; a press and a
// release on a button raise one click at the release position in the
// button.
#include "custom/MCustomButton.h"
#include "custom/MCustomKnob.h"

#include "artwork/MEmbeddedBitmaps.h"
#include "drawer/MDrawerToMBitmap.h"
#include "support/gui/MStandInValue.h"
#include "support/gui/MTestTexturedStyle.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

namespace X11CustomKnobTest
{
// A window that paints an opaque backdrop on every pass, so that the
// translucent knob is painted over the same pixels each time.
class Backdrop : public MControl
{
public:
    using MControl::MControl;
    bool PaintBackground(MDrawer& drawer) override
    {
        drawer.FillRectangle(MRectT<int>(0, 0, Size.x - 1, Size.y - 1), Colour, MColorOp::Copy);
        return false;
    }
    static constexpr MColor Colour = MColor(200, 210, 220, 255);
};

class ClickLog : public MEventTarget
{
public:
    void OnClick(MOnClickParams& params) { positions.push_back(params.Pos); }
    std::vector<MVector2DT<int>> positions;
};

class X11CustomKnob : public MX11Test
{
};

TEST_F(X11CustomKnob, ADragMovesTheValueAndTheRepaintIsTheHeadlessPicture)
{
    MRegisterEmbeddedBitmaps();
    MX11TestDisplay display;
    MX11TestGui gui;
    {
        Backdrop window(gui.root, MStringT<60>("W"));
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {200, 200};
        auto* value = new MStandInValue(0, false, 0.2);
        auto& knob = *new MCustomKnob(window, MStringT<60>("Knob"), value, 1);
        auto element = MTestTexturedStyle::ParseXml(
            "<gui><control image='KnobBlueBackgroundM' imagearc='KnobBlueArcM' baseangle='0'/></gui>");
        knob.LoadCustomDefinition(*element->GetFirstSubItem(), nullptr);
        knob.Set(MControl::ControlFlag::AutoSize, false);
        knob.ScalePair = {0.5, 0.5};
        knob.Position = {40, 30};
        knob.Size = {112, 112};
        gui.ShowTopWindow(window, "Knobs", {200, 200});
        MVector2DT<int> const corner = display.OnRoot(window);
        ASSERT_GE(corner.x, 0);
        int const x = corner.x + 96, y = corner.y + 120;
        double const dpi = gui.system.GetDPIFactor(window);

        display.WarpPointer(x, y);
        gui.Settle();
        display.FakeButton(1, true);
        ASSERT_TRUE(gui.WaitFor([&] { return knob.HasDragFlag(MControlValueVerticalDragging::DragFlag::Dragging); }));
        for (int step = 1; step <= 10; ++step)
        {
            display.WarpPointer(x, y - 10 * step);
            gui.WaitFor([&] { return int(value->increases.size()) == step; });
        }
        display.FakeButton(1, false);
        ASSERT_TRUE(gui.WaitFor([&] { return !knob.HasDragFlag(MControlValueVerticalDragging::DragFlag::Dragging); }));
        int const perMove = 4 * int(std::nearbyint(4.0 * 10.0 / dpi));
        EXPECT_EQ(std::accumulate(value->increases.begin(), value->increases.end(), 0), 10 * perMove);

        // The release invalidated the window: the next paint is after it.
        gui.Tick();
        gui.Settle();
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
        ASSERT_NE(d, nullptr);
        MBitmap const& shown = d->BackBuffer;
        ASSERT_GE(shown.Width, knob.Position.x + knob.Size.x);
        ASSERT_GE(shown.Height, knob.Position.y + knob.Size.y);
        // The headless picture over the same backdrop.
        EXPECT_EQ(const_cast<MBitmap&>(shown).PixelAt(2, 2), Backdrop::Colour);
        MBitmap headless(knob.Size);
        headless.Fill(Backdrop::Colour);
        MDrawerToMBitmap drawer(&headless);
        knob.PaintBackground(drawer);
        int differing = 0;
        for (int py = 0; py < knob.Size.y; ++py)
            for (int px = 0; px < knob.Size.x; ++px)
            {
                MColor const a = const_cast<MBitmap&>(shown).PixelAt(knob.Position.x + px, knob.Position.y + py);
                MColor const b = headless.PixelAt(px, py);
                differing += a.R != b.R || a.G != b.G || a.B != b.B;
            }
        EXPECT_EQ(differing, 0) << "at ratio " << value->ratio;
        window.DestroySystemWindow();
    }
}

TEST_F(X11CustomKnob, APressAndReleaseOnAButtonClickOnce)
{
    MX11TestDisplay display;
    MX11TestGui gui;
    {
        MControl window(gui.root, MStringT<60>("W"));
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {160, 120};
        auto& button = *new MCustomButton(window, MStringT<60>("Button"));
        button.Set(MControl::ControlFlag::AutoSize, false);
        button.Position = {30, 20};
        button.Size = {64, 64};
        ClickLog log;
        button.ClickEvent.Add(&log, &ClickLog::OnClick);
        gui.ShowTopWindow(window, "Buttons", {160, 120});
        MVector2DT<int> const corner = display.OnRoot(window);
        ASSERT_GE(corner.x, 0);
        display.WarpPointer(corner.x + 40, corner.y + 30);
        gui.Settle();
        display.FakeButton(1, true);
        gui.Settle();
        display.WarpPointer(corner.x + 50, corner.y + 45);
        gui.Settle();
        display.FakeButton(1, false);
        ASSERT_TRUE(gui.WaitFor(
            [&]
            {
                gui.Tick();
                return !log.positions.empty();
            }));
        gui.Tick();
        gui.Settle();
        ASSERT_EQ(log.positions.size(), 1u);
        EXPECT_EQ(log.positions[0], MVector2DT<int>(20, 25));
        window.DestroySystemWindow();
    }
}
} // namespace X11CustomKnobTest
