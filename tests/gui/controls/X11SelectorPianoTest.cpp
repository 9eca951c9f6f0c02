// The selector and the piano under the real pointer and keyboard (XTest on
// the test run's X server): a click and the arrow keys on a selector in
// grid mode, clicks on white and black keys and a wheel scroll.
#include "controls/MPiano.h"
#include "controls/MSelector.h"

#include "controls/MContentReference.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <string>

namespace X11SelectorPianoTest
{
using MContentReference::Place;
using R = MRectT<int>;

// Counts the change notifications it receives, so a test can tell one change from a repeated or
// missing one.
class Counter : public MEventTarget
{
public:
    void OnChange(MOnNotifyParams&) { ++changes; }
    int changes = 0;
};

struct Scene
{
    // The window is built on gui.root, so gui has to be declared before window; members are
    // initialised in declaration order.
    Scene() : window(gui.root, MStringT<60>("W")) { window.Size = {420, 120}; }
    void Show()
    {
        window.Set(MControl::ControlFlag::AutoSize, false);
        gui.ShowTopWindow(window, "Keys");
        // Read once, after the window is shown. Pointer adds to it, so Show has to run before any
        // Pointer call.
        placed = gui.system.GetPositionAndSize(window);
    }
    void Pointer(MControl& control, int x, int y)
    {
        display.WarpPointer(placed.x1 + control.WindowPosition.x + x, placed.y1 + control.WindowPosition.y + y);
        gui.Settle();
    }
    void Button(int button)
    {
        display.FakeButton(button, true);
        display.FakeButton(button, false);
        gui.Settle();
    }
    // Takes an X keysym such as 0xff53, not a character. Press and release are both sent before
    // the queue is settled.
    void Key(std::uint32_t keysym)
    {
        display.FakeKey(keysym, true);
        display.FakeKey(keysym, false);
        gui.Settle();
    }
    MX11TestDisplay display;
    MX11TestGui gui;
    MControl window;
    R placed;
};

class X11Selector : public MX11Test
{
};

TEST_F(X11Selector, AClickAndTheArrowKeysSelectInAGrid)
{
    Scene s;
    auto& selector = Place(*new MSelector(s.window, MStringT<60>("S"), nullptr, 0, 0), R(10, 10, 129, 49));
    // Five items in three columns put items 0 to 2 in the first row and 3 and 4 in the second, so
    // 4 is the last.
    for (char const* text : {"a", "b", "c", "d", "e"})
        selector.AddItem(MContent(text, MSet<char>(MContent::SingleLineCentred)));
    selector.GridMode = true;
    selector.ColumnCount = 3;
    Counter counter;
    selector.OnChange.Add(&counter, &Counter::OnChange);
    s.Show();
    // The server sends key events to the window with the X input focus, so the frame needs it
    // before a key is faked.
    s.display.SetInputFocus(MWindowSystemX11::GetDescriptor(s.window)->Frame);
    s.gui.Settle();
    R const cell = selector.Items[3].Cell;
    s.Pointer(selector, (cell.x1 + cell.x2) / 2, (cell.y1 + cell.y2) / 2);
    s.Button(1);
    ASSERT_TRUE(s.gui.WaitFor([&] { return selector.Selected == 3; })) << "no press arrived";
    // Selected can change before the handlers have run, so a tick comes before the count is read.
    s.gui.Tick();
    EXPECT_EQ(counter.changes, 1);
    // The X focus only brings keys to the window; this picks the control inside it that gets them.
    selector.SetFocus();
    s.Key(0xff53); // Right
    ASSERT_TRUE(s.gui.WaitFor([&] { return selector.Selected == 4; })) << "no key arrived";
    s.Key(0xff53); // Right at the last item
    // If the second Right had wrapped around instead of staying on item 4, this Left would not end
    // on item 3.
    s.Key(0xff51); // Left
    ASSERT_TRUE(s.gui.WaitFor([&] { return selector.Selected == 3; }));
    s.gui.Tick();
    // The three are the click on 3, Right to 4 and Left back to 3.
    EXPECT_EQ(counter.changes, 3) << "the right arrow at the end changes nothing";
    s.display.SetInputFocus(XCB_INPUT_FOCUS_POINTER_ROOT);
    s.window.DestroySystemWindow();
}

class X11Piano : public MX11Test
{
};

TEST_F(X11Piano, ClicksOnWhiteAndBlackKeysAndAWheelScroll)
{
    Scene s;
    auto& piano = Place(*new MPiano(s.window, MStringT<60>("P"), MPianoScrollMode::Buttons), R(10, 10, 409, 79));
    Counter counter;
    piano.OnChange.Add(&counter, &Counter::OnChange);
    s.Show();
    piano.SetScrollBarPosition(112 * 4);
    s.gui.Settle();
    // Brings the key rectangles in line with the new scroll position before they are read below.
    piano.ComputeKeys();
    // 4 * 12 + 2 is 50, the number GetSelected must report after the click; the black key is 4 *
    // 12 + 6, or 54.
    R const white = piano.LowerKeys[4 * 12 + 2]; // D of the fifth octave
    R const black = piano.UpperKeys[4 * 12 + 6]; // its F sharp
    ASSERT_LE(white.x1, white.x2);
    ASSERT_GE(white.x1, piano.ClientRect.x1);
    s.Pointer(piano, (white.x1 + white.x2) / 2, (white.y1 + white.y2) / 2);
    s.Button(1);
    ASSERT_TRUE(s.gui.WaitFor([&] { return piano.GetSelected() == 50; })) << "no press arrived";
    s.Pointer(piano, (black.x1 + black.x2) / 2, black.y1 + 3);
    s.Button(1);
    ASSERT_TRUE(s.gui.WaitFor([&] { return piano.GetSelected() == 54; }));
    s.gui.Tick();
    EXPECT_EQ(counter.changes, 2);
    int const before = piano.ScrollPosition;
    s.Button(5); // one notch down
    ASSERT_TRUE(s.gui.WaitFor([&] { return piano.ScrollPosition != before; })) << "no wheel arrived";
    // A notch down lowers the position by 20, for example from 448 to 428.
    EXPECT_EQ(piano.ScrollPosition, before - 20);
    s.window.DestroySystemWindow();
}
} // namespace X11SelectorPianoTest
