// Pop-up menus on a real X server (the display of DISPLAY) driven with
// XTest: the menu of a right click is a mapped override-redirect window at
// the pointer, on the screen; a press on an item chooses it, a press outside
// cancels; Right, Left and Escape walk a chain of two sub-menus; after every
// close the grab is given back, so that the next click reaches the main
// window; the GUI timer goes on while DoModal waits. The steps of the user
// run from the GUI timer's ticks inside the menu's modal loop, each waiting
// for what the one before it caused. Without a display every test is
// skipped with the reason.
#include "menus/MMenu.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/MWindows.h"
#include "events/MSystemEventParams.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

namespace X11MenuTest
{
using CF = MControl::ControlFlag;
using E = MSystemEventParams;
using R = MRectT<int>;
using V = MVector2DT<int>;

constexpr std::uint32_t KeyDown = 0xff54, KeyRight = 0xff53, KeyLeft = 0xff51, KeyEscape = 0xff1b;

// A control of the main window that runs its menu on a right release and
// records the left presses that reach it.
class Target : public MControl
{
public:
    using MControl::MControl;
    int Event(MSystemEventParams const& event) override
    {
        if (event.type == E::LeftPress)
            ++leftPresses;
        if (event.type == E::RightRelease && menu != nullptr)
        {
            result = menu->DoModal();
            return 1;
        }
        return MControl::Event(event);
    }
    std::function<std::unique_ptr<MMenu>()> makeMenu;
    MMenu* menu = nullptr;
    int result = 0;
    int leftPresses = 0;
};

// Runs the user's steps from the GUI timer: each step is a condition to
// wait for and an action taken once it holds; a run that stalls for
// limit ticks ends the menu with cancel and is reported.
struct Script : MEventTarget
{
    struct Step
    {
        std::string name;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void OnTick(MOnNotifyParams&)
    {
        ++ticks;
        if (next >= steps.size())
            return;
        if (steps[next].ready())
        {
            steps[next].act();
            ++next;
            waited = 0;
        }
        else if (++waited > 200)
        {
            stalled = steps[next].name;
            next = steps.size();
            if (stop)
                stop();
        }
    }
    std::vector<Step> steps;
    std::size_t next = 0;
    int ticks = 0;
    int waited = 0;
    std::string stalled;
    std::function<void()> stop;
};

struct Scene
{
    Scene() : window(gui.root, MStringT<60>("Main"))
    {
        window.Set(CF::AutoSize, false);
        window.Size = {300, 200};
        target = new Target(window, MStringT<60>("T"));
        target->Set(CF::AutoSize, false);
        target->Position = {0, 0};
        target->Size = {300, 200};
        gui.ShowTopWindow(window, "Menus", {0, 0}, {100, 100});
        placed = gui.system.GetPositionAndSize(window);
        MWindows::Instance->OnNotify.Add(&script, &Script::OnTick);
    }
    ~Scene()
    {
        display.WarpPointer(0, 0);
        window.DestroySystemWindow();
    }
    std::unique_ptr<MMenu> Menu(std::vector<std::pair<char const*, long long>> const& items)
    {
        auto menu = std::make_unique<MMenu>(*target, MStringT<60>("Menu"));
        menu->ItemHeightSetting = 20;
        menu->ItemHeightInPixels = true;
        for (auto const& [text, value] : items)
            menu->AddItem(new MMenuItem(MStringT<60>(text), MStdIcon::Enum(-1), value, 0));
        return menu;
    }
    xcb_window_t Frame(MControl& menu)
    {
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(menu);
        return d != nullptr ? d->Frame : 0;
    }
    // The centre of row index of menu on the screen.
    V RowCentre(MMenu& menu, int index)
    {
        R const row = menu.GetItemRect(index);
        return {menu.Position.x + (row.x1 + row.x2) / 2, menu.Position.y + (row.y1 + row.y2) / 2};
    }
    void Click(V at, int button)
    {
        display.WarpPointer(at.x, at.y);
        display.FakeButton(button, true);
        display.FakeButton(button, false);
    }
    void Key(std::uint32_t keysym)
    {
        display.FakeKey(keysym, true);
        display.FakeKey(keysym, false);
    }

    MX11TestDisplay display;
    MX11TestGui gui;
    MControl window;
    Target* target = nullptr;
    R placed;
    Script script;
};
} // namespace X11MenuTest

class X11Menu : public MX11Test
{
};

// A right click opens the menu: on the server a mapped override-redirect
// window whose corner is at the pointer, on the screen, holding the grab;
// a press on the second item ends DoModal with 1 and its value, the GUI
// timer having ticked meanwhile; the window is unmapped, the grab given
// back and the next click reaches the main window.
TEST_F(X11Menu, ARightClickOpensAPopupAtThePointerAndAPressChoosesAnItem)
{
    X11MenuTest::Scene s;
    auto const menu = s.Menu({{"First", 11}, {"Second", 22}, {"Third", 33}});
    s.target->menu = menu.get();
    X11MenuTest::V const pointer{s.placed.x1 + 40, s.placed.y1 + 30};
    bool mappedAtPointer = false, overrideRedirect = false, onScreen = false, grabbed = false;
    int ticksWhileOpen = 0;
    s.script.stop = [&]
    {
        menu->EndModal(MModalValue::Cancel);
    };
    s.script.steps = {{"the menu is mapped", [&] { return s.display.IsMapped(s.Frame(*menu)); },
                       [&]
                       {
                           xcb_window_t const frame = s.Frame(*menu);
                           X11MenuTest::R const at = s.display.Placement(frame);
                           mappedAtPointer = at.x1 == pointer.x && at.y1 == pointer.y;
                           overrideRedirect = s.display.IsOverrideRedirect(frame);
                           onScreen = at.x1 >= 0 && at.y1 >= 0 && at.x2 < s.display.ScreenWidth() &&
                                      at.y2 < s.display.ScreenHeight();
                           grabbed = !s.display.OthersCanGrab(false);
                           ticksWhileOpen = s.script.ticks;
                       }},
                      {"two more ticks while the menu waits", [&] { return s.script.ticks >= ticksWhileOpen + 2; },
                       [&]
                       {
                           s.Click(s.RowCentre(*menu, 1), 1);
                       }}};
    s.Click(pointer, 3);
    ASSERT_TRUE(s.gui.WaitFor([&] { return s.target->result != 0; })) << "the right click never ran the menu";
    EXPECT_EQ(s.script.stalled, "");
    EXPECT_TRUE(mappedAtPointer);
    EXPECT_TRUE(overrideRedirect);
    EXPECT_TRUE(onScreen);
    EXPECT_TRUE(grabbed);
    EXPECT_GE(ticksWhileOpen, 1) << "the GUI timer ticks during DoModal";
    EXPECT_GE(s.script.ticks, ticksWhileOpen + 2);
    EXPECT_EQ(s.target->result, 1);
    EXPECT_EQ(menu->Result, 22);
    ASSERT_NE(menu->ChosenItem, nullptr);
    EXPECT_EQ(menu->ChosenItem->Value, 22);
    s.gui.Settle();
    EXPECT_FALSE(s.display.IsMapped(s.Frame(*menu)));
    EXPECT_TRUE(s.display.OthersCanGrab(false));
    s.target->menu = nullptr;
    int const presses = s.target->leftPresses;
    s.Click({s.placed.x1 + 150, s.placed.y1 + 150}, 1);
    EXPECT_TRUE(s.gui.WaitFor([&] { return s.target->leftPresses == presses + 1; }))
        << "the click after the menu reaches the main window";
}

// A press outside every window of ours ends the menu with cancel: 2, no
// item, the window unmapped and the grab given back.
TEST_F(X11Menu, APressOutsideCancelsAndUnmapsTheMenu)
{
    X11MenuTest::Scene s;
    auto const menu = s.Menu({{"First", 11}, {"Second", 22}});
    s.target->menu = menu.get();
    s.script.stop = [&]
    {
        menu->EndModal(MModalValue::Cancel);
    };
    s.script.steps = {{"the menu is mapped", [&] { return s.display.IsMapped(s.Frame(*menu)); },
                       [&]
                       {
                           s.Click({s.display.ScreenWidth() - 10, s.display.ScreenHeight() - 10}, 1);
                       }}};
    s.Click({s.placed.x1 + 40, s.placed.y1 + 30}, 3);
    ASSERT_TRUE(s.gui.WaitFor([&] { return s.target->result != 0; }));
    EXPECT_EQ(s.script.stalled, "");
    EXPECT_EQ(s.target->result, 2);
    EXPECT_EQ(menu->Result, -1);
    EXPECT_EQ(menu->ChosenItem, nullptr);
    s.gui.Settle();
    EXPECT_FALSE(s.display.IsMapped(s.Frame(*menu)));
    EXPECT_EQ(s.gui.system.GetGrabWindow(), nullptr);
    EXPECT_TRUE(s.display.OthersCanGrab(false));
    s.target->menu = nullptr;
    int const presses = s.target->leftPresses;
    s.Click({s.placed.x1 + 150, s.placed.y1 + 150}, 1);
    EXPECT_TRUE(s.gui.WaitFor([&] { return s.target->leftPresses == presses + 1; }));
}

// Down makes the sub-menu item current (its sub-menu opens at the next
// tick), Right moves the keys into it; the same one level deeper; Left
// closes only the deepest; Escape closes the rest with cancel.
TEST_F(X11Menu, RightLeftAndEscapeWalkAChainOfTwoSubMenus)
{
    X11MenuTest::Scene s;
    auto const menu = s.Menu({{"First", 1}});
    MMenu& sub1 = menu->AddSubMenu(MStringT<60>("More"), MStdIcon::Enum(-1));
    sub1.AddItem(new MMenuItem(MStringT<60>("A"), MStdIcon::Enum(-1), 10, 0));
    MMenu& sub2 = sub1.AddSubMenu(MStringT<60>("Deeper"), MStdIcon::Enum(-1));
    sub2.AddItem(new MMenuItem(MStringT<60>("B"), MStdIcon::Enum(-1), 20, 0));
    auto mapped = [&](MControl& m)
    {
        return s.display.IsMapped(s.Frame(m));
    };
    bool chainOfThree = false, leftClosedOne = false;
    s.script.stop = [&]
    {
        menu->EndModal(MModalValue::Cancel);
    };
    s.script.steps = {{"the menu is mapped", [&] { return mapped(*menu); },
                       [&]
                       {
                           s.Key(X11MenuTest::KeyDown);
                       }},
                      {"the first sub-menu opens", [&] { return mapped(sub1) && menu->Current == 1; },
                       [&]
                       {
                           s.Key(X11MenuTest::KeyRight);
                       }},
                      {"Right moves the keys into it", [&] { return s.gui.system.GetKeyPopup() == &sub1; },
                       [&]
                       {
                           s.Key(X11MenuTest::KeyDown);
                       }},
                      {"the second sub-menu opens", [&] { return mapped(sub2) && sub1.Current == 1; },
                       [&]
                       {
                           chainOfThree = mapped(*menu) && mapped(sub1) && mapped(sub2) &&
                                          s.display.IsOverrideRedirect(s.Frame(sub2));
                           s.Key(X11MenuTest::KeyRight);
                       }},
                      {"Right again moves the keys deeper", [&] { return s.gui.system.GetKeyPopup() == &sub2; },
                       [&]
                       {
                           s.Key(X11MenuTest::KeyLeft);
                       }},
                      {"Left closes the deepest", [&] { return !mapped(sub2) && s.gui.system.GetKeyPopup() == &sub1; },
                       [&]
                       {
                           leftClosedOne = mapped(sub1) && mapped(*menu) && sub1.OpenSubMenu == nullptr;
                           s.Key(X11MenuTest::KeyEscape);
                       }}};
    s.display.WarpPointer(s.placed.x1 + 40, s.placed.y1 + 30);
    s.gui.Settle();
    EXPECT_EQ(menu->DoModal(), 2);
    EXPECT_EQ(s.script.stalled, "");
    EXPECT_TRUE(chainOfThree);
    EXPECT_TRUE(leftClosedOne);
    s.gui.Settle();
    EXPECT_FALSE(mapped(*menu));
    EXPECT_FALSE(mapped(sub1));
    EXPECT_FALSE(mapped(sub2));
    EXPECT_EQ(menu->Result, -1);
    EXPECT_TRUE(s.display.OthersCanGrab(false));
}

// Hovering opens a chain of three menus; a press into the open sub-menu
// (the parent is deactivated towards a window of its chain) keeps the
// parent open; Left closes the deepest; Escape closes the rest.
TEST_F(X11Menu, HoverOpensAThreeLevelChainAndAPressIntoItKeepsTheParentOpen)
{
    X11MenuTest::Scene s;
    auto const menu = s.Menu({{"First", 1}});
    MMenu& sub1 = menu->AddSubMenu(MStringT<60>("More"), MStdIcon::Enum(-1));
    sub1.ItemHeightSetting = 20;
    sub1.ItemHeightInPixels = true;
    sub1.AddItem(new MMenuItem(MStringT<60>("A"), MStdIcon::Enum(-1), 10, 0));
    MMenu& sub2 = sub1.AddSubMenu(MStringT<60>("Deeper"), MStdIcon::Enum(-1));
    sub2.AddItem(new MMenuItem(MStringT<60>("B"), MStdIcon::Enum(-1), 20, 0));
    auto mapped = [&](MControl& m)
    {
        return s.display.IsMapped(s.Frame(m));
    };
    bool chainOfThree = false, parentKept = false, leftClosedOne = false;
    s.script.stop = [&]
    {
        menu->EndModal(MModalValue::Cancel);
    };
    s.script.steps = {{"the menu is mapped", [&] { return mapped(*menu); },
                       [&]
                       {
                           X11MenuTest::V const at = s.RowCentre(*menu, 1);
                           s.display.WarpPointer(at.x, at.y);
                       }},
                      {"hover opens the first sub-menu", [&] { return mapped(sub1) && menu->OpenSubMenu == &sub1; },
                       [&]
                       {
                           X11MenuTest::V const at = s.RowCentre(sub1, 1);
                           s.display.WarpPointer(at.x, at.y);
                       }},
                      {"hover opens the second", [&] { return mapped(sub2) && sub1.OpenSubMenu == &sub2; },
                       [&]
                       {
                           chainOfThree = mapped(*menu) && mapped(sub1) && mapped(sub2);
                           // A press on the first sub-menu's plain entry row: a window of
                           // the chain, so the root stays open.
                           X11MenuTest::V const at = s.RowCentre(sub1, 0);
                           s.display.WarpPointer(at.x, at.y);
                           s.display.FakeButton(1, true);
                       }},
                      {"the press is inside the chain", [&] { return sub1.Current == 0; },
                       [&]
                       {
                           parentKept = mapped(*menu) && mapped(sub1) && menu->ModalResult == MModalValue::None;
                           X11MenuTest::V const at = s.RowCentre(sub1, 1);
                           s.display.WarpPointer(at.x, at.y);
                           s.display.FakeButton(1, false);
                       }},
                      {"back on the sub-menu entry", [&] { return mapped(sub2) && sub1.Current == 1; },
                       [&]
                       {
                           s.Key(X11MenuTest::KeyRight);
                       }},
                      {"Right moves the keys deeper", [&] { return s.gui.system.GetKeyPopup() == &sub2; },
                       [&]
                       {
                           s.Key(X11MenuTest::KeyLeft);
                       }},
                      {"Left closes the deepest", [&] { return !mapped(sub2); },
                       [&]
                       {
                           leftClosedOne = mapped(sub1) && mapped(*menu);
                           s.Key(X11MenuTest::KeyEscape);
                       }}};
    s.display.WarpPointer(s.placed.x1 + 40, s.placed.y1 + 30);
    s.gui.Settle();
    EXPECT_EQ(menu->DoModal(), 2);
    EXPECT_EQ(s.script.stalled, "");
    EXPECT_TRUE(chainOfThree);
    EXPECT_TRUE(parentKept);
    EXPECT_TRUE(leftClosedOne);
    s.gui.Settle();
    EXPECT_FALSE(mapped(*menu));
    EXPECT_FALSE(mapped(sub1));
    EXPECT_FALSE(mapped(sub2));
    EXPECT_TRUE(s.display.OthersCanGrab(false));
}

// An entry scrolled out of view (the view starts one row below it) opens
// its sub-menu at the menu's top edge on the screen.
TEST_F(X11Menu, AnEntryOutOfViewOpensItsSubMenuAtTheTopEdge)
{
    X11MenuTest::Scene s;
    auto const menu = s.Menu({});
    MMenu& sub = menu->AddSubMenu(MStringT<60>("Sub"), MStdIcon::Enum(-1));
    sub.AddItem(new MMenuItem(MStringT<60>("X"), MStdIcon::Enum(-1), 10, 0));
    for (long long value : {1, 2, 3})
        menu->AddItem(new MMenuItem(MStringT<60>("Row"), MStdIcon::Enum(-1), value, 0));
    X11MenuTest::R top{0, 0, -1, -1}, opened{0, 0, -1, -1};
    bool outOfView = false;
    s.script.stop = [&]
    {
        menu->EndModal(MModalValue::Cancel);
    };
    s.script.steps = {{"the menu is mapped", [&] { return s.display.IsMapped(s.Frame(*menu)); },
                       [&]
                       {
                           menu->FirstVisible = 1;
                           outOfView = menu->GetItemRect(0).IsEmpty();
                           top = s.display.Placement(s.Frame(*menu));
                           menu->ShowSubMenu(&sub, 0);
                           menu->FirstVisible = 0;
                       }},
                      {"the sub-menu is mapped", [&] { return s.display.IsMapped(s.Frame(sub)); },
                       [&]
                       {
                           opened = s.display.Placement(s.Frame(sub));
                           s.Key(X11MenuTest::KeyEscape);
                       }}};
    s.display.WarpPointer(s.placed.x1 + 40, s.placed.y1 + 30);
    s.gui.Settle();
    EXPECT_EQ(menu->DoModal(), 2);
    EXPECT_EQ(s.script.stalled, "");
    EXPECT_TRUE(outOfView);
    EXPECT_EQ(opened.y1, top.y1);
    EXPECT_EQ(opened.x1, top.x2 + 1);
}
