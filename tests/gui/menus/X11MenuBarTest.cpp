// A menu bar of three menus on a real X server (the display of DISPLAY)
// driven with XTest: a real press drops the first menu as a mapped
// override-redirect window under the item, holding the grab; moving the
// real pointer over the second item switches to its menu without a press
// (the grab leaves motion over the bar to the bar); a press on an entry
// gives exactly one OnMenu with that menu and entry; Escape closes the menu
// and keeps the highlight; a press outside every window of ours closes the
// menu too. The highlighted, overlapping items in the built-in style equal
// the headless rig's picture. Without a display every test is skipped with
// the reason.
#include "menus/MMenuBar.h"

#include "bitmap/MBitmap.h"
#include "controls/MBuiltinStyleScene.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestBackdrop.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace X11MenuBarTest
{
using CF = MControl::ControlFlag;
using Bar = MMenuBarT<MMenu>;
using R = MRectT<int>;
using V = MVector2DT<int>;
using Picture = std::vector<std::uint32_t>;

constexpr std::uint32_t KeyEscape = 0xff1b, KeyRight = 0xff53;
constexpr int Width = 200, Height = 60;
constexpr int Widths[] = {30, 45, 20};
constexpr int Lm = 4, Rm = 4, Om = 3;

// A window that fills itself with one grey and paints in its own style.
class Backdrop : public MTestBackdrop
{
public:
    Backdrop(MControl& parent, MStyle* style) : MTestBackdrop(parent, MColor(128, 128, 128, 255))
    {
        Style = style;
        Size = {Width, Height};
    }
};

class Recorder : public MEventTarget
{
public:
    void OnMenu(MOnMenuParams& params)
    {
        menus.push_back(params.Menu);
        items.push_back(params.Item);
    }
    std::vector<MMenu*> menus;
    std::vector<MEventTarget*> items;
};

// The bar at (10, 10), 150 x 20: three items showing solid bitmaps of 30,
// 45 and 20 pixels, each with a menu of three entries (values 10 i + k)
// when withMenus.
struct Items
{
    Items()
    {
        MColor const colours[] = {MColor(200, 40, 40, 255), MColor(40, 200, 40, 255), MColor(40, 40, 200, 255)};
        for (int i = 0; i < 3; ++i)
        {
            bitmaps[i].Create({Widths[i], 12});
            bitmaps[i].Fill(colours[i]);
        }
    }
    Bar& Build(MControl& window, bool withMenus)
    {
        auto* bar = new Bar(window, MStringT<60>("Bar"));
        bar->Set(CF::AutoSize, false);
        bar->Position = {10, 10};
        bar->Size = {150, 20};
        for (int i = 0; i < 3; ++i)
        {
            MMenu* menu = nullptr;
            if (withMenus)
            {
                menu = new MMenu(*bar, MStringT<60>("Menu"));
                menu->ItemHeightSetting = 20;
                menu->ItemHeightInPixels = true;
                for (int k = 0; k < 3; ++k)
                    menu->AddItem(new MMenuItem(MStringT<60>("Entry"), MStdIcon::Enum(-1), 10 * i + k, 0));
                menus.push_back(menu);
            }
            bar->AddItem(new Bar::Item(MContent(bitmaps[i], MSet<unsigned char>()), menu, 1, 1));
        }
        return *bar;
    }
    MBitmap bitmaps[3];
    std::vector<MMenu*> menus;
};

void SetMetrics(MBaseStyle& style)
{
    style.Metrics[MStyleMetrics::MenuBarLeftSize] = Lm;
    style.Metrics[MStyleMetrics::MenuBarRightSize] = Rm;
    style.Metrics[MStyleMetrics::MenuBarOverlapSize] = Om;
}

struct Scene
{
    explicit Scene(MStyle* style = nullptr) : window(gui.root, style)
    {
        bar = &items.Build(window, true);
        bar->OnMenu.Add(&recorder, &Recorder::OnMenu);
        display.WarpPointer(0, 0);
        window.CreateSystemWindow(MStringT<60>("Menu bar"), 0, {40, 40}, window.Size, nullptr, 0);
        window.Show();
        gui.Settle();
    }
    ~Scene()
    {
        display.WarpPointer(0, 0);
        window.DestroySystemWindow();
    }
    xcb_window_t Frame(MControl& menu)
    {
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(menu);
        return d != nullptr ? d->Frame : 0;
    }
    bool Mapped(int menu) { return display.IsMapped(Frame(*items.menus[menu])); }
    // A point over item i of the bar on the screen.
    V OverItem(int i)
    {
        R const frame = bar->GetItemRect(i);
        return {window.Position.x + bar->WindowPosition.x + (frame.x1 + frame.x2) / 2,
                window.Position.y + bar->WindowPosition.y + 10};
    }
    V RowCentre(MMenu& menu, int index)
    {
        R const row = menu.GetItemRect(index);
        return {menu.Position.x + (row.x1 + row.x2) / 2, menu.Position.y + (row.y1 + row.y2) / 2};
    }
    void Click(V at)
    {
        display.WarpPointer(at.x, at.y);
        display.FakeButton(1, true);
        display.FakeButton(1, false);
    }
    // Ticks (queued notifications run) and pumps until done holds; false
    // after a few hundred rounds without it.
    bool Until(std::function<bool()> const& done)
    {
        for (int i = 0; i < 300; ++i)
        {
            gui.Tick();
            gui.Settle();
            if (done())
                return true;
        }
        return false;
    }

    MX11TestDisplay display;
    MX11TestGui gui;
    Items items;
    Backdrop window;
    Bar* bar = nullptr;
    Recorder recorder;
};
} // namespace X11MenuBarTest

class X11MenuBar : public MX11Test
{
};

// A real press opens the first menu under the item as an override-redirect
// window with the grab; the pointer moved over the second item switches
// menus without a press; a press on its second entry gives one OnMenu with
// that menu and entry, unmaps it and gives the grab back.
TEST_F(X11MenuBar, APressOpensAndHoverSwitchesMenusAndAChoiceReportsOnce)
{
    X11MenuBarTest::Scene s;
    X11MenuBarTest::R const placed = s.gui.system.GetPositionAndSize(s.window);
    ASSERT_EQ(placed.x1, s.window.Position.x);
    ASSERT_EQ(placed.y1, s.window.Position.y);

    s.Click(s.OverItem(0));
    ASSERT_TRUE(s.Until([&] { return s.Mapped(0); })) << "the press dropped no menu";
    MMenu& first = *s.items.menus[0];
    xcb_window_t const frame = s.Frame(first);
    EXPECT_TRUE(s.display.IsOverrideRedirect(frame));
    X11MenuBarTest::R const at = s.display.Placement(frame);
    EXPECT_EQ(placed.x1 + s.bar->WindowPosition.x + s.bar->GetItemRect(0).x1, at.x1);
    EXPECT_EQ(placed.y1 + s.bar->WindowPosition.y + 20, at.y1);
    EXPECT_EQ(&first, s.gui.system.GetGrabWindow());
    EXPECT_TRUE(s.bar->IsOpen());

    s.display.WarpPointer(s.OverItem(1).x, s.OverItem(1).y);
    ASSERT_TRUE(s.Until([&] { return s.Mapped(1) && !s.Mapped(0); })) << "hovering did not switch menus";
    EXPECT_EQ(1, s.bar->GetSelected());
    MMenu& second = *s.items.menus[1];
    EXPECT_EQ(&second, s.gui.system.GetGrabWindow());

    // Onto the entry first, so that the menu makes it current, then press.
    X11MenuBarTest::V const entry = s.RowCentre(second, 1);
    s.display.WarpPointer(entry.x, entry.y);
    ASSERT_TRUE(s.Until([&] { return second.Current == 1; }));
    s.Click(entry);
    ASSERT_TRUE(s.Until([&] { return !s.recorder.menus.empty(); })) << "no OnMenu";
    for (int i = 0; i < 5; ++i)
        s.gui.Tick();
    ASSERT_EQ(1u, s.recorder.menus.size());
    EXPECT_EQ(&second, s.recorder.menus[0]);
    EXPECT_EQ(static_cast<MEventTarget*>(second.GetMenuItem(1)), s.recorder.items[0]);
    EXPECT_FALSE(s.Mapped(1));
    EXPECT_FALSE(s.bar->IsOpen());
    EXPECT_EQ(-1, s.bar->GetSelected());
    EXPECT_EQ(nullptr, s.gui.system.GetGrabWindow());
    EXPECT_TRUE(s.display.OthersCanGrab(false));
}

// The keys come to the menu through the grab: Right, which it does not
// use, moves the bar to the next menu; Escape closes it and keeps the item
// highlighted. A press outside every window of ours closes it as well.
TEST_F(X11MenuBar, KeysReachTheMenuAndEscapeOrAPressOutsideKeepTheHighlight)
{
    X11MenuBarTest::Scene s;
    // Right, which the menu does not use, goes to the bar: the next menu.
    s.Click(s.OverItem(1));
    ASSERT_TRUE(s.Until([&] { return s.Mapped(1); }));
    s.display.FakeKey(X11MenuBarTest::KeyRight, true);
    s.display.FakeKey(X11MenuBarTest::KeyRight, false);
    ASSERT_TRUE(s.Until([&] { return s.Mapped(2) && !s.Mapped(1); })) << "Right did not reach the bar";
    EXPECT_EQ(2, s.bar->GetSelected());
    EXPECT_EQ(s.items.menus[2], s.gui.system.GetGrabWindow());
    s.display.FakeKey(X11MenuBarTest::KeyEscape, true);
    s.display.FakeKey(X11MenuBarTest::KeyEscape, false);
    ASSERT_TRUE(s.Until([&] { return !s.Mapped(2); })) << "Escape did not close the menu";
    EXPECT_EQ(2, s.bar->GetSelected());
    EXPECT_FALSE(s.bar->IsOpen());
    EXPECT_TRUE(s.recorder.menus.empty());
    EXPECT_TRUE(s.display.OthersCanGrab(false));

    s.Click(s.OverItem(0));
    ASSERT_TRUE(s.Until([&] { return s.Mapped(0); }));
    s.Click({s.window.Position.x + 150, s.window.Position.y + 400});
    ASSERT_TRUE(s.Until([&] { return !s.Mapped(0) && !s.bar->IsOpen(); })) << "the press outside left it open";
    EXPECT_EQ(0, s.bar->GetSelected());
    EXPECT_TRUE(s.recorder.menus.empty());
    EXPECT_TRUE(s.display.OthersCanGrab(false));
}

// The bar with its middle item highlighted over its neighbours, in the
// built-in style, on the server and in the headless rig.
TEST_F(X11MenuBar, HighlightedOverlappingItemsOnTheServerEqualTheHeadlessPicture)
{
    using namespace X11MenuBarTest;
    if (!std::filesystem::exists(MBuiltinStyleScene::BuiltinStylePath()))
        GTEST_SKIP() << "the built-in style was not built";
    Picture headless;
    {
        MControlTestRig rig({Width, Height});
        std::unique_ptr<MTexturedStyle> const style = MBuiltinStyleScene::LoadBuiltinStyle(rig.gui.module);
        SetMetrics(*style);
        Items items;
        rig.Window.reset(new Backdrop(rig.gui.root, style.get()));
        Bar& bar = items.Build(*rig.Window, false);
        rig.Drawer.Style = style.get();
        rig.Initialize();
        bar.SetSelected(1);
        rig.Paint();
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
            {
                MColor const c = rig.Pixel(x, y);
                headless.push_back(std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B);
            }
        rig.Window.reset();
    }
    MX11TestDisplay display;
    MX11TestGui gui;
    std::unique_ptr<MTexturedStyle> const style = MBuiltinStyleScene::LoadBuiltinStyle(gui.module);
    SetMetrics(*style);
    display.WarpPointer(0, 0);
    Items items;
    Backdrop window(gui.root, style.get());
    Bar& bar = items.Build(window, false);
    window.CreateSystemWindow(MStringT<60>("Menu bar"), 0, {40, 40}, window.Size, nullptr, 0);
    window.Show();
    gui.Settle();
    bar.SetSelected(1);
    gui.Tick();
    gui.Settle();
    MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
    ASSERT_NE(d, nullptr);
    Picture const shown = display.ReadPixels(d->View, Width, Height);
    ASSERT_EQ(shown.size(), headless.size());
    // The overlap of items 0 and 1 shows item 1's frame, not the backdrop.
    R const frame0 = bar.GetItemRect(0), frame1 = bar.GetItemRect(1);
    ASSERT_EQ(frame0.x2 - frame1.x1 + 1, Om);
    // The style paints the frames: the selected one's edge at the overlap
    // is not the backdrop's grey.
    int framed = 0;
    V const at = bar.WindowPosition;
    for (int y = at.y; y < at.y + 20; ++y)
        for (int x = at.x + frame1.x1; x <= at.x + frame0.x2; ++x)
            framed += headless[std::size_t(y * Width + x)] != 0x808080u;
    EXPECT_GT(framed, 0) << "the overlap shows no item frame";
    int wrong = 0;
    for (std::size_t p = 0; p < shown.size(); ++p)
        if (shown[p] != headless[p] && ++wrong <= 5)
            ADD_FAILURE() << "pixel " << p % Width << "," << p / Width << ": server " << std::hex << shown[p]
                          << ", headless " << headless[p];
    EXPECT_EQ(wrong, 0);
    window.DestroySystemWindow();
}
