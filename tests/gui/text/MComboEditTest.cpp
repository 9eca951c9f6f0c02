// The combo edit on the control test rig: its parts, the drop-down list read
// from a definition (and kept when an entry has no text), a choice going
// into the field with one change notification, an equal text and a closed
// list changing nothing, Up and Down opening the list, Space typing, and
// the help page.
#include "text/MComboEdit.h"

#include "controls/MButton.h"
#include "controls/MContentReference.h"
#include "core/MModalValue.h"
#include "layouts/MLayoutSide.h"
#include "runtime/MException.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"
#include "text/MStringList.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MComboEditTest
{
using E = MSystemEventParams;
using CF = MControl::ControlFlag;
using MContentReference::Place;
using MTestText::Str;

class Counter : public MEventTarget
{
public:
    void OnNotify(MOnNotifyParams&) { ++count; }
    int count = 0;
};

struct Combo
{
    Combo()
        : rig({240, 100}), combo(Place(*new MComboEdit(*rig.Window, MStringT<60>("C")), MRectT<int>(10, 5, 209, 24)))
    {
        combo.OnChange.Add(&changes, &Counter::OnNotify);
        rig.Initialize();
    }
    int Key(int type, int key)
    {
        E event;
        event.type = type;
        event.key = key;
        return combo.Event(event);
    }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < combo.DropDownMenu->GetItemCount(); ++i)
            out.push_back(Str(combo.DropDownMenu->GetMenuItem(i)->Text));
        return out;
    }
    bool MenuShown() const { return combo.DropDownMenu->Has(CF::Visible) && combo.DropDownMenu->Has(CF::Modal); }
    // The user picks entry index in the open list (Return on it); the close
    // notification arrives at the next tick, the change it queues at the
    // tick after.
    void Choose(int index)
    {
        combo.DropDownMenu->Current = index;
        combo.DropDownMenu->ExecuteSelected();
        rig.Pump();
        rig.Pump();
    }
    MControlTestRig rig;
    MComboEdit& combo;
    Counter changes;
};

// A "comboedit" element with an "items" child of "item"s with these texts
// (null: an item without "text").
MXmlItem Definition(std::vector<char const*> const& texts)
{
    MXmlItem element(MStringT<60>("comboedit"));
    MXmlItem* const items = element.AddSubItem(MStringT<60>("items"));
    for (char const* text : texts)
    {
        MXmlItem* const item = items->AddSubItem(MStringT<60>("item"));
        if (text != nullptr)
            item->SetAttribute(MStringAndHashT<24>(MStringT<24>("text")), MVariant(MStringT<60>(text)));
    }
    return element;
}

void Load(MComboEdit& combo, std::vector<char const*> const& texts)
{
    MXmlItem definition = Definition(texts);
    combo.LoadDefinition(definition);
}

TEST(ComboEdit, AFieldWithTheKeyButtonAndTheMenuButtonAtItsRight)
{
    Combo c;
    MComboEdit& e = c.combo;
    ASSERT_NE(nullptr, e.KeyboardButton);
    ASSERT_NE(nullptr, e.MenuButton);
    EXPECT_EQ("Menu", Str(e.MenuButton->ID));
    EXPECT_TRUE(e.MenuButton->Has(CF::UseParentHelp));
    EXPECT_EQ(MStdIcon::DownTriangle, e.MenuButton->Content.GetData()->Image.Number);
    // The edit's three layouts (the bars' and the "Key" button's), then
    // the menu button's own right-side one.
    ASSERT_EQ(4, e.Layouts.GetCount());
    auto* const last = dynamic_cast<MLayoutRight*>(e.Layouts[3]);
    ASSERT_NE(nullptr, last);
    ASSERT_EQ(1, last->controls.GetCount());
    EXPECT_EQ(e.MenuButton, last->controls[0]);
    EXPECT_TRUE(e.HasHelpInfo());
    ASSERT_NE(nullptr, e.DropDownMenu);
    EXPECT_EQ(0, e.DropDownMenu->GetItemCount()) << "no definition: an empty list";
    EXPECT_EQ(nullptr, e.DropDownMenu->Parent) << "the root keeps no pointer to the menu";
}

TEST(ComboEdit, TheDefinitionsItemsInOrderAndAChoiceGoesIntoTheField)
{
    Combo c;
    MXmlItem definition = Definition({"A", "B", "C"});
    definition.SetAttribute(MStringAndHashT<24>(MStringT<24>("text")), MVariant(MStringT<60>("hello")));
    c.combo.LoadDefinition(definition);
    EXPECT_EQ("hello", Str(c.combo.GetText())) << "the edit's attributes first";
    ASSERT_EQ((std::vector<std::string>{"A", "B", "C"}), c.Entries());
    for (int i = 0; i < 3; ++i)
    {
        MComboEdit::MenuItem const& item = *static_cast<MComboEdit::MenuItem*>(c.combo.DropDownMenu->GetMenuItem(i));
        EXPECT_EQ(0, item.Value);
        EXPECT_TRUE(item.Enabled);
        EXPECT_EQ(nullptr, item.SubMenu);
        EXPECT_EQ(Str(item.Text), Str(item.Content.GetText()));
    }
    c.combo.SetTextCursorPos(5);
    c.combo.SetSelection(1, 4);
    c.combo.DropDownMenu->Result = 7;
    EXPECT_EQ(1, c.Key(E::KeyDown, E::KeyArrowDown));
    EXPECT_TRUE(c.MenuShown());
    EXPECT_EQ(-1, c.combo.DropDownMenu->Result) << "nothing chosen while shown";
    c.Choose(1);
    EXPECT_FALSE(c.MenuShown());
    EXPECT_EQ("B", Str(c.combo.GetText()));
    EXPECT_EQ(1, c.combo.GetTextCursorPos()) << "the caret clamped to the text";
    EXPECT_FALSE(c.combo.HasSelection());
    EXPECT_EQ(1, c.changes.count) << "an owner hears of the choice as of typing";
}

TEST(ComboEdit, ChoosingTheCurrentTextOrNothingChangesNothing)
{
    Combo c;
    MStringList list;
    list.Add(MStringT<60>("one"));
    list.Add(MStringT<60>("two"));
    c.combo.SetList(list);
    c.combo.SetText(MStringT<60>("two"));
    c.combo.SetTextCursorPos(1);
    c.combo.ShowMenu();
    c.Choose(1);
    EXPECT_EQ("two", Str(c.combo.GetText()));
    EXPECT_EQ(1, c.combo.GetTextCursorPos());
    EXPECT_EQ(0, c.changes.count);
    // Closed without a choice (Escape, a click outside).
    c.combo.ShowMenu();
    c.combo.DropDownMenu->CloseMenuWindows(MModalValue::Cancel);
    c.rig.Pump();
    EXPECT_EQ("two", Str(c.combo.GetText()));
    EXPECT_EQ(0, c.changes.count);
    // "TWO" differs from "two": the comparison keeps case.
    list.Add(MStringT<60>("TWO"));
    c.combo.SetList(list);
    c.combo.ShowMenu();
    c.Choose(2);
    EXPECT_EQ("TWO", Str(c.combo.GetText()));
    EXPECT_EQ(1, c.changes.count);
}

// The list opens with its top-left corner at the field's bottom-left one
// (the field spans window rows 5..24 from column 10), wherever the pointer
// is; where the screen ends below the field, with its bottom at the field's
// top; and where neither fits, kept on the screen as a pop-up menu is.
TEST(ComboEdit, TheListOpensUnderTheFieldOrAboveItAtTheScreensEnd)
{
    Combo c;
    MStringList list;
    for (char const* text : {"one", "two", "three", "four"})
        list.Add(MStringT<60>(text));
    c.combo.SetList(list);
    c.rig.gui.system.screen = MRectT<int>(0, 0, 1279, 1023);
    struct Row
    {
        char const* name;
        MVector2DT<int> windowOrigin, pointer;
        char where; // 'b' below, 'a' above, 's' at the screen's bottom
    } const rows[] = {
        {"room below", {300, 200}, {150, 60}, 'b'},
        {"pointer elsewhere", {300, 200}, {5, 90}, 'b'},
        {"screen ends below", {300, 1000}, {20, 10}, 'a'},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        c.rig.gui.system.windowOrigin = row.windowOrigin;
        c.rig.gui.system.pointer = row.pointer;
        c.combo.ShowMenu();
        ASSERT_TRUE(c.MenuShown());
        int const height = c.combo.DropDownMenu->GetEffectiveSize().y;
        ASSERT_GT(height, 0);
        MVector2DT<int> const expected =
            row.where == 'b' ? MVector2DT<int>(row.windowOrigin.x + 10, row.windowOrigin.y + 25)
                             : MVector2DT<int>(row.windowOrigin.x + 10, row.windowOrigin.y + 5 - height);
        EXPECT_EQ(c.combo.DropDownMenu->Position, expected);
        c.combo.DropDownMenu->CloseMenuWindows(MModalValue::Cancel);
        c.rig.Pump();
    }
    // A screen too low for the list on either side: on the screen, from
    // its bottom up.
    c.rig.gui.system.screen = MRectT<int>(0, 0, 1279, 60);
    c.rig.gui.system.windowOrigin = {300, 20};
    c.combo.ShowMenu();
    int const height = c.combo.DropDownMenu->GetEffectiveSize().y;
    ASSERT_GT(height, 25) << "too high for either side";
    EXPECT_EQ(c.combo.DropDownMenu->Position, MVector2DT<int>(310, std::max(0, 60 - height + 1)));
    c.combo.DropDownMenu->CloseMenuWindows(MModalValue::Cancel);
    c.rig.Pump();
}

TEST(ComboEdit, SetListReplacesEveryEntryAndAnEmptyListShowsEmpty)
{
    Combo c;
    MComboEdit::Menu* const menu = c.combo.DropDownMenu.get();
    Load(c.combo, {"A", "B", "C"});
    MStringList list;
    list.Add(MStringT<60>("x"));
    c.combo.SetList(list);
    EXPECT_EQ((std::vector<std::string>{"x"}), c.Entries());
    c.combo.SetList(MStringList());
    EXPECT_EQ(0, c.combo.DropDownMenu->GetItemCount());
    EXPECT_EQ(1, c.Key(E::KeyDown, E::KeyArrowUp));
    EXPECT_TRUE(c.MenuShown()) << "an empty list opens all the same";
    c.combo.DropDownMenu->CloseMenuWindows(MModalValue::Cancel);
    c.rig.Pump();
    EXPECT_EQ(menu, c.combo.DropDownMenu.get()) << "one menu for every opening";
}

TEST(ComboEdit, AnItemWithoutTextThrowsAndKeepsTheOldList)
{
    Combo c;
    Load(c.combo, {"A", "B"});
    try
    {
        Load(c.combo, {"X", nullptr, "Z"});
        ADD_FAILURE() << "no exception";
    }
    catch (MException const& e)
    {
        EXPECT_EQ("Could not find required attribute (text).", Str(e.GetMessage()));
    }
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), c.Entries());
    MXmlItem bare(MStringT<60>("comboedit"));
    c.combo.LoadDefinition(bare);
    EXPECT_EQ(0, c.combo.DropDownMenu->GetItemCount()) << "no \"items\": an empty list";
}

TEST(ComboEdit, UpAndDownOpenTheListSpaceTypesOtherKeysAreTheEdits)
{
    Combo c;
    Load(c.combo, {"A"});
    struct Case
    {
        int type;
        int key;
        bool opens;
    };
    Case const cases[] = {
        {E::KeyDown, E::KeyArrowUp, true},  {E::KeyDown, E::KeyArrowDown, true}, {E::KeyUp, E::KeyArrowUp, false},
        {E::KeyUp, E::KeyArrowDown, false}, {E::KeyDown, E::KeySpace, false},    {E::KeyDown, E::KeyArrowLeft, false},
    };
    for (Case const& k : cases)
    {
        SCOPED_TRACE(std::to_string(k.type) + " " + std::to_string(k.key));
        EXPECT_EQ(1, c.Key(k.type, k.key));
        EXPECT_EQ(k.opens, c.MenuShown());
        c.combo.DropDownMenu->CloseMenuWindows(MModalValue::Cancel);
        c.rig.Pump();
    }
    E space;
    space.type = E::Character;
    space.character = u' ';
    EXPECT_EQ(1, c.combo.Event(space));
    c.rig.Pump();
    EXPECT_EQ(" ", Str(c.combo.GetText()));
    EXPECT_FALSE(c.MenuShown());
    EXPECT_EQ(1, c.changes.count) << "typed as into any field";
    // The button's click opens the list at the next tick.
    c.combo.MenuButton->Click({0, 0});
    EXPECT_FALSE(c.MenuShown());
    c.rig.Pump();
    EXPECT_TRUE(c.MenuShown());
}

TEST(ComboEdit, TheHelpPageIsTheEditsWithTheComboNameAndOneMoreEntry)
{
    Combo c;
    MXmlItem page(MStringT<60>("page"));
    c.combo.GetHelpInfo(page);
    ASSERT_TRUE(page.HasAttribute(MStringAndHashT<24>(MStringT<24>("controlname"))));
    EXPECT_EQ("Combo-edit", Str(page.GetAttribute().GetString()));
    ASSERT_TRUE(page.HasAttribute(MStringAndHashT<24>(MStringT<24>("control"))));
    EXPECT_EQ("Combo-edit control is editable like a normal editor, however you can use button located on the "
              "right-hand side to show a menu containing the predefined values.",
              Str(page.GetAttribute().GetString()));
    std::vector<std::string> entries;
    for (MXmlItem* item = page.GetFirstSubItem(); item != nullptr; item = item->GetNext())
        entries.push_back(Str(item->GetValue().GetString()));
    ASSERT_EQ(6u, entries.size());
    EXPECT_EQ("<control>Shift+arrows/Home/End</control> modifies selection.", entries[0]);
    EXPECT_EQ("<control>Up, Down or Space key</control> or a click on the button shows the menu.", entries[5]);
}

TEST(ComboEdit, TheMenuGoesWithTheFieldInEitherOrder)
{
    // The field first, its menu with it; then a field whose window goes
    // first while its menu is open.
    {
        Combo c;
        Load(c.combo, {"A"});
        c.combo.ShowMenu();
        delete &c.combo;
        c.rig.Pump();
    }
    {
        Combo c;
        Load(c.combo, {"A"});
        c.combo.ShowMenu();
        c.rig.Window.reset();
        c.rig.Pump();
    }
}
} // namespace MComboEditTest
