// The tab set under the real pointer (XTest on the test run's X server):
// tabs and the scroll buttons clicked, a page popped out into a second
// top-level window and put back, and the "nobackground" picture on the
// server equal to the headless rig's.
#include "controls/MTabSet.h"

#include "bitmap/MBitmap.h"
#include "controls/MButton.h"
#include "controls/MContentReference.h"
#include "core/MControlType.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestBackdrop.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace X11TabSetTest
{
using MContentReference::Place;
using R = MRectT<int>;

// Counts selection changes, so the tests can show that scrolling the row does not raise any.
class Counter : public MEventTarget
{
public:
    void OnChange(MOnNotifyParams&) { ++changes; }
    int changes = 0;
};

// A window that fills itself with one colour.
class Backdrop : public MTestBackdrop
{
public:
    // The colour is opaque and reads 0x14283c as a packed pixel, the value the picture test looks
    // for outside the tabs.
    explicit Backdrop(MControl& parent) : MTestBackdrop(parent, MColor(20, 40, 60, 255)) {}
};

// Tabs of bitmap contents 30, 45, 20, 45 and 45 pixels wide; tab sizes
// L 5, R 7, overlap 3; 10-pixel scroll buttons.
MTabSet& Build(MControl& window, MTestStyle& style, MBitmap (&bitmaps)[5], int fitAll, R place)
{
    // The metrics and the colour answer are set before the tab set is created, so both the server
    // scene and the headless rig build from the same style.
    style.Metrics[MStyleMetrics::TabSetLeftSize] = 5;
    style.Metrics[MStyleMetrics::TabSetRightSize] = 7;
    style.Metrics[MStyleMetrics::TabSetOverlapSize] = 3;
    // Whatever colour is asked for, the answer is the same, so the picture depends on the tint and
    // the paint order and not on a palette.
    style.ColorAnswer = [](MStdColor::Enum, MControl*, MControlState::Set)
    {
        return MColor(200, 100, 0, 255);
    };
    int const widths[] = {30, 45, 20, 45, 45};
    auto& tabs = Place(*new MTabSet(window, MStringT<60>("Tabs"), fitAll), place);
    for (MRepeaterButton* button : {tabs.LeftButton, tabs.RightButton})
    {
        button->MinimalClientSize = {10, 10};
        button->DetectMinimalSize();
    }
    // With 5 + 7 around each bitmap the tabs are 42, 57, 32, 57 and 57 wide. Overlapping by 3,
    // they start at 0, 39, 93, 122 and 176, and the row ends at 233.
    for (int i = 0; i < 5; ++i)
    {
        bitmaps[i].Create({widths[i], 12});
        tabs.AddButton(MContent(bitmaps[i], MSet<unsigned char>()), nullptr);
    }
    return tabs;
}

struct Scene
{
    Scene() : window(gui.root) { window.Size = {220, 80}; }
    void Show()
    {
        gui.ShowTopWindow(window, "Tabs");
        // Pointer works from this position, so Show must have run first.
        placed = gui.system.GetPositionAndSize(window);
    }
    // Moves the pointer to a point of a control of the window.
    void Pointer(MControl& control, int x, int y)
    {
        display.WarpPointer(placed.x1 + control.WindowPosition.x + x, placed.y1 + control.WindowPosition.y + y);
        gui.Settle();
    }
    void Click()
    {
        display.FakeButton(1, true);
        display.FakeButton(1, false);
        gui.Settle();
    }
    MX11TestDisplay display;
    MX11TestGui gui;
    Backdrop window;
    MBitmap bitmaps[5];
    R placed;
};

class X11TabSet : public MX11Test
{
};

TEST_F(X11TabSet, RealClicksSelectTabsAndScrollTheRow)
{
    Scene s;
    MTabSet& tabs = Build(s.window, s.gui.style, s.bitmaps, 0, R(10, 10, 129, 29));
    Counter counter;
    tabs.OnChange.Add(&counter, &Counter::OnChange);
    s.Show();
    // The left scroll button takes the first 10 pixels. With the right one also gone from the 120,
    // 100 remain for the row.
    ASSERT_EQ(10, tabs.ClientRect.x1);
    R const second = tabs.GetButtonRect(1);
    s.Pointer(tabs, (second.x1 + second.x2) / 2, 8);
    s.Click();
    ASSERT_TRUE(s.gui.WaitFor([&] { return tabs.GetSelected() == 1; })) << "no press arrived";
    s.gui.Tick();
    EXPECT_EQ(1, counter.changes);
    // Each click on "Right" brings the next tab fully into view.
    std::vector<int> offsets;
    // Stops when the last tab is in view and the button is disabled. The limit of 4 keeps a button
    // that never gets disabled from looping forever.
    for (int i = 0; i < 4 && tabs.RightButton->IsEnabled(); ++i)
    {
        // Taken before the click, because the wait below looks for any change from it.
        int const before = tabs.ScrollOffset;
        s.Pointer(*tabs.RightButton, 4, 4);
        s.Click();
        s.gui.Tick();
        ASSERT_TRUE(s.gui.WaitFor([&] { return tabs.ScrollOffset != before; })) << "click " << i;
        offsets.push_back(tabs.ScrollOffset);
    }
    // The fourth tab ends at 179 and the fifth at 233; less the 100 visible pixels that gives 79
    // and 133.
    EXPECT_EQ((std::vector<int>{79, 133}), offsets);
    EXPECT_FALSE(tabs.RightButton->IsEnabled());
    EXPECT_EQ(tabs.ClientRect.x2, tabs.GetButtonRect(4).x2);
    s.Pointer(*tabs.LeftButton, 4, 4);
    s.Click();
    s.gui.Tick();
    EXPECT_TRUE(s.gui.WaitFor([&] { return tabs.ScrollOffset < 133; }));
    EXPECT_GE(tabs.ScrollOffset, 0);
    EXPECT_EQ(1, counter.changes) << "scrolling selects nothing";
    // Parks the pointer in the corner of the screen, so that it does not rest where a later window
    // may open.
    s.display.WarpPointer(0, 0);
    s.window.DestroySystemWindow();
}

TEST_F(X11TabSet, APoppedOutPageIsASecondTopLevelWindowAndComesBack)
{
    Scene s;
    MTabSet& tabs = Build(s.window, s.gui.style, s.bitmaps, 1, R(0, 0, 219, 19));
    tabs.Options |= MTabSet::PopOutAllowed;
    MControl* pages[2];
    for (int i = 0; i < 2; ++i)
    {
        // The pages are children of the window, not of the tab set, and only the one of the first
        // tab starts visible.
        pages[i] = &Place(*new MControl(s.window, MStringT<60>("Page")), R(0, 30, 99, 69));
        pages[i]->Set(MControl::ControlFlag::Visible, i == 0);
        tabs.GetTab(i).AttachedControl = pages[i];
    }
    s.Show();
    // Counted while the main window is already up, so the difference later is the popped out page
    // alone.
    std::size_t const before = s.display.Children(s.display.Root()).size();
    R const second = tabs.GetButtonRect(1);
    s.Pointer(tabs, second.x1 + 10, 8);
    // The modifier has to be down before the press and stay down until the click is settled. It is
    // released straight after, or it would change the clicks that follow.
    s.display.FakeKey(0xffe3, true); // Control, the Command modifier
    s.Click();
    s.display.FakeKey(0xffe3, false);
    ASSERT_TRUE(s.gui.WaitFor([&] { return tabs.GetTab(1).IsPoppedOut(); })) << "no Command + press arrived";
    s.gui.Settle();
    MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*pages[1]);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(0u, d->Frame);
    std::vector<xcb_window_t> const tops = s.display.Children(s.display.Root());
    // One more child of the root, and the page's frame among the children, shows that the page is
    // not nested inside the main window.
    EXPECT_EQ(before + 1, tops.size());
    EXPECT_NE(std::find(tops.begin(), tops.end(), d->Frame), tops.end()) << "a top-level window of its own";
    EXPECT_TRUE(s.display.IsMapped(d->Frame));
    // The id is kept by value, because it is needed after the page has gone back and its window is
    // destroyed.
    xcb_window_t const frame = d->Frame;
    // Command + press again puts it back.
    s.Pointer(tabs, second.x1 + 10, 8);
    s.display.FakeKey(0xffe3, true);
    s.Click();
    s.display.FakeKey(0xffe3, false);
    ASSERT_TRUE(s.gui.WaitFor([&] { return !tabs.GetTab(1).IsPoppedOut(); }));
    s.gui.Settle();
    // Going back means three things: the old parent, no frame left on the server, and a page
    // hidden again since its tab is not the selected one.
    EXPECT_EQ(&s.window, pages[1]->Parent);
    EXPECT_FALSE(s.display.Exists(frame));
    EXPECT_FALSE(pages[1]->Has(MControl::ControlFlag::Visible)) << "tab 1 is not selected";

    // Popped out again, the window manager's close button puts it back.
    s.Pointer(tabs, second.x1 + 10, 8);
    s.display.FakeKey(0xffe3, true);
    s.Click();
    s.display.FakeKey(0xffe3, false);
    ASSERT_TRUE(s.gui.WaitFor([&] { return tabs.GetTab(1).IsPoppedOut(); }));
    s.gui.Settle();
    // Asked for again, since the earlier frame was destroyed and this pop-out has a window of its
    // own.
    MX11WindowDescriptor* const again = MWindowSystemX11::GetDescriptor(*pages[1]);
    ASSERT_NE(again, nullptr);
    xcb_window_t const reopened = again->Frame;
    // This is the message a window manager sends for its close button: type WM_PROTOCOLS, the
    // protocol's atom first, then a timestamp, where 0 means the current time. It is only a
    // request; the program has to close the window itself.
    s.display.SendClientMessage(reopened, s.display.Atom("WM_PROTOCOLS"), {s.display.Atom("WM_DELETE_WINDOW"), 0});
    ASSERT_TRUE(s.gui.WaitFor(
        [&]
        {
            // The tick is part of the condition, so each poll also runs the work the close request
            // may have put off.
            s.gui.Tick();
            return !tabs.GetTab(1).IsPoppedOut();
        }))
        << "the close did not put the page back";
    s.gui.Settle();
    EXPECT_EQ(&s.window, pages[1]->Parent);
    EXPECT_FALSE(s.display.Exists(reopened));
    s.display.WarpPointer(0, 0);
    s.window.DestroySystemWindow();
}

// The tint at alpha 30 and the selected cell in the full colour, painted
// over its neighbours: the server's pixels equal the headless bitmap's.
TEST_F(X11TabSet, TheNoBackgroundPictureOnTheServerEqualsTheHeadlessOne)
{
    int const width = 220, height = 80;
    std::vector<std::uint32_t> headless;
    {
        MControlTestRig rig({width, height});
        // Takes the place of the rig's own window before anything is built on it, so both pictures
        // have the same backdrop.
        rig.Window.reset(new Backdrop(rig.gui.root));
        rig.Window->Size = {width, height};
        MBitmap bitmaps[5];
        MTabSet& tabs = Build(*rig.Window, rig.gui.style, bitmaps, 1, R(10, 10, 209, 29));
        tabs.ControlType = MControlType::NoBackground;
        rig.Initialize();
        tabs.SetSelected(2, 0);
        rig.Paint();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                MColor const c = rig.Pixel(x, y);
                // Packed as 0xRRGGBB without alpha, so it can be compared directly with the pixels
                // read from the server.
                headless.push_back(std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B);
            }
    }
    Scene s;
    // Same rectangle, contents, type and selection as in the headless run; a difference in any of
    // them would show up as wrong pixels.
    MTabSet& tabs = Build(s.window, s.gui.style, s.bitmaps, 1, R(10, 10, 209, 29));
    tabs.ControlType = MControlType::NoBackground;
    s.window.Size = {width, height};
    s.Show();
    tabs.SetSelected(2, 0);
    s.gui.Tick();
    s.gui.Settle();
    MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(s.window);
    ASSERT_NE(d, nullptr);
    std::vector<std::uint32_t> const shown = s.display.ReadPixels(d->View, width, height);
    ASSERT_EQ(shown.size(), headless.size());
    int wrong = 0;
    // Each mismatch is counted but only the first five are printed, since ++wrong runs only when
    // the pixels differ.
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i] != headless[i] && ++wrong <= 5)
            ADD_FAILURE() << "pixel " << i % width << "," << i / width << ": server " << std::hex << shown[i]
                          << ", bitmap " << headless[i];
    EXPECT_EQ(0, wrong);
    // The tint, the selected cell and the background are all there.
    R const selected = tabs.GetButtonRect(2);
    // The button rectangle is relative to the tab set, hence the added 10. The value is the
    // style's colour (200, 100, 0), unmixed.
    EXPECT_EQ(0xc86400u, headless[std::size_t(20 * width + 10 + selected.x1 + 2)]);
    // Pixel (12, 20) is inside the tab set and (12, 50) below its last row, 29. Without these
    // checks two equally blank pictures would pass.
    EXPECT_NE(0x14283cu, headless[std::size_t(20 * width + 12)]) << "tinted";
    EXPECT_EQ(0x14283cu, headless[std::size_t(50 * width + 12)]) << "outside the tab set";
    s.window.DestroySystemWindow();
}
} // namespace X11TabSetTest
