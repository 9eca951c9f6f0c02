// Pop-up menus without a display (the recording window system of the
// control rig, whose modal loop plays the user): construction, results,
// the size of rows and columns against the font's own measures, separators,
// definitions with sub-menus, sub-menus made from a menu's settings, the
// keys of a sub-menu chain and the activation rule.
#include "menus/MMenu.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/MScrollBar.h"
#include "core/MControlType.h"
#include "events/MSystemEventParams.h"
#include "stml/MSTML.h"
#include "core/MDrawerUsingStyle.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MMenuTestChoice.h"
#include "support/gui/MTestText.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

namespace MMenuTest
{
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;
using E = MSystemEventParams;
using O = MListBoxCore::Option;
using V = MVector2DT<int>;
using R = MRectT<int>;

MStringAndHashT<24> Key(char const* name)
{
    return MStringAndHashT<24>(MStringT<24>(name));
}

// A control that records the menu-closed notices it gets.
class Owner : public MControl
{
public:
    using MControl::MControl;
    int Event(MSystemEventParams const& event) override
    {
        if (event.type == E::PopupFinished)
            closed.push_back({event.data1, event.data2});
        else if (event.type == E::KeyDown)
            keys.push_back(event.key);
        return MControl::Event(event);
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> closed;
    std::vector<int> keys;
};

struct Counter : MEventTarget
{
    void OnNotify(MOnNotifyParams&) { ++calls; }
    int calls = 0;
};

// The rig's window as the owner, fonts loaded.
struct Scene
{
    Scene()
    {
        fonts = rig.LoadFonts();
        rig.Initialize();
    }
    ~Scene() { rig.gui.system.modalStep = nullptr; }

    std::unique_ptr<MMenu> Menu(std::vector<std::pair<char const*, long long>> const& items)
    {
        auto menu = std::make_unique<MMenu>(*rig.Window, MStringT<60>("M"));
        for (auto const& [text, value] : items)
            menu->AddItem(new MMenuItem(MStringT<60>(text), MStdIcon::Enum(-1), value, 0));
        return menu;
    }
    int Key(MMenuCore& menu, int key, int type = E::KeyDown)
    {
        MSystemEventParams event;
        event.type = type;
        event.key = key;
        return menu.GetMenuList().Event(event);
    }

    MControlTestRig rig;
    bool fonts = false;
};

// The font's own width of a text in a row of height (the reference the
// menu's arithmetic is checked against).
int TextWidth(MControlTestRig& rig, MControl& control, char const* text, int height)
{
    MDrawerUsingStyle<MDrawer> drawer;
    drawer.Control = &control;
    drawer.Style = &rig.gui.style;
    MMenuItem item(MStringT<60>(text), MStdIcon::Enum(-1), 0, 0);
    return item.Content.GetWidth(drawer, height);
}

// The height of an entry's row laid out in width.
int TextHeight(MControlTestRig& rig, MControl& control, char const* text, int width)
{
    MDrawerUsingStyle<MDrawer> drawer;
    drawer.Control = &control;
    drawer.Style = &rig.gui.style;
    MMenuItem item(MStringT<60>(text), MStdIcon::Enum(-1), 0, 0);
    return item.Content.GetHeight(drawer, width);
}
} // namespace MMenuTest

using MMenuTest::CF;
using MMenuTest::E;
using MMenuTest::O;
using MMenuTest::R;
using MMenuTest::V;
using MMenuTest::WF;

TEST(Menu, ConstructionMakesACaptionlessPopupOwnedByTheOwnersWindow)
{
    MMenuTest::Scene s;
    auto const menu = s.Menu({});
    EXPECT_TRUE(menu->IsTopLevel());
    EXPECT_TRUE(menu->Has(CF::HasSystemWindow));
    EXPECT_EQ(menu->OwnerWindow, s.rig.Window.get());
    EXPECT_TRUE(menu->Has(O::SkipDisabled));
    EXPECT_TRUE(menu->Has(O::SelectOnMove));
    EXPECT_EQ(menu->MinVisibleRows, 0);
    EXPECT_FALSE(menu->ScrollBar->Has(CF::Visible));
    EXPECT_EQ(menu->MinimalClientSize.x, 100);
    EXPECT_EQ(menu->ControlType, MControlType::Menu);
    EXPECT_EQ(menu->CaptionType, MCaptionType::None);
    EXPECT_FALSE(menu->Has(WF::MoveToScreenCenter));
    EXPECT_FALSE(menu->Has(WF::AutoSaveState));
    EXPECT_TRUE(menu->Has(WF::CloseOnDeactivation));
    EXPECT_TRUE(menu->HasItemList());
    EXPECT_EQ(menu->Result, -1);
    EXPECT_EQ(menu->GetRootMenu(), menu.get());
}

// Below the rows a "Close" button (no background, no tab stop, so the keys
// stay with the menu) ends the menu with cancel.
TEST(Menu, TheCloseButtonBelowTheRowsCancels)
{
    MMenuTest::Scene s;
    auto const menu = s.Menu({{"One", 1}});
    MControl* close = nullptr;
    for (int i = 0; i < menu->SubControls.GetCount(); ++i)
        if (MTestText::Str(menu->SubControls[i]->ID) == "Close")
            close = menu->SubControls[i];
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->ControlType, MControlType::NoBackground);
    EXPECT_FALSE(close->Has(CF::TabStop));
    menu->ShowModal();
    ASSERT_TRUE(close->IsShowing());
    MVector2DT<int> const size = close->GetEffectiveSize();
    V const centre{close->WindowPosition.x + size.x / 2, close->WindowPosition.y + size.y / 2};
    MSystemEventParams press;
    press.control = menu.get();
    press.type = E::LeftPress;
    press.pos = centre;
    press.flags = E::FlagLeftButton;
    menu->EventDispatcher(press);
    MSystemEventParams release = press;
    release.type = E::LeftRelease;
    release.flags = 0;
    menu->EventDispatcher(release);
    s.rig.Pump();
    EXPECT_EQ(menu->ModalResult, MModalValue::Cancel);
    EXPECT_FALSE(menu->Has(CF::Visible));
    EXPECT_EQ(menu->Result, -1);
}

// 1 and the item's value when an item was chosen; 2 for an item of value
// -1, for nothing chosen, an empty menu and a window without a system
// window (at once, no modal loop).
TEST(Menu, DoModalAnswersOkWithTheChosenValueElseCancel)
{
    MMenuTest::Scene s;
    struct Row
    {
        long long choose;
        int result;
        long long value;
    } const rows[] = {{5, 1, 5}, {-1, 2, -1}, {99, 2, -1}};
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.choose);
        auto const menu = s.Menu({{"One", 1}, {"Five", 5}, {"Minus", -1}});
        MChooseInMenus(s.rig.gui.system, [&row](MMenu&) { return row.choose; });
        EXPECT_EQ(menu->DoModal(), row.result);
        EXPECT_EQ(menu->Result, row.value);
        EXPECT_EQ(menu->ChosenItem != nullptr, row.choose != 99);
        if (menu->ChosenItem != nullptr)
        {
            EXPECT_EQ(menu->ChosenItem->Value, row.choose);
        }
        EXPECT_FALSE(menu->Has(CF::Visible)) << "hidden after the run";
    }
    auto const empty = s.Menu({});
    EXPECT_EQ(empty->DoModal(), 2);
    auto const unshown = s.Menu({{"One", 1}});
    MChooseInMenus(s.rig.gui.system, [](MMenu&) { return 1LL; });
    unshown->DestroySystemWindow();
    s.rig.gui.system.calls.clear();
    EXPECT_EQ(unshown->DoModal(), 2);
    EXPECT_TRUE(s.rig.gui.system.Calls("DoModal").empty());
}

// Executing queues the item's event; with an owner control set after
// ShowModal the owner is told at once (the menu and the result) instead of
// the window ending.
TEST(Menu, TheOwnerControlIsToldAtOnceAndTheExecuteEventIsQueued)
{
    MMenuTest::Scene s;
    auto* owner = new MMenuTest::Owner(*s.rig.Window, MStringT<60>("Bar"));
    auto const menu = s.Menu({{"One", 1}, {"Two", 2}});
    MMenuTest::Counter executed;
    menu->GetMenuItem(1)->OnExecute.Add(&executed, &MMenuTest::Counter::OnNotify);
    menu->ShowModal();
    EXPECT_TRUE(menu->Has(CF::Modal));
    menu->OwnerControl = owner;
    menu->Current = 1;
    EXPECT_EQ(s.Key(*menu, E::KeyReturn), 1);
    ASSERT_EQ(owner->closed.size(), 1u);
    EXPECT_EQ(owner->closed[0].first,
              std::uint64_t(reinterpret_cast<std::uintptr_t>(static_cast<MControl*>(menu.get()))));
    EXPECT_EQ(owner->closed[0].second, std::uint64_t(MModalValue::Ok));
    EXPECT_EQ(menu->Result, 2);
    EXPECT_EQ(executed.calls, 0) << "queued";
    s.rig.Pump();
    EXPECT_EQ(executed.calls, 1);
    // Left and Right of a root menu go to the owner.
    EXPECT_EQ(s.Key(*menu, E::KeyArrowLeft), 1);
    EXPECT_EQ(s.Key(*menu, E::KeyArrowRight), 1);
    EXPECT_EQ(owner->keys, (std::vector<int>{E::KeyArrowLeft, E::KeyArrowRight}));
    // Without an owner Escape ends the window with cancel.
    menu->OwnerControl = nullptr;
    EXPECT_EQ(s.Key(*menu, E::KeyEscape), 1);
    EXPECT_EQ(menu->ModalResult, MModalValue::Cancel);
    EXPECT_FALSE(menu->Has(CF::Visible));
    EXPECT_EQ(s.Key(*menu, E::KeyEscape, E::KeyUp), 1) << "the release is taken";
}

// Twenty rows of 20 pixels on a screen 200 pixels high: 10 rows fit, so 2
// columns when the screen holds twice the column width W + 4 (W the widest
// text as the font measures it), 1 when it is one pixel narrower.
TEST(Menu, ALongMenuSpreadsOverTwoColumnsWhenTheScreenHoldsThem)
{
    MMenuTest::Scene s;
    if (!s.fonts)
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    s.rig.gui.style.Metrics[MStyleMetrics::DefaultListBoxItemHeight] = 5;
    std::vector<std::pair<char const*, long long>> items;
    char const* const texts[] = {"Alpha", "Beta", "Gamma", "Delta wide entry", "Epsilon"};
    for (int i = 0; i < 20; ++i)
        items.push_back({texts[i % 5], i});
    int const w = MMenuTest::TextWidth(s.rig, *s.rig.Window, "Delta wide entry", 18);
    ASSERT_GT(w, 10);
    struct Row
    {
        int screenWidth;
        int columns;
    } const rows[] = {{2 * (w + 4), 2}, {2 * (w + 4) - 1, 1}};
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.screenWidth);
        s.rig.gui.system.screen = R(0, 0, row.screenWidth - 1, 199);
        auto const menu = s.Menu(items);
        menu->ItemHeightSetting = 20;
        menu->ItemHeightInPixels = true;
        int width = 0, height = 0;
        menu->GetMinimalClientAreaSize(width, height);
        // The row: the tallest entry laid out at the screen width and 2,
        // at least the setting.
        int const rowHeight =
            std::max(20, MMenuTest::TextHeight(s.rig, *s.rig.Window, "Delta wide entry", row.screenWidth) + 2);
        EXPECT_EQ(menu->ColumnCount, row.columns);
        EXPECT_EQ(menu->ItemHeightSetting, rowHeight);
        EXPECT_EQ(width, row.columns * (w + 4));
        EXPECT_EQ(height, 20 / row.columns * rowHeight);
    }
}

// A text wider than the screen: the width pass stops, and width and row
// height come from the texts wrapped at the screen width (minus the extra
// width of the sub-menu arrow here).
TEST(Menu, ATextWiderThanTheScreenIsWrappedToTheScreenWidth)
{
    MMenuTest::Scene s;
    if (!s.fonts)
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    s.rig.gui.style.Metrics[MStyleMetrics::DefaultListBoxItemHeight] = 5;
    s.rig.gui.system.screen = R(0, 0, 149, 599);
    char const* const longText = "A long entry whose words wrap over several lines";
    auto const menu = s.Menu({{"Short", 1}, {longText, 2}});
    // A content that wraps (menu entries are single lines by default).
    menu->GetMenuItem(1)->Content = MContent(MStringT<60>(longText), MSet<char>(0));
    MMenu& sub = menu->AddSubMenu(MStringT<60>("More"), MStdIcon::Enum(-1));
    sub.AddItem(new MMenuItem(MStringT<60>("Inner"), MStdIcon::Enum(-1), 3, 0));
    MAlphaMask& arrow = s.rig.gui.style.Icons[MStdIcon::Right];
    arrow.Create({7, 7});
    int const extra = menu->ArrowGap + 7;
    // The reference: the same content wrapped by the font at 150 - extra.
    MDrawerUsingStyle<MDrawer> drawer;
    drawer.Control = menu.get();
    drawer.Style = &s.rig.gui.style;
    int used = 0;
    int const wrappedHeight = menu->GetMenuItem(1)->Content.GetHeight(drawer, 150 - extra, &used);
    ASSERT_GT(wrappedHeight, 20) << "several lines";
    int width = 0, height = 0;
    menu->GetMinimalClientAreaSize(width, height);
    EXPECT_TRUE(menu->HasSubMenuItems);
    EXPECT_EQ(menu->ColumnCount, 1);
    EXPECT_EQ(menu->ItemHeightSetting, wrappedHeight + 2);
    EXPECT_EQ(width, used + extra + 4);
    EXPECT_EQ(height, 3 * (wrappedHeight + 2));
}

TEST(Menu, ASeparatorIsADisabledLineNeverAddedToAnEmptyMenu)
{
    MMenuTest::Scene s;
    auto const menu = s.Menu({});
    menu->AddSeparator();
    EXPECT_EQ(menu->GetItemCount(), 0);
    menu->AddItem(new MMenuItem(MStringT<60>("One"), MStdIcon::Enum(-1), 1, 0));
    menu->AddSeparator();
    ASSERT_EQ(menu->GetItemCount(), 2);
    MMenuItem const& line = *menu->GetMenuItem(1);
    EXPECT_FALSE(line.Enabled);
    EXPECT_EQ(line.Value, 0);
    EXPECT_EQ(line.SubMenu, nullptr);
    ASSERT_NE(line.Content.GetData(), nullptr);
    EXPECT_NE(line.Content.GetData()->STML, nullptr) << "an STML document";
    // Hovering it changes nothing.
    menu->Current = 0;
    MSystemEventParams choose;
    choose.type = E::KeyDown;
    menu->Current = 1;
    MChooseInMenus(s.rig.gui.system, [](MMenu&) { return 0LL; });
    EXPECT_EQ(menu->DoModal(), 2) << "a separator is never chosen";
}

// Items of a definition: text, icon by name (present but empty or unknown:
// "left"; absent: none) and id; nested items make sub-menus three levels
// deep, each reading its own element's list attributes and starting with
// its parent's settings.
TEST(Menu, ADefinitionReadsItemsIconsAndNestedSubMenus)
{
    using MMenuTest::Key;
    MMenuTest::Scene s;
    MXmlItem root(MStringT<60>("menu"));
    root.SetAttribute(Key("itemheight"), MVariant(9));
    struct Entry
    {
        char const* text;
        char const* icon;
        int id;
        MStdIcon::Enum expected;
    } const entries[] = {{"Plain", nullptr, 4, MStdIcon::Enum(-1)},
                         {"Empty icon", "", 5, MStdIcon::Left},
                         {"Unknown", "nosuchicon", 6, MStdIcon::Left},
                         {"Named", "right", 7, MStdIcon::Right}};
    for (Entry const& e : entries)
    {
        MXmlItem* item = root.AddSubItem(MStringT<60>("item"));
        item->SetAttribute(Key("text"), MVariant(MStringT<60>(e.text)));
        if (e.icon != nullptr)
            item->SetAttribute(Key("icon"), MVariant(MStringT<60>(e.icon)));
        item->SetAttribute(Key("id"), MVariant(e.id));
    }
    MXmlItem* level1 = root.AddSubItem(MStringT<60>("item"));
    level1->SetAttribute(Key("text"), MVariant(MStringT<60>("Level 1")));
    level1->SetAttribute(Key("minvisiblerows"), MVariant(3));
    level1->AddSubItem(MStringT<60>("item"))->SetAttribute(Key("text"), MVariant(MStringT<60>("1a")));
    MXmlItem* level2 = level1->AddSubItem(MStringT<60>("item"));
    level2->SetAttribute(Key("text"), MVariant(MStringT<60>("Level 2")));
    MXmlItem* leaf = level2->AddSubItem(MStringT<60>("item"));
    leaf->SetAttribute(Key("text"), MVariant(MStringT<60>("Leaf")));
    leaf->SetAttribute(Key("id"), MVariant(42));

    auto const menu = s.Menu({});
    menu->ArrowGap = 17;
    menu->LoadDefinition(root);
    ASSERT_EQ(menu->GetItemCount(), 5);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(entries[i].text);
        MMenuItem const& item = *menu->GetMenuItem(i);
        EXPECT_EQ(MTestText::Str(item.Text), entries[i].text);
        EXPECT_EQ(item.Icon, entries[i].expected);
        EXPECT_EQ(item.Value, entries[i].id);
        EXPECT_EQ(item.SubMenu, nullptr);
    }
    MMenuItem const& first = *menu->GetMenuItem(4);
    ASSERT_NE(first.SubMenu, nullptr);
    EXPECT_TRUE(first.OwnsSubMenu);
    auto& sub1 = static_cast<MMenu&>(*first.SubMenu);
    EXPECT_EQ(sub1.ItemHeightSetting, 9) << "the parent's setting";
    EXPECT_EQ(sub1.MinVisibleRows, 3) << "its own element's attribute";
    EXPECT_EQ(sub1.ArrowGap, 17);
    EXPECT_EQ(menu->MinVisibleRows, 0);
    ASSERT_EQ(sub1.GetItemCount(), 2);
    MMenuItem const& second = *sub1.GetMenuItem(1);
    ASSERT_NE(second.SubMenu, nullptr);
    auto& sub2 = static_cast<MMenu&>(*second.SubMenu);
    ASSERT_EQ(sub2.GetItemCount(), 1);
    EXPECT_EQ(sub2.GetMenuItem(0)->Value, 42);
    EXPECT_EQ(sub2.GetMenuItem(0)->SubMenu, nullptr);
    EXPECT_EQ(sub2.OwnerWindow, &sub1) << "each sub-menu's window is owned by its parent menu";
}

// A sub-menu starts with its menu's settings but shares no handler, no
// text, no item and no child with it.
TEST(Menu, ASubMenuCopiesSettingsButSharesNoHandlersTextsOrItems)
{
    MMenuTest::Scene s;
    auto const menu = s.Menu({{"One", 1}, {"Two", 2}, {"Three", 3}});
    menu->Caption = "Caption";
    menu->Help = "Help text";
    menu->ItemCheckBoxes = true;
    menu->Font = MStdFont::Bold;
    char outside = 1;
    menu->CollapsedChar = &outside;
    MMenuTest::Counter source, copied;
    menu->OnChange.Add(&source, &MMenuTest::Counter::OnNotify);
    std::unique_ptr<MMenu> const copy(menu->MakeSubMenu());
    copy->OnChange.Add(&copied, &MMenuTest::Counter::OnNotify);
    EXPECT_EQ(copy->GetItemCount(), 0);
    EXPECT_TRUE(copy->ItemCheckBoxes);
    EXPECT_EQ(copy->Font, MStdFont::Bold);
    EXPECT_EQ(MTestText::Str(copy->ID), "M");
    EXPECT_EQ(MTestText::Str(copy->Help), "Help text");
    EXPECT_NE(copy->ScrollBar, menu->ScrollBar) << "its own children";
    EXPECT_EQ(copy->ScrollBar->Parent, copy.get());
    EXPECT_TRUE(copy->Has(CF::HasSystemWindow)) << "its own window";
    EXPECT_TRUE(copy->IsCollapsed()) << "bound to the same outside variable";
    outside = 0;
    EXPECT_FALSE(copy->IsCollapsed());
    copy->ExecuteOnChangeImmediately();
    EXPECT_EQ(source.calls, 0);
    EXPECT_EQ(copied.calls, 1);
    menu->ExecuteOnChangeImmediately();
    EXPECT_EQ(source.calls, 1);
    EXPECT_EQ(copied.calls, 1);
    copy->ID = "Other";
    copy->Caption = "Other";
    copy->Help = "Other";
    EXPECT_EQ(MTestText::Str(menu->ID), "M");
    EXPECT_EQ(MTestText::Str(menu->Caption), "Caption");
    EXPECT_EQ(MTestText::Str(menu->Help), "Help text");
    copy->AddItem(new MMenuItem(MStringT<60>("Four"), MStdIcon::Enum(-1), 4, 0));
    copy->AddItem(new MMenuItem(MStringT<60>("Five"), MStdIcon::Enum(-1), 5, 0));
    EXPECT_EQ(menu->GetItemCount(), 3);
    EXPECT_EQ(copy->GetItemCount(), 2);
    // A menu holding its own collapsed value gives the copy that value,
    // which then changes on its own.
    menu->CollapsedChar = &menu->OwnCollapsed;
    menu->OwnCollapsed = 1;
    std::unique_ptr<MMenu> const own(menu->MakeSubMenu());
    EXPECT_TRUE(own->IsCollapsed());
    own->OwnCollapsed = 0;
    EXPECT_TRUE(menu->IsCollapsed());
}

// Right opens the current item's sub-menu and moves the keys there, Left
// closes only that level, Escape the whole chain with cancel; a
// deactivation naming a menu of the chain closes nothing, one naming
// another window closes the chain.
TEST(Menu, TheKeysOpenAndCloseTheSubMenuChain)
{
    MMenuTest::Scene s;
    auto const menu = s.Menu({{"One", 1}});
    MMenu& sub1 = menu->AddSubMenu(MStringT<60>("Sub"), MStdIcon::Enum(-1));
    sub1.AddItem(new MMenuItem(MStringT<60>("A"), MStdIcon::Enum(-1), 10, 0));
    MMenu& sub2 = sub1.AddSubMenu(MStringT<60>("Deeper"), MStdIcon::Enum(-1));
    sub2.AddItem(new MMenuItem(MStringT<60>("B"), MStdIcon::Enum(-1), 20, 0));
    menu->ShowModal();
    menu->Current = 1;
    EXPECT_EQ(s.Key(*menu, E::KeyArrowRight), 1);
    EXPECT_EQ(menu->OpenSubMenu, &sub1);
    EXPECT_EQ(sub1.ParentMenu, menu.get());
    EXPECT_TRUE(sub1.Has(CF::Visible));
    sub1.Current = 1;
    EXPECT_EQ(s.Key(sub1, E::KeyArrowRight), 1);
    EXPECT_EQ(sub1.OpenSubMenu, &sub2);
    EXPECT_TRUE(sub2.Has(CF::Visible));
    EXPECT_EQ(sub2.GetRootMenu(), menu.get());
    // The activation of a chain menu tells its parent, which stays open.
    EXPECT_EQ(menu->ModalResult, MModalValue::None);
    EXPECT_TRUE(menu->Has(CF::Visible));
    EXPECT_EQ(s.Key(sub2, E::KeyArrowLeft), 1);
    EXPECT_FALSE(sub2.Has(CF::Visible));
    EXPECT_EQ(sub1.OpenSubMenu, nullptr);
    EXPECT_EQ(sub2.ParentMenu, nullptr);
    EXPECT_TRUE(sub1.Has(CF::Visible));
    EXPECT_EQ(s.Key(sub1, E::KeyArrowRight), 1);
    EXPECT_TRUE(sub2.Has(CF::Visible));
    // A deactivation naming one of the chain closes nothing.
    MSystemEventParams deactivated;
    deactivated.type = E::ActivationChanged;
    deactivated.data1 = 0;
    deactivated.data2 = std::uint64_t(reinterpret_cast<std::uintptr_t>(static_cast<MControl*>(&sub2)));
    EXPECT_EQ(menu->ModalResult, MModalValue::None);
    EXPECT_TRUE(menu->Has(WF::CloseOnDeactivation));
    EXPECT_EQ(menu->Event(deactivated), 1);
    EXPECT_TRUE(sub2.Has(CF::Visible));
    EXPECT_EQ(menu->ModalResult, MModalValue::None);
    // Escape in the deepest closes everything with cancel.
    EXPECT_EQ(s.Key(sub2, E::KeyEscape), 1);
    EXPECT_FALSE(sub2.Has(CF::Visible));
    EXPECT_FALSE(sub1.Has(CF::Visible));
    EXPECT_FALSE(menu->Has(CF::Visible));
    EXPECT_EQ(menu->ModalResult, MModalValue::Cancel);
    EXPECT_EQ(menu->Result, -1);
    // Shown again, a deactivation naming another window ends it.
    menu->ShowModal();
    EXPECT_EQ(menu->ModalResult, MModalValue::None);
    EXPECT_TRUE(menu->Has(WF::CloseOnDeactivation));
    EXPECT_TRUE(menu->Has(CF::Visible));
    deactivated.data2 = std::uint64_t(reinterpret_cast<std::uintptr_t>(s.rig.Window.get()));
    EXPECT_EQ(menu->Event(deactivated), 1);
    EXPECT_EQ(menu->ModalResult, MModalValue::Cancel);
    EXPECT_FALSE(menu->Has(CF::Visible));
}

// A sub-menu opens when its item becomes current, at the next run of the
// queued selection change; making an item without sub-menu current
// closes it; choosing inside a sub-menu sets the root's result.
TEST(Menu, HoverOpensAndClosesSubMenusAndAChoiceInsideEndsTheRoot)
{
    MMenuTest::Scene s;
    auto const menu = s.Menu({{"One", 1}});
    MMenu& sub = menu->AddSubMenu(MStringT<60>("Sub"), MStdIcon::Enum(-1));
    sub.AddItem(new MMenuItem(MStringT<60>("A"), MStdIcon::Enum(-1), 10, 0));
    menu->ShowModal();
    menu->SetSelected(1, 1);
    EXPECT_EQ(menu->OpenSubMenu, nullptr) << "queued";
    s.rig.Pump();
    EXPECT_EQ(menu->OpenSubMenu, &sub);
    menu->SetSelected(0, 1);
    s.rig.Pump();
    EXPECT_EQ(menu->OpenSubMenu, nullptr);
    EXPECT_FALSE(sub.Has(CF::Visible));
    // Another sub-menu hides the open chain first.
    MMenu& other = menu->AddSubMenu(MStringT<60>("Other"), MStdIcon::Enum(-1));
    other.AddItem(new MMenuItem(MStringT<60>("X"), MStdIcon::Enum(-1), 30, 0));
    MMenu& inner = sub.AddSubMenu(MStringT<60>("Inner"), MStdIcon::Enum(-1));
    inner.AddItem(new MMenuItem(MStringT<60>("Y"), MStdIcon::Enum(-1), 40, 0));
    menu->ShowSubMenu(&sub, 1);
    sub.ShowSubMenu(&inner, 1);
    ASSERT_TRUE(inner.Has(CF::Visible));
    menu->ShowSubMenu(&other, 2);
    EXPECT_FALSE(sub.Has(CF::Visible));
    EXPECT_FALSE(inner.Has(CF::Visible));
    EXPECT_EQ(sub.OpenSubMenu, nullptr);
    EXPECT_TRUE(other.Has(CF::Visible));
    EXPECT_EQ(menu->OpenSubMenu, &other);
    menu->ShowSubMenu(&sub, 1);
    menu->ShowSubMenu(&sub, 1);
    EXPECT_TRUE(sub.Has(CF::Visible)) << "the open sub-menu again changes nothing";
    EXPECT_FALSE(other.Has(CF::Visible));
    sub.Current = 0;
    EXPECT_EQ(s.Key(sub, E::KeyReturn), 1);
    EXPECT_EQ(menu->Result, 10);
    EXPECT_EQ(menu->ChosenItem, sub.GetMenuItem(0));
    EXPECT_EQ(sub.Result, -1) << "the result lives on the root";
    EXPECT_EQ(menu->ModalResult, MModalValue::Ok);
    EXPECT_FALSE(sub.Has(CF::Visible));
}

TEST(Menu, TheCursorIsTheLinkOverARowAndNoElsewhere)
{
    MMenuTest::Scene s;
    auto const menu = s.Menu({{"One", 1}, {"Two", 2}});
    menu->ShowModal();
    MRectT<int> const row = menu->GetItemRect(1);
    ASSERT_FALSE(row.IsEmpty());
    EXPECT_EQ(menu->GetCursor(V(row.x1 + 1, row.y1 + 1), nullptr), MStdCursor::Link);
    auto const empty = s.Menu({});
    EXPECT_EQ(empty->GetCursor(V(1, 1), nullptr), MStdCursor::No);
}
