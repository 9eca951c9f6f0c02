/*
 * Joins an edit field to a drop-down menu that is shown without waiting for the choice. A click on
 * the button or an arrow key leads to ShowMenu, which opens the menu and then moves it to the
 * field. The choice comes back later through the menu's OnClose, whose handler copies the entry's
 * text into the field and reports a change if the text differs. SetList, called directly or from
 * LoadDefinition, supplies the entries.
 */
#include "text/MComboEdit.h"

#include "controls/MButton.h"
#include "core/MWindows.h"
#include "layouts/MLayoutSide.h"
#include "menus/MMenuImpl.h"
#include "text/MStringCompare.h"
#include "text/MStringList.h"
#include "windowsystem/MWindowSystem.h"
#include "xml/MXmlItem.h"

// These pair with the extern template declarations in the header: other sources rely on the code
// generated here, and without these lines the linker would not find it.
template class MListBoxT<MList<MComboEdit::MenuItem, 0>>;
template class MMenuT<MList<MComboEdit::MenuItem, 0>>;

MComboEdit::MenuItem::MenuItem(MStringT<60> const& text) : MMenuItem(text, MStdIcon::Enum(-1), 0, 0)
{
    Content = MContent(text, MSet<char>(24));
    Enabled = true;
}

MComboEdit::MenuItem::~MenuItem() = default;

// The menu is made in the initialiser list because InitMenuButton already attaches a handler to
// it.
MComboEdit::MComboEdit(MControl& parent, MStringT<60> const& name, MStringT<60> const& text)
    : MEdit(parent, name, text, 1), DropDownMenu(std::make_unique<Menu>(parent, MStringT<60>()))
{
    InitMenuButton();
}

MComboEdit::~MComboEdit()
{
    // Destroyed in the body, while the field's other members and its MEdit part still exist.
    DropDownMenu.reset();
}

void MComboEdit::InitMenuButton()
{
    MenuButton = new MButton(*this, MStringT<60>("Menu"), MContent(MStdIcon::DownTriangle, MSet<unsigned char>()));
    MenuButton->OnClick.Add(this, &MComboEdit::OnMenuButtonClick);
    MenuButton->Set(ControlFlag::UseParentHelp, true);
    DropDownMenu->OnClose.Add(this, &MComboEdit::OnShowMenuHandler);
    // After the scroll bars' and the "Key" button's layouts: the button
    // stands furthest left of them.
    (new MLayoutRight(*this))->Add(*MenuButton);
}

void MComboEdit::SetList(MStringList const& list)
{
    DropDownMenu->Items->Clear();
    for (int i = 0; i < list.GetCount(); ++i)
        DropDownMenu->AddItem(new MenuItem(list[i]));
    DropDownMenu->Actualise();
}

void MComboEdit::ShowMenu()
{
    // The menu has to be shown first: the placement needs its system window and its size, and
    // gives up without the window. ShowModal returns while the menu is still open, so no result
    // can be read here.
    DropDownMenu->ShowModal();
    PlaceMenuAtTheField();
}

void MComboEdit::PlaceMenuAtTheField()
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    Menu& menu = *DropDownMenu;
    // If any of these is missing, the menu simply stays where ShowModal put it.
    if (system == nullptr || Window == nullptr || !Window->Has(ControlFlag::HasSystemWindow) ||
        !menu.Has(ControlFlag::HasSystemWindow))
        return;
    // The field's window on the screen: where the pointer is on the screen
    // less where it is in the window (which also holds for a window inside
    // a host's).
    MVector2DT<int> const onScreen = system->GetMouseCursorPos();
    MVector2DT<int> const inWindow = system->GetWindowMouseCursorPos(*Window);
    // With the pointer at (500, 300) on the screen and (120, 40) in the window, the window starts
    // at (380, 260). A field at (10, 20) in it then has its left at 390 and its top at 280.
    int const left = onScreen.x - inWindow.x + WindowPosition.x;
    int const top = onScreen.y - inWindow.y + WindowPosition.y;
    int const bottom = top + GetEffectiveSize().y;
    MVector2DT<int> const below{left, bottom};
    MRectT<int> const screen = system->GetScreenRect(&below);
    int const height = menu.GetEffectiveSize().y;
    int y = bottom;
    // y2 is the last row of the screen, hence the - 1. On rows 0 to 1079, a field from 1040 to
    // 1064 with a menu 100 high would end at 1163, so the menu moves up to 940. If it fits on
    // neither side, it stays below.
    if (bottom + height - 1 > screen.y2 && top - height >= screen.y1)
        y = top - height;
    // Kept on the screen as a pop-up menu is.
    menu.SetMenuPosition({left, y});
}

void MComboEdit::OnMenuButtonClick(MOnClickParams&)
{
    ShowMenu();
}

void MComboEdit::OnShowMenuHandler(MOnNotifyParams&)
{
    MenuItem* const chosen = DropDownMenu->GetChosenItem();
    if (DropDownMenu->Result < 0 || chosen == nullptr)
        return;
    // Copied before SetText replaces Text, as the comparison below needs the former text.
    MStringT<60> const before = Text;
    SetText(chosen->Text);
    // An owner watching the field hears of a choice as of typing; an equal
    // text changes nothing and says nothing.
    bool const same = Text.GetLength() == before.GetLength() &&
                      MStringCompare::CompareStringsCS(Text, 0, before, 0, MStringCompare::MaximumCount) == 0;
    if (!same)
        ExecuteOnChange();
}

int MComboEdit::Event(MSystemEventParams const& event)
{
    bool const upOrDown = event.key == MSystemEventParams::KeyArrowUp || event.key == MSystemEventParams::KeyArrowDown;
    if (upOrDown && event.type == MSystemEventParams::KeyDown)
    {
        ShowMenu();
        return 1;
    }
    // The release of a key whose press opened the menu is kept from MEdit, which never saw that
    // press.
    if (upOrDown && event.type == MSystemEventParams::KeyUp)
        return 1;
    return MEdit::Event(event);
}

void MComboEdit::LoadDefinition(MXmlItem& item)
{
    MEdit::LoadDefinition(item);
    MXmlItem* const items = item.GetSubItem(MStringT<60>("items"));
    MStringList list;
    MStringAndHashT<24> const text(MStringT<24>("text"));
    for (MXmlItem* entry = items->GetFirstSubItem(); entry != nullptr; entry = entry->GetNext())
        if (entry->GetName() == "item")
            list.Add(entry->GetExistingAttribute(text).GetString());
    // Also runs when no "item" was found, so the definition then leaves the menu empty.
    SetList(list);
}

bool MComboEdit::HasHelpInfo() const
{
    return true;
}

void MComboEdit::GetHelpInfo(MXmlItem& page)
{
    MEdit::GetHelpInfo(page);
    // Set after MEdit has filled the page, so that these texts replace any it stored under the
    // same attributes.
    page.SetAttribute(MStringAndHashT<24>(MStringT<60>(HelpInfoControlName)), MVariant(MStringT<60>("Combo-edit")));
    page.SetAttribute(MStringAndHashT<24>(MStringT<60>(HelpInfoControlAttribute)),
                      MVariant(MStringT<60>("Combo-edit control is editable like a normal editor, however you can use "
                                            "button located on the right-hand side to show a menu containing the "
                                            "predefined values.")));
    page.AddSubItem(MStringT<60>(HelpInfoControlItemElement))
        ->SetValue(MVariant(
            MStringT<60>("<control>Up, Down or Space key</control> or a click on the button shows the menu.")));
}
