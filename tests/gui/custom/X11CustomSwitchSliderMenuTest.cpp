// The skinned switch, slider and menu on a real display driven by the
// XTest pointer: presses on a four-state switch's halves and items step
// and pick its states, a press on a transparent pixel of a switch over
// another reaches the one below, a thumb drag moves a slider, the wheel
// steps a menu; the window painted after the presses shows at the switch's
// place exactly what it paints headless onto the same backdrop.
#include "custom/MCustomMenu.h"
#include "custom/MCustomSlider.h"
#include "custom/MCustomSwitch.h"

#include "drawer/MDrawerToMBitmap.h"
#include "gui/custom/MSkinFixtures.h"
#include "support/gui/MStandInValue.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace X11CustomSwitchSliderMenuTest
{
// Paints the window in one opaque colour, so the test can rebuild the ground under a switch by
// filling a bitmap with the same Colour instead of copying it from the screen.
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

// A strip of frames whose second frame is transparent in its left half.
MBitmap HalfClear(int width, int height, int frames)
{
    // Frames lie below one another, so the second takes rows height to 2 * height - 1: for 40, 40,
    // 2 the loop clears columns 0 to 19 of rows 40 to 79. At least two frames are needed, or it
    // runs past the strip's last row.
    MBitmap bitmap = MSkinFixtures::Frames(width, height, frames);
    for (int y = height; y < 2 * height; ++y)
        for (int x = 0; x < width / 2; ++x)
            bitmap.PixelAt(x, y).A = 0;
    return bitmap;
}

// AutoSize goes off first, so that the rectangle given here is the one the press coordinates of
// the tests refer to.
template <class T>
T& Place(T& control, MVector2DT<int> position, MVector2DT<int> size)
{
    control.Set(MControl::ControlFlag::AutoSize, false);
    control.Position = position;
    control.Size = size;
    return control;
}

// Member order matters: window is built on gui.root, so gui has to be declared, and thereby
// constructed, before it. A test adds its controls first and then calls Open, which shows the
// window and finds its corner.
struct Fixture
{
    Fixture() : window(gui.root, MStringT<60>("W"))
    {
        skins.Add("four", MSkinFixtures::Frames(80, 20, 4));
        skins.Add("holey", HalfClear(40, 40, 2));
        skins.Add("thumb", MSkinFixtures::Frames(40, 20, 1));
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {300, 200};
    }
    void Open()
    {
        gui.ShowTopWindow(window, "Skins", window.Size);
        corner = display.OnRoot(window);
    }
    // Takes window coordinates and adds corner to get root ones: with the window at 100,50 a click
    // at 20,20 warps to 120,70. Settling after the move, the press and the release lets each take
    // effect before the next is sent.
    void Click(int x, int y, int button = 1)
    {
        display.WarpPointer(corner.x + x, corner.y + y);
        gui.Settle();
        display.FakeButton(button, true);
        gui.Settle();
        display.FakeButton(button, false);
        gui.Settle();
    }

    MX11TestDisplay display;
    MX11TestGui gui;
    Backdrop window;
    MSkinFixtures::Skins skins;
    // Stays at -1 until Open. The tests assert x >= 0 before they press, because presses relative
    // to an unknown corner would miss the controls.
    MVector2DT<int> corner{-1, -1};
};

class X11CustomSwitch : public MX11Test
{
};

TEST_F(X11CustomSwitch, PressesStepPickAndPassThrough)
{
    Fixture f;
    {
        auto* arrowsValue = new MStandInValue(0, false, 0.0);
        auto& arrows = *new MCustomSwitch(f.window, MStringT<60>("Arrows"), arrowsValue, 1);
        arrows.LoadCustomDefinition(f.skins.Element("<control image='four' count='4' arrows='1'/>"),
                                    &f.skins.repository);
        Place(arrows, {10, 10}, {80, 20});
        auto* itemsValue = new MStandInValue(0, false, 0.0);
        auto& items = *new MCustomSwitch(f.window, MStringT<60>("Items"), itemsValue, 1);
        items.LoadCustomDefinition(f.skins.Element("<control image='four' count='4'><item value='3' pos='0,0' "
                                                   "size='10,10'/><item value='1' pos='20,0' size='10,10'/>"
                                                   "</control>"),
                                   &f.skins.repository);
        // Item rectangles are doubled by this: value 3 covers columns 0 to 19 of the switch and
        // value 1 columns 40 to 59. A press at window x 52 is column 42 and picks state 1, ratio
        // 1/3; x 40 is column 30, between the items, and changes nothing.
        items.ScalePair = {2.0, 2.0};
        Place(items, {10, 50}, {80, 20});
        // Over a second switch: the transparent half passes the press on.
        auto* topValue = new MStandInValue(0, false, 0.0);
        // Top and Below share one rectangle, and the one created first gets the press first.
        auto& top = *new MCustomSwitch(f.window, MStringT<60>("Top"), topValue, 1);
        top.LoadCustomDefinition(f.skins.Element("<control image='holey' minclickalpha='128'/>"), &f.skins.repository);
        Place(top, {150, 10}, {40, 40});
        auto* belowValue = new MStandInValue(0, false, 0.0);
        auto& below = *new MCustomSwitch(f.window, MStringT<60>("Below"), belowValue, 1);
        below.LoadCustomDefinition(f.skins.Element("<control image='holey'/>"), &f.skins.repository);
        Place(below, {150, 10}, {40, 40});
        f.Open();
        ASSERT_GE(f.corner.x, 0);

        struct Step
        {
            int x, y;
            MStandInValue* value;
            double ratio;
        };
        double const third = 1.0 / 3.0;
        // The order counts, as each press starts from the state the earlier ones left. The arrows
        // switch goes from 0 down to 1 by wrapping, up to 0 by wrapping, then up to 1/3. At the
        // stacked pair x 155 and 162 are columns 5 and 12, in the clear half, and toggle the lower
        // switch; x 185 is column 35, opaque, and reaches the upper one.
        std::vector<Step> const steps = {
            // Repeated presses move by more than the double-click distance.
            {20, 20, arrowsValue, 1.0}, {80, 20, arrowsValue, 0.0},  {86, 25, arrowsValue, third},
            {14, 55, itemsValue, 1.0},  {52, 60, itemsValue, third}, {40, 60, itemsValue, third},
            {155, 30, belowValue, 1.0}, {162, 40, belowValue, 0.0},  {185, 30, topValue, 1.0},
        };
        for (Step const& step : steps)
        {
            SCOPED_TRACE(std::to_string(step.x) + "," + std::to_string(step.y));
            f.Click(step.x, step.y);
            EXPECT_NEAR(step.value->ratio, step.ratio, 1e-12);
        }
        EXPECT_EQ(topValue->ratios.size(), 1u) << "the transparent presses were not the top switch's";

        f.gui.Tick();
        f.gui.Settle();
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(f.window);
        ASSERT_NE(d, nullptr);
        MBitmap& shown = d->BackBuffer;
        // The arrows switch spans columns 10 to 89 of the window, all of which are read below.
        ASSERT_GE(shown.Width, 90);
        MBitmap headless(arrows.Size);
        // The bitmap has the switch's own size and starts as plain backdrop, so its pixel 0,0
        // corresponds to 10,10 in the window. The switch paints itself in the state the presses
        // left, the same one the window shows.
        headless.Fill(Backdrop::Colour);
        MDrawerToMBitmap drawer(&headless);
        arrows.PaintBackground(drawer);
        int differing = 0;
        for (int py = 0; py < arrows.Size.y; ++py)
            for (int px = 0; px < arrows.Size.x; ++px)
            {
                MColor const a = shown.PixelAt(arrows.Position.x + px, arrows.Position.y + py);
                MColor const b = headless.PixelAt(px, py);
                // Each pixel adds at most one, so a mismatch gives a single failure with a count
                // out of 1600. Alpha is left out of the comparison.
                differing += a.R != b.R || a.G != b.G || a.B != b.B;
            }
        EXPECT_EQ(differing, 0);
        f.window.DestroySystemWindow();
    }
}

class X11CustomSlider : public MX11Test
{
};

TEST_F(X11CustomSlider, AThumbDragMovesTheValueAndTheWheelStepsAMenu)
{
    Fixture f;
    {
        auto* sliderValue = new MStandInValue(0, false, 0.2);
        auto& slider = *new MCustomSlider(f.window, MStringT<60>("Slider"), sliderValue, 1);
        // A thumb 40 wide in a slider 200 wide has 160 pixels of travel, and 0.2 of that puts its
        // left edge at 32. The press at window x 50 is column 40 of the slider, well inside the
        // thumb.
        slider.LoadCustomDefinition(f.skins.Element("<control size='200,20' image='thumb'/>"), &f.skins.repository);
        Place(slider, {10, 10}, {200, 20});
        auto* menuValue = new MStandInValue(4, true, 0.5);
        auto& menu = *new MCustomMenu(f.window, MStringT<60>("Menu"), menuValue, 1);
        menu.LoadCustomDefinition(f.skins.Element("<control size='128,48' fontlayout='right'/>"), &f.skins.repository);
        Place(menu, {10, 100}, {128, 48});
        f.Open();
        ASSERT_GE(f.corner.x, 0);

        // The thumb sits at 32..71; a press on it and a drag upwards.
        int const x = f.corner.x + 50, y = f.corner.y + 20;
        f.display.WarpPointer(x, y);
        f.gui.Settle();
        f.display.FakeButton(1, true);
        // The pointer may move only after the press has become a drag; otherwise the motion could
        // arrive with no drag to feed.
        ASSERT_TRUE(
            f.gui.WaitFor([&] { return slider.HasDragFlag(MControlValueVerticalDragging::DragFlag::Dragging); }));
        EXPECT_TRUE(sliderValue->ratios.empty()) << "no jump to the pointer";
        f.display.WarpPointer(x, y - 10);
        // Dragging changes the value through relative increases, not by setting ratios, so this is
        // the list to wait on.
        ASSERT_TRUE(f.gui.WaitFor([&] { return !sliderValue->increases.empty(); }));
        f.display.FakeButton(1, false);
        f.gui.Settle();
        EXPECT_GT(sliderValue->ratio, 0.2);

        // Wheel up, then down, over the menu: one step each.
        f.Click(60, 120, 4);
        f.Click(60, 120, 5);
        // X delivers the wheel as buttons 4 and 5. The exact list also rules out a second step
        // from the release of either button.
        EXPECT_EQ(menuValue->increases, (std::vector<int>{1, -1}));
        f.window.DestroySystemWindow();
    }
}
} // namespace X11CustomSwitchSliderMenuTest
