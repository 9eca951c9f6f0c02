#pragma once

#include <memory>

#include "containers/MList.h"
#include "menus/MMenuItem.h"
#include "menus/MMenu.h"
#include "text/MEdit.h"
#include "text/MString.h"

class MButton;
class MStringList;
class MXmlItem;

// A text entry field with a button at its right that drops down a list of
// predefined texts: choosing one puts it into the field, which stays freely
// editable. Up or Down in the field opens the list as well. The drop-down
// menu is made once and reused for every opening; its entries change only
// through SetList (and so LoadDefinition). The field is the menu's one
// owner (the menu's window lives under the GUI module's root, which keeps
// no pointer to it). Main thread.
class MComboEdit : public MEdit
{
public:
    // One entry of the drop-down list: its text (kept in MMenuItem::Text,
    // which the field takes over when the entry is chosen) as a one-line
    // content; enabled, value 0, no sub-menu.
    class MenuItem : public MMenuItem
    {
    public:
        explicit MenuItem(MStringT<60> const& text);
        ~MenuItem() override;
    };
    using Menu = MMenuT<MList<MenuItem, 0>>;

    // The field with the "Key" button, then the drop-down menu (owned by
    // the parent's window) and the "Menu" button.
    MComboEdit(MControl& parent, MStringT<60> const& name, MStringT<60> const& text = MStringT<60>());
    // The menu with its entries, then the field.
    ~MComboEdit() override;

    // Everything an MEdit reads, then the "text" of every "item" child of
    // the child "items", in document order, as the list. An "item" without
    // "text" throws before the list is touched.
    void LoadDefinition(MXmlItem& item) override;
    // The edit's page, then "Combo-edit" and its one further entry.
    void GetHelpInfo(MXmlItem& page) override;
    bool HasHelpInfo() const override;
    // Up or Down: the key down opens the list; both key events are taken.
    // Everything else is the edit's.
    int Event(MSystemEventParams const& event) override;

    // Every entry deleted, then one entry per text, in order.
    void SetList(MStringList const& list);
    // Shows the drop-down menu without blocking, its top-left corner at
    // the field's bottom-left one; where the screen ends below the field
    // and there is room above, its bottom at the field's top instead.
    void ShowMenu();

    // Handlers: the button's click shows the menu; the menu's close takes a
    // chosen entry's text.
    void OnMenuButtonClick(MOnClickParams& params);
    void OnShowMenuHandler(MOnNotifyParams& params);

    std::unique_ptr<Menu> DropDownMenu;
    MButton* MenuButton = nullptr;

private:
    void InitMenuButton();
    void PlaceMenuAtTheField();
};

extern template class MListBoxT<MList<MComboEdit::MenuItem, 0>>;
extern template class MMenuT<MList<MComboEdit::MenuItem, 0>>;
