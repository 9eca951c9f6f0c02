// The pop-up menu's remaining rules through the control rig: slot counts,
// indexes outside the list, an empty and an all-disabled menu, hover over
// a disabled entry, the right button, press-move-release and a release
// outside, the first and last entries under the arrow keys, execution
// without handlers, entries with sub-menus under ExecuteSelected, a
// sub-menu of an entry scrolled out of view, and the places at which the
// queued and the immediate events report a foreign exception.
#include "menus/MMenu.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "events/MSystemEventParams.h"
#include "runtime/MException.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MMenuTestChoice.h"

#include <gtest/gtest.h>

namespace MMenuRulesTest
{
using CF = MControl::ControlFlag;
using E = MSystemEventParams;
using R = MRectT<int>;
using V = MVector2DT<int>;

struct Scene
{
    Scene()
    {
        rig.LoadFonts();
        rig.Initialize();
    }
    ~Scene() { rig.gui.system.modalStep = nullptr; }

    // A menu of rows 20 pixels high, shown without blocking.
    std::unique_ptr<MMenu> Menu(std::vector<std::pair<char const*, long long>> const& items, bool show = true)
    {
        auto menu = std::make_unique<MMenu>(*rig.Window, MStringT<60>("M"));
        menu->ItemHeightSetting = 20;
        menu->ItemHeightInPixels = true;
        for (auto const& [text, value] : items)
            menu->AddItem(new MMenuItem(MStringT<60>(text), MStdIcon::Enum(-1), value, 0));
        if (show)
            menu->ShowModal();
        return menu;
    }
    static int Send(MMenu& menu, int type, V pos, int key = 0)
    {
        MSystemEventParams event;
        event.control = &menu;
        event.type = type;
        event.pos = pos;
        event.key = key;
        return menu.GetMenuList().Event(event);
    }
    static V Centre(MMenu& menu, int index)
    {
        R const r = menu.GetItemRect(index);
        return {(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
    }

    MControlTestRig rig;
};

struct Thrower : MEventTarget
{
    void Foreign(MOnNotifyParams&) { throw std::runtime_error("foreign"); }
    void Refused(MOnNotifyParams&) { throw MException(MStringT<60>("refused")); }
    void Counted(MOnNotifyParams&) { ++calls; }
    void MovedForeign(MOnItemParams<MVector2DT<int>>&) { throw std::runtime_error("foreign"); }
    void MovedRefused(MOnItemParams<MVector2DT<int>>&) { throw MException(MStringT<60>("refused")); }
    void Moved(MOnItemParams<MVector2DT<int>>&) { ++calls; }
    int calls = 0;
};
} // namespace MMenuRulesTest

// Ten rows filling the client height exactly: ten slots, all of them
// fully visible; half a row more: one more slot that is not.
TEST(MenuRules, APartRowIsOneMoreSlotButNoFullyVisibleOne)
{
    MMenuRulesTest::Scene s;
    struct Case
    {
        int rows2; // the client height in half rows
        int visible;
        int fully;
    } const cases[] = {{20, 10, 10}, {21, 11, 10}, {1, 1, 0}};
    for (Case const& c : cases)
    {
        auto const menu = s.Menu({{"A", 1}}, false);
        for (int i = 0; i < 20; ++i)
            menu->AddItem(new MMenuItem(MStringT<60>("Row"), MStdIcon::Enum(-1), i + 2, 0));
        menu->ShowModal();
        int const row = menu->RowHeight;
        ASSERT_GT(row, 1);
        menu->ClientRect = {0, 0, 99, c.rows2 * row / 2 - 1};
        menu->Actualise();
        EXPECT_EQ(menu->VisibleCount, c.visible) << c.rows2;
        EXPECT_EQ(menu->FullyVisibleCount, c.fully) << c.rows2;
    }
}

// Indexes outside 0 .. n - 1 change nothing and have no rectangle; the
// arrow keys stop at the first and the last entry.
TEST(MenuRules, IndexesOutsideTheListAreIgnoredAndTheKeysDoNotWrap)
{
    using E = MMenuRulesTest::E;
    MMenuRulesTest::Scene s;
    auto const menu = s.Menu({{"A", 1}, {"B", 2}, {"C", 3}});
    for (int index : {-1, 3, 100})
    {
        EXPECT_TRUE(menu->GetItemRect(index).IsEmpty()) << index;
        menu->SetSelected(index, 1);
        EXPECT_EQ(menu->Current, 0) << index;
    }
    menu->Current = 0;
    MMenuRulesTest::Scene::Send(*menu, E::KeyDown, {0, 0}, E::KeyArrowUp);
    EXPECT_EQ(menu->Current, 0);
    menu->Current = 2;
    MMenuRulesTest::Scene::Send(*menu, E::KeyDown, {0, 0}, E::KeyArrowDown);
    EXPECT_EQ(menu->Current, 2);
}

// An empty menu passes the events on; Escape still cancels and Enter does
// nothing. A menu of disabled entries opens with the last one current.
TEST(MenuRules, EmptyAndAllDisabledMenus)
{
    using E = MMenuRulesTest::E;
    MMenuRulesTest::Scene s;
    auto const empty = s.Menu({});
    MMenuRulesTest::Scene::Send(*empty, E::KeyDown, {0, 0}, E::KeyReturn);
    EXPECT_EQ(empty->ModalResult, MModalValue::None);
    EXPECT_TRUE(empty->Has(MMenuRulesTest::CF::Visible));
    MMenuRulesTest::Scene::Send(*empty, E::KeyDown, {0, 0}, E::KeyEscape);
    EXPECT_EQ(empty->ModalResult, MModalValue::Cancel);

    auto const disabled = s.Menu({{"A", 1}, {"B", 2}, {"C", 3}}, false);
    for (int i = 0; i < 3; ++i)
        disabled->GetMenuItem(i)->Enabled = false;
    disabled->ShowModal();
    disabled->Actualise();
    EXPECT_EQ(disabled->Current, 2);
    MMenuRulesTest::Scene::Send(*disabled, E::KeyDown, {0, 0}, E::KeyReturn);
    EXPECT_EQ(disabled->ModalResult, MModalValue::None) << "nothing to execute";
}

// Hovering over a disabled entry keeps the previous highlight; the right
// button highlights any entry and executes none; pressing on one entry
// and releasing on another executes the one under the pointer; a release
// outside executes nothing.
TEST(MenuRules, ThePointerHighlightsAndExecutesByTheRules)
{
    using E = MMenuRulesTest::E;
    using S = MMenuRulesTest::Scene;
    struct Case
    {
        char const* what;
        std::vector<std::pair<int, int>> steps; // event type, entry (-1: outside)
        int current;
        long long result;
    };
    Case const cases[] = {
        {"hover on a disabled entry", {{E::MouseMove, 0}, {E::MouseMove, 1}}, 0, -1},
        {"right press on a disabled entry", {{E::RightPress, 1}}, 1, -1},
        {"right release", {{E::RightPress, 2}, {E::RightRelease, 2}}, 2, -1},
        {"press, move, release elsewhere", {{E::LeftPress, 0}, {E::MouseMove, 2}, {E::LeftRelease, 2}}, 2, 3},
        {"release outside", {{E::LeftPress, 0}, {E::LeftRelease, -1}}, 0, -1},
        {"release on a disabled entry", {{E::LeftPress, 0}, {E::MouseMove, 1}, {E::LeftRelease, 1}}, 0, -1},
    };
    for (Case const& c : cases)
    {
        S s;
        auto const menu = s.Menu({{"A", 1}, {"B", 2}, {"C", 3}});
        menu->GetMenuItem(1)->Enabled = false;
        menu->Current = 0;
        for (auto const& [type, entry] : c.steps)
            S::Send(*menu, type, entry >= 0 ? S::Centre(*menu, entry) : MMenuRulesTest::V{-50, -50});
        EXPECT_EQ(menu->Current, c.current) << c.what;
        EXPECT_EQ(menu->Result, c.result) << c.what;
        EXPECT_EQ(menu->ModalResult, c.result == -1 ? MModalValue::None : MModalValue::Ok) << c.what;
    }
}

// An entry without handlers executed by Return gives its value and ends
// the menu with 1.
TEST(MenuRules, AnEntryWithoutHandlersStillClosesTheMenuWithOk)
{
    MMenuRulesTest::Scene s;
    auto const menu = s.Menu({{"A", 1}, {"B", 7}}, false);
    s.rig.gui.system.modalStep = [&](MControl&)
    {
        menu->Current = 1;
        MMenuRulesTest::Scene::Send(*menu, MMenuRulesTest::E::KeyDown, {0, 0}, MMenuRulesTest::E::KeyReturn);
    };
    EXPECT_EQ(menu->DoModal(), 1);
    EXPECT_EQ(menu->Result, 7);
    EXPECT_EQ(menu->ChosenItem, menu->GetMenuItem(1));
}

// ExecuteSelected never executes an entry with a sub-menu: an enabled one
// opens it, a disabled one only closes the sub-menu that is open.
TEST(MenuRules, ExecuteSelectedOpensSubMenusAndNeverExecutesTheirEntries)
{
    using CF = MMenuRulesTest::CF;
    MMenuRulesTest::Scene s;
    auto const menu = s.Menu({{"A", 1}});
    MMenu& sub = menu->AddSubMenu(MStringT<60>("Sub"), MStdIcon::Enum(-1));
    sub.AddItem(new MMenuItem(MStringT<60>("X"), MStdIcon::Enum(-1), 10, 0));
    MMenu& locked = menu->AddSubMenu(MStringT<60>("Locked"), MStdIcon::Enum(-1));
    locked.AddItem(new MMenuItem(MStringT<60>("Y"), MStdIcon::Enum(-1), 20, 0));
    menu->GetMenuItem(2)->Enabled = false;
    menu->Actualise();
    menu->Current = 1;
    menu->ExecuteSelected();
    EXPECT_EQ(menu->OpenSubMenu, &sub);
    EXPECT_TRUE(sub.Has(CF::Visible));
    EXPECT_EQ(menu->ChosenItem, nullptr);
    menu->Current = 2;
    menu->ExecuteSelected();
    EXPECT_EQ(menu->OpenSubMenu, nullptr);
    EXPECT_FALSE(sub.Has(CF::Visible));
    EXPECT_FALSE(locked.Has(CF::Visible));
    EXPECT_EQ(menu->ChosenItem, nullptr);
    EXPECT_EQ(menu->ModalResult, MModalValue::None);
}

// An entry scrolled out of view opens its sub-menu at the menu's top edge;
// a visible one at its row.
TEST(MenuRules, AnEntryOutOfViewOpensItsSubMenuAtTheTopEdge)
{
    MMenuRulesTest::Scene s;
    auto const menu = s.Menu({{"A", 1}, {"B", 2}, {"C", 3}});
    MMenu& sub = menu->AddSubMenu(MStringT<60>("Sub"), MStdIcon::Enum(-1));
    sub.AddItem(new MMenuItem(MStringT<60>("X"), MStdIcon::Enum(-1), 10, 0));
    menu->ClientRect = {0, 0, 99, 2 * menu->RowHeight - 1};
    menu->Actualise();
    ASSERT_EQ(menu->FullyVisibleCount, 2);
    menu->FirstVisible = 0;
    ASSERT_TRUE(menu->GetItemRect(3).IsEmpty());
    menu->ShowSubMenu(&sub, 3);
    EXPECT_EQ(sub.Position.y, menu->Position.y);
    menu->ShowSubMenu(nullptr, 0);
    menu->ShowSubMenu(&sub, 1);
    EXPECT_EQ(sub.Position.y, menu->Position.y + menu->GetItemRect(1).y1);
}

// Queued handlers run one by one: an MException is swallowed, anything
// else reported at "MEvent::ExecutePendingEvent", and the next handler
// runs; the immediate move event reports at "MEvent::ExecuteImmediately"
// and answers whether a handler completed.
TEST(MenuRules, ForeignExceptionsAreReportedAtTheirPlaces)
{
    MMenuRulesTest::Scene s;
    MFatalExceptionLog log;
    MMenuRulesTest::Thrower foreign, refused, counted;
    auto const menu = s.Menu({{"A", 1}, {"B", 2}});
    MMenuItem& item = *menu->GetMenuItem(0);
    item.OnExecute.Add(&foreign, &MMenuRulesTest::Thrower::Foreign);
    item.OnExecute.Add(&refused, &MMenuRulesTest::Thrower::Refused);
    item.OnExecute.Add(&counted, &MMenuRulesTest::Thrower::Counted);
    EXPECT_EQ(item.ExecuteMenuItem(menu.get()), 1);
    s.rig.Pump();
    EXPECT_EQ(counted.calls, 1);
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_NE(log.Texts()[0].find("MEvent::ExecutePendingEvent"), std::string::npos) << log.Texts()[0];

    MOnItemParams<MVector2DT<int>> move(nullptr, menu.get(), 0, MVector2DT<int>{0, 1});
    menu->OnItemMove.Add(&foreign, &MMenuRulesTest::Thrower::MovedForeign);
    menu->OnItemMove.Add(&refused, &MMenuRulesTest::Thrower::MovedRefused);
    EXPECT_FALSE(menu->OnItemMove.ExecuteImmediately(move));
    ASSERT_EQ(log.Texts().size(), 2u);
    EXPECT_NE(log.Texts()[1].find("MEvent::ExecuteImmediately"), std::string::npos) << log.Texts()[1];
    menu->OnItemMove.Add(&counted, &MMenuRulesTest::Thrower::Moved);
    EXPECT_TRUE(menu->OnItemMove.ExecuteImmediately(move));
    EXPECT_EQ(counted.calls, 2);
}
