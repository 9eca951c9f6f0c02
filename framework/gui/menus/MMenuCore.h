#pragma once

#include <cstdint>

#include "containers/MVector2D.h"
#include "core/MModalValue.h"
#include "geometry/MRect.h"

class MControl;
class MContent;
class MCursor;
class MDrawer;
class MListBoxCore;
class MMenuItem;
class MSystemEventParams;
struct MOnNotifyParams;

// What every pop-up menu adds to its list box, written once for all item
// types: the chain of open menus (each menu's open sub-menu and the menu
// that opened it), the chosen item and result value kept on the root of the
// chain, the keys and the activation rule, showing at the pointer, the size
// of the rows and columns and the sub-menu arrows. Every menu's items are
// MMenuItems (or derive from one), so a chain may mix menus of different
// item lists. MMenuT implements the two accessors. Main thread.
class MMenuCore
{
public:
    virtual ~MMenuCore();

    // The menu as a control (its list box), and item index as a menu item
    // (null outside the items).
    virtual MListBoxCore& GetMenuList() = 0;
    virtual MMenuItem* GetMenuItem(int index) const = 0;

    // The menu reached by following the parent menus until there is none.
    MMenuCore* GetRootMenu();
    // Chooses or opens the current item: a sub-menu opens (a disabled
    // item's closes the open one); an enabled item without sub-menu is
    // chosen on the root menu (queueing its execute event) and the chain
    // closes with ok.
    void ExecuteSelected();
    // Opens subMenu next to row index, hiding the open chain first; null
    // only closes it; the menu already open changes nothing. The keyboard
    // stays with this menu.
    void ShowSubMenu(MMenuCore* subMenu, int index);
    // Hides the open sub-menus and ends this menu with result: the owner
    // control, when one is set, is told at once (PopupFinished with the
    // menu and the result); otherwise EndModal.
    void CloseMenuWindows(MModalValue::Enum result);
    // Handler of the menu's own OnSelectionChange: the current item's
    // sub-menu opens (a disabled item's, or none, closes the open one).
    void OnSelectMenuItem(MOnNotifyParams& params);
    // Hides every open sub-menu below this one, clearing their links.
    void HideOpenChain();
    // Whether menu is one of this menu's open sub-menus (at any depth) or
    // one of its parent menus.
    bool IsInChain(MControl const* menu);

    // The chosen item (on the root menu), null before one is chosen.
    MMenuItem* ChosenItem = nullptr;
    // The chosen item's value, -1 while nothing was chosen.
    long long Result = -1;
    // Some item has a sub-menu (found by the size computation).
    bool HasSubMenuItems = false;
    MMenuCore* OpenSubMenu = nullptr;
    MMenuCore* ParentMenu = nullptr;
    // A control (the menu bar) told when the menu closes and given the
    // Left and Right keys the menu does not use; null for none. Cleared by
    // showing, so set it afterwards.
    MControl* OwnerControl = nullptr;
    // Added to the width of the sub-menu arrow.
    int ArrowGap = 12;
    // One column, each item at its natural size.
    bool NaturalLayout = false;

protected:
    // The parts of the menu's overrides; MMenuT calls them from its own.
    // Answers -1 for an event the list box is to handle.
    int MenuEvent(MSystemEventParams const& event);
    // After the list box's part of the size computation.
    void MenuMinimalClientAreaSize(int& width, int& height);
    int MenuCursor(MVector2DT<int> position);
    int MenuDoModal();
    void MenuShowModal();
    // Draws the arrow of a sub-menu item and narrows area by the arrow's
    // column.
    void PaintSubMenuArrow(MDrawer& drawer, MRectT<int>& area, int index);
    // A left release over the current item chooses it.
    void MenuItemClick(MSystemEventParams const& event, int index);
    // Unlinks the menu from the chain before anything of it goes: the
    // parent forgets it as its open sub-menu, the open sub-menus and every
    // item's sub-menu forget it as their parent.
    void UnlinkFromChain();

private:
    // Steps shared by DoModal and ShowModal: placed at the pointer at its
    // size, the chain state reset.
    void PrepareShowing();
    // The menu hidden with its open chain, unlinked from its parent.
    void HideThisAndChain();
};
