// Who destroys a menu, and when: the caller after a cancelled or open run,
// the owner's window going first, a chain open while its root goes, a
// sub-menu of the caller's going while it is open, queued notifications of
// a menu already gone, and the GUI module torn down before the menu. Meant
// for the sanitizer build: no double free, no use after free.
#include "menus/MMenu.h"

#include <memory>

#include "core/MWindows.h"
#include "events/MSystemEventParams.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MMenuTestChoice.h"
#include "support/gui/MTestGui.h"

#include <gtest/gtest.h>

namespace MMenuLifetimeTest
{
using CF = MControl::ControlFlag;

MMenuItem* Item(char const* text, long long value)
{
    return new MMenuItem(MStringT<60>(text), MStdIcon::Enum(-1), value, 0);
}

// A menu of two items whose second has a sub-menu with a sub-menu of its
// own, all owned by their items.
std::unique_ptr<MMenu> Chain(MControl& owner, MMenu** sub1, MMenu** sub2)
{
    auto menu = std::make_unique<MMenu>(owner, MStringT<60>("Root"));
    menu->AddItem(Item("One", 1));
    MMenu& first = menu->AddSubMenu(MStringT<60>("Sub"), MStdIcon::Enum(-1));
    first.AddItem(Item("A", 10));
    MMenu& second = first.AddSubMenu(MStringT<60>("Deeper"), MStdIcon::Enum(-1));
    second.AddItem(Item("B", 20));
    *sub1 = &first;
    *sub2 = &second;
    return menu;
}

// Opens the whole chain of Chain's menu.
void OpenChain(MMenu& menu, MMenu& sub1)
{
    menu.ShowModal();
    menu.ShowSubMenu(&sub1, 1);
    sub1.ShowSubMenu(static_cast<MMenuCore*>(sub1.GetMenuItem(1)->SubMenu), 1);
}
} // namespace MMenuLifetimeTest

using MMenuLifetimeTest::CF;

// The caller destroys the menu after a cancelled run, after a chosen one,
// and while its chain is open; the owner's window stays.
TEST(MenuLifetime, TheCallerDestroysTheMenuInEveryState)
{
    MControlTestRig rig;
    rig.Initialize();
    for (int state = 0; state < 3; ++state)
    {
        SCOPED_TRACE(state);
        MMenu* sub1 = nullptr;
        MMenu* sub2 = nullptr;
        auto menu = MMenuLifetimeTest::Chain(*rig.Window, &sub1, &sub2);
        if (state == 0)
            EXPECT_EQ(menu->DoModal(), 2) << "nobody chooses";
        else if (state == 1)
        {
            MChooseInMenus(rig.gui.system, [](MMenu&) { return 1LL; });
            EXPECT_EQ(menu->DoModal(), 1);
            rig.gui.system.modalStep = nullptr;
        }
        else
        {
            MMenuLifetimeTest::OpenChain(*menu, *sub1);
            EXPECT_TRUE(sub2->Has(CF::Visible));
        }
        menu.reset();
        EXPECT_EQ(rig.Window->OwnedWindows.GetCount(), 0) << "no window of the chain is left with its owner";
        rig.Pump();
    }
}

// The owner's window goes first: the menu, shown or not, is told to close
// and forgets it; destroying the menu afterwards touches nothing of it.
TEST(MenuLifetime, TheOwnersWindowGoesBeforeTheMenu)
{
    for (bool shown : {false, true})
    {
        SCOPED_TRACE(shown);
        MControlTestRig rig;
        rig.Initialize();
        MMenu* sub1 = nullptr;
        MMenu* sub2 = nullptr;
        auto menu = MMenuLifetimeTest::Chain(*rig.Window, &sub1, &sub2);
        if (shown)
            MMenuLifetimeTest::OpenChain(*menu, *sub1);
        rig.Window.reset();
        EXPECT_EQ(menu->OwnerWindow, nullptr);
        EXPECT_FALSE(menu->Has(CF::Visible));
        menu.reset();
        rig.Pump();
    }
}

// A sub-menu the caller owns (not its item) goes while it is open: its
// parent forgets it as the open sub-menu; the parent going first leaves the
// sub-menu without parent or owner window.
TEST(MenuLifetime, ACallersSubMenuAndItsParentGoInEitherOrder)
{
    for (bool subFirst : {true, false})
    {
        SCOPED_TRACE(subFirst);
        MControlTestRig rig;
        rig.Initialize();
        auto menu = std::make_unique<MMenu>(*rig.Window, MStringT<60>("Root"));
        auto sub = std::make_unique<MMenu>(*rig.Window, MStringT<60>("Sub"));
        sub->AddItem(MMenuLifetimeTest::Item("A", 1));
        MMenuItem& item = menu->AddItem(MMenuLifetimeTest::Item("Sub", 2));
        item.SubMenu = sub.get();
        item.OwnsSubMenu = false;
        menu->ShowModal();
        menu->ShowSubMenu(sub.get(), 0);
        ASSERT_EQ(menu->OpenSubMenu, sub.get());
        if (subFirst)
        {
            item.SubMenu = nullptr;
            sub.reset();
            EXPECT_EQ(menu->OpenSubMenu, nullptr);
            menu.reset();
        }
        else
        {
            menu.reset();
            EXPECT_EQ(sub->ParentMenu, nullptr);
            EXPECT_EQ(sub->OwnerWindow, nullptr);
            sub.reset();
        }
        rig.Pump();
    }
}

// Notifications queued by a menu (its selection change, an item's execute
// event) that is destroyed before they run are dropped with it.
TEST(MenuLifetime, QueuedNotificationsOfADestroyedMenuAreDropped)
{
    MControlTestRig rig;
    rig.Initialize();
    struct Counter : MEventTarget
    {
        void OnNotify(MOnNotifyParams&) { ++calls; }
        int calls = 0;
    } counter;
    MMenu* sub1 = nullptr;
    MMenu* sub2 = nullptr;
    auto menu = MMenuLifetimeTest::Chain(*rig.Window, &sub1, &sub2);
    menu->GetMenuItem(0)->OnExecute.Add(&counter, &Counter::OnNotify);
    menu->ShowModal();
    menu->SetSelected(1, 1);
    menu->Current = 0;
    menu->ExecuteSelected();
    menu.reset();
    rig.Pump();
    EXPECT_EQ(counter.calls, 0);
}

// The GUI of the module is closed (its root control deleted, its style
// released) while a menu still lives, shown or not, as when a host closes
// the editor from inside the menu's modal loop; the caller destroys the
// menu afterwards, the module last.
TEST(MenuLifetime, TheGuiIsClosedBeforeTheMenu)
{
    for (bool shown : {false, true})
    {
        SCOPED_TRACE(shown);
        auto gui = std::make_unique<MTestGui>();
        auto owner = std::make_unique<MControl>(gui->root, MStringT<60>("Owner"));
        gui->GiveSystemWindow(*owner);
        MMenu* sub1 = nullptr;
        MMenu* sub2 = nullptr;
        auto menu = MMenuLifetimeTest::Chain(*owner, &sub1, &sub2);
        if (shown)
            MMenuLifetimeTest::OpenChain(*menu, *sub1);
        owner.reset();
        gui->module.CloseMWindows();
        menu.reset();
        gui.reset();
    }
}
