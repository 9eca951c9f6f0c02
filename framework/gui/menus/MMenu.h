#pragma once

#include "containers/MList.h"
#include "drawer/MStyleEnums.h"
#include "lists/MListBoxT.h"
#include "menus/MMenuItem.h"
#include "menus/MMenuCore.h"
#include "text/MString.h"

extern template class MListBoxT<MList<MMenuItem, 0>>;

class MXmlItem;

// A pop-up menu: a list box over the item list L (menu items) shown in a
// pop-up window of its own, owned by its owner's window. The caller makes it
// for an owner control, appends items (AddItem), runs it at the pointer with
// DoModal (blocking: 1 when an item was chosen, else 2) or ShowModal (at
// once) and then reads ChosenItem and Result (the item's value, -1 for none).
// Items may carry sub-menus, which open beside their item as it becomes
// current; the open menus form a chain that closes as a whole. The window
// is made under the GUI module's root control, which keeps no pointer to
// it: the caller is its one owner (hold it by a std::unique_ptr), and sub-
// menus are owned by their items. The menu owns its items. Main thread.
template <class L>
class MMenuT : public MListBoxT<L>, public MMenuCore
{
public:
    using Item = typename MListBoxT<L>::Item;

    MMenuT(MControl& owner, MStringT<60> const& id);
    ~MMenuT() override;

    void GetMinimalClientAreaSize(int& width, int& height) override;
    int Event(MSystemEventParams const& event) override;
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;
    // Runs the menu at the pointer in the window system's modal loop (the
    // GUI timer, queued events and painting go on); 1 when an item of a
    // value other than -1 was chosen, else 2 (at once without a system
    // window).
    int DoModal() override;
    // Shows the menu at the pointer and returns at once.
    void ShowModal() override;
    void PaintItemContent(MDrawer& drawer, MContent& content, MRectT<int> area, MControlState::Set state,
                          int index) override;
    void OnItemClick(MSystemEventParams const& event, int index) override;

    MListBoxCore& GetMenuList() override { return *this; }
    MMenuItem* GetMenuItem(int index) const override;

    // Appends item (the menu owns it from here), making the item list at the
    // first; the item.
    Item& AddItem(Item* item);
    // OnSelectionChange's handler (MMenuCore::OnSelectMenuItem).
    void OnSelectMenuItemHandler(MOnNotifyParams& params);
    // The chosen item as this menu's item type; null when none.
    Item* GetChosenItem() const { return static_cast<Item*>(ChosenItem); }
};

// The framework's menu of MMenuItems, readable from a GUI definition (the
// menu bar's menus) and with separators. Sub-menus made here are fresh
// menus with this menu's settings, owned by their items.
class MMenu : public MMenuT<MList<MMenuItem, 0>>
{
public:
    MMenu(MControl& owner, MStringT<60> const& id);
    ~MMenu() override;

    // The list box's attributes, then one item per child element "item":
    // "text", "icon" (an MStdIcon name; present but empty or unknown gives
    // "left", absent no icon) and "id" (the value); an "item" holding
    // "item"s of its own gets a sub-menu read from it.
    void LoadDefinition(MXmlItem& item) override;
    // Appends a disabled "<hline>" row; nothing on a menu without rows.
    void AddSeparator();
    // Appends an item with a new, empty sub-menu (this menu's settings,
    // owned by the item) and answers the sub-menu.
    MMenu& AddSubMenu(MStringT<60> const& text, MStdIcon::Enum icon, long long value = 0);
    // A new menu for the same owner as this one with this menu's look and
    // options (fonts, item height, check boxes, list options, arrow gap,
    // natural layout, identifier, caption, help, collapsed state) but none
    // of its items, children, window, events or tags.
    MMenu* MakeSubMenu();
};

extern template class MMenuT<MList<MMenuItem, 0>>;
