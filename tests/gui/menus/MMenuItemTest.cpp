// The menu item: the shared list-item defaults, its content, the queued
// execute event and the owned sub-menu.
#include "menus/MMenuItem.h"

#include "menus/MMenu.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

namespace MMenuItemTest
{
class Executed : public MEventTarget
{
public:
    void On(MOnNotifyParams& p)
    {
        ++count;
        sender = p.Control;
    }
    int count = 0;
    MControl* sender = nullptr;
};

TEST(MenuItem, StartsWithTheSharedListItemDefaultsAndItsText)
{
    MMenuItem plain(MStringT<60>("Open"), MStringT<60>("Opens a file."), MStdIcon::Help, 7);
    EXPECT_EQ(plain.Check, 0);
    EXPECT_TRUE(plain.Enabled);
    EXPECT_FALSE(plain.Selected);
    EXPECT_FALSE(plain.FourthFlag);
    EXPECT_TRUE(plain.HasCheckBox);
    EXPECT_EQ(plain.SubMenu, nullptr);
    EXPECT_EQ(MTestText::Str(plain.Text), "Open");
    EXPECT_EQ(MTestText::Str(plain.Description), "Opens a file.");
    EXPECT_EQ(plain.Value, 7);
    EXPECT_EQ(plain.Icon, MStdIcon::Help);
    ASSERT_NE(plain.Content.GetData(), nullptr);
    EXPECT_TRUE(plain.Content.GetData()->Has(MContentData::HasSTML));
    EXPECT_NE(plain.Content.GetData()->STML, nullptr);
    EXPECT_EQ(plain.Content.GetData()->BorderX, 0);
    EXPECT_EQ(plain.Content.GetData()->BorderY, 0);
    MMenuItem bold(MStringT<60>("Save"), MStdIcon::Help, 8, 1);
    EXPECT_TRUE(bold.Content.GetData()->Has(MContentData::HasSTML));
    EXPECT_TRUE(bold.Bold);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bold.Tags.GetSlot(i).tag, -1) << "slot " << i << " is empty";
    EXPECT_FALSE(MMenuItem::KeepsStateByID);
}

TEST(MenuItem, ExecutingQueuesTheEventOnlyWithHandlersAndAnswersTheValue)
{
    MControlTestRig rig;
    MMenuItem item(MStringT<60>("Open"), MStdIcon::Help, 42, 0);
    EXPECT_EQ(item.ExecuteMenuItem(rig.Window.get()), 42);
    EXPECT_EQ(rig.Pump(), 0) << "nothing queued without handlers";
    Executed executed;
    item.OnExecute.Add(&executed, &Executed::On);
    EXPECT_EQ(item.ExecuteMenuItem(rig.Window.get()), 42);
    EXPECT_EQ(executed.count, 0) << "queued";
    rig.Pump();
    EXPECT_EQ(executed.count, 1);
    EXPECT_EQ(executed.sender, rig.Window.get());
}

TEST(MenuItem, DeletesTheSubMenuOnlyWhenItOwnsIt)
{
    MControlTestRig rig;
    struct Flagged : MMenu
    {
        Flagged(MControl& owner, bool& gone) : MMenu(owner, MStringT<60>("Sub")), gone(gone) {}
        ~Flagged() override { gone = true; }
        bool& gone;
    };
    bool ownedGone = false;
    bool borrowedGone = false;
    auto* borrowed = new Flagged(*rig.Window, borrowedGone);
    {
        MMenuItem owner(MStringT<60>("More"), MStdIcon::Help, 1, 0);
        owner.SubMenu = new Flagged(*rig.Window, ownedGone);
        owner.OwnsSubMenu = true;
        MMenuItem lender(MStringT<60>("Other"), MStdIcon::Help, 2, 0);
        lender.SubMenu = borrowed;
    }
    EXPECT_TRUE(ownedGone);
    EXPECT_FALSE(borrowedGone);
    delete borrowed;
    EXPECT_TRUE(borrowedGone);
}
} // namespace MMenuItemTest
