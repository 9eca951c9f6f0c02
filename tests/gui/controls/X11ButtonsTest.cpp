// Buttons and the scroll bar under the real pointer (XTest on the test
// run's X server): a locator dragged follows the pointer by the drag
// formula, and a held repeater clicks on the GUI clock until the real
// release.
#include "controls/MButton.h"
#include "controls/MScrollBar.h"

#include "controls/MContentReference.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace X11ButtonsTest
{
using MContentReference::Place;

class Counter : public MEventTarget
{
public:
    void OnClick(MOnClickParams&) { ++clicks; }
    int clicks = 0;
};

struct Scene
{
    // The window is built on gui.root, so gui must be declared before window: members are
    // constructed in the order of their declaration.
    Scene() : window(gui.root, MStringT<60>("W"))
    {
        // An arrow length of 10 at each end is part of the drag arithmetic in the locator test.
        gui.style.ScrollBarArrow = 10;
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {240, 60};
    }
    void Show()
    {
        gui.ShowTopWindow(window, "Buttons");
        // The placement can be read only once the window is shown, so Show must run before
        // Pointer, which adds this origin to window coordinates to get display coordinates.
        placed = gui.system.GetPositionAndSize(window);
    }
    void Pointer(int x, int y)
    {
        display.WarpPointer(placed.x1 + x, placed.y1 + y);
        gui.Settle();
    }
    MX11TestDisplay display;
    MX11TestGui gui;
    MControl window;
    MRectT<int> placed;
};

class X11Buttons : public MX11Test
{
};

TEST_F(X11Buttons, ADraggedLocatorFollowsTheRealPointer)
{
    Scene s;
    // The bar is 220 long; less two arrows of 10, that leaves a track of 200 for the 100 values 0
    // .. 99, or 2 pixels a value. Position 45 starts the locator at 10 + 90 = 100, and a page of
    // 10 makes it 20 long.
    auto& bar = Place(*new MScrollBar(s.window, MStringT<60>("S"), MOrientation::Horizontal, 0, 99, 45, 10, 1),
                      MRectT<int>(0, 10, 219, 21));
    s.Show();
    bar.CalculateLocatorPosition(10, 0); // 100 .. 119
    ASSERT_EQ(100, bar.LocatorStart);
    // The press lands 10 pixels into the locator, and this grip offset must be kept during the
    // drag.
    s.Pointer(110, 15);
    s.display.FakeButton(1, true);
    ASSERT_TRUE(s.gui.WaitFor([&] { return bar.LocatorPressed != 0; })) << "no press arrived";
    EXPECT_EQ(10, bar.DragOffset);
    for (int x : {150, 70, 111})
    {
        // The arrow and the grip offset come off before scaling: 150 gives 65, 70 gives 25, and
        // 111 gives 91 x 100 / 200 = 45 in whole numbers. The upper limit 90 is the last start for
        // a page of 10.
        int const want = std::clamp((x - 10 - 10) * 100 / 200, 0, 90);
        s.Pointer(x, 15);
        EXPECT_TRUE(s.gui.WaitFor([&] { return bar.ScrollPosition == want; }))
            << x << ": " << bar.ScrollPosition << " instead of " << want;
    }
    s.display.FakeButton(1, false);
    EXPECT_TRUE(s.gui.WaitFor([&] { return bar.LocatorPressed == 0; }));
    s.display.WarpPointer(0, 0);
    s.window.DestroySystemWindow();
}

TEST_F(X11Buttons, AHeldRepeaterClicksUntilTheRealRelease)
{
    Scene s;
    auto& button = Place(*new MRepeaterButton(s.window, MStringT<60>("R")), MRectT<int>(100, 30, 139, 49));
    Counter counter;
    button.OnClick.Add(&counter, &Counter::OnClick);
    s.Show();
    s.Pointer(120, 40);
    s.display.FakeButton(1, true);
    ASSERT_TRUE(s.gui.WaitFor([&] { return button.IsPushed(); })) << "no press arrived";
    s.gui.Tick();
    EXPECT_EQ(1, counter.clicks) << "a click at the push";
    // Moving the GUI clock forward by hand makes the repeats come without real waiting; each of
    // the two advances yields one more click.
    s.gui.loop.Advance(500);
    s.gui.Tick();
    EXPECT_EQ(2, counter.clicks);
    s.gui.loop.Advance(450);
    s.gui.Tick();
    EXPECT_EQ(3, counter.clicks);
    s.display.FakeButton(1, false);
    ASSERT_TRUE(s.gui.WaitFor([&] { return !button.IsPushed(); }));
    // 2000 is longer than both earlier advances together, so a repeat still running would show up
    // here.
    s.gui.loop.Advance(2000);
    s.gui.Tick();
    EXPECT_EQ(3, counter.clicks) << "none after the release";
    s.display.WarpPointer(0, 0);
    s.window.DestroySystemWindow();
}
// Return typed into a focused field that does not take it goes to the
// window's default button: pressed on the key down, one click on the up.
TEST_F(X11Buttons, ReturnInAFieldClicksTheDefaultButtonOnRelease)
{
    Scene s;
    auto& field = Place(*new MControl(s.window, MStringT<60>("F")), MRectT<int>(0, 0, 99, 19));
    auto& button = Place(*new MButton(s.window, MStringT<60>("B")), MRectT<int>(120, 30, 179, 49));
    button.SetDefault();
    Counter counter;
    button.OnClick.Add(&counter, &Counter::OnClick);
    s.Show();
    // Two kinds of focus are needed: the X server must send its keys to this window's frame, which
    // exists only after Show, and the GUI must then pass them to the field.
    s.display.SetInputFocus(MWindowSystemX11::GetDescriptor(s.window)->Frame);
    s.gui.Settle();
    field.SetFocus();
    s.display.FakeKey(0xff0d, true); // Return
    ASSERT_TRUE(s.gui.WaitFor([&] { return button.IsPushed(); })) << "no key arrived";
    // The tick lets pending work run first, so the count of 0 shows that the key down queued no
    // click either.
    s.gui.Tick();
    EXPECT_EQ(0, counter.clicks) << "nothing on the key down";
    s.display.FakeKey(0xff0d, false);
    ASSERT_TRUE(s.gui.WaitFor([&] { return !button.IsPushed(); }));
    s.gui.Tick();
    EXPECT_EQ(1, counter.clicks);
    // The server's focus is taken off the frame before the window is destroyed.
    s.display.SetInputFocus(XCB_INPUT_FOCUS_POINTER_ROOT);
    s.window.DestroySystemWindow();
}
} // namespace X11ButtonsTest
