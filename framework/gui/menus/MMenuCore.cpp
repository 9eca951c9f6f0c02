/*
 * Runs a chain of linked pop-up menus, from the first selection to the final result. Moving the
 * selection or pressing a key reaches ShowSubMenu, which links a child through OpenSubMenu and
 * ParentMenu, and ExecuteSelected, which climbs to the root, stores the choice there and closes
 * the chain. Showing a root menu first resets that shared state in PrepareShowing. Activation
 * changes are checked against the same links, so focus may move inside the chain without closing
 * it. The links are raw pointers, so UnlinkFromChain has to run before a menu is destroyed.
 */
#include "menus/MMenuCore.h"

#include <algorithm>
#include <cstdint>

#include "core/MMeasuringDrawer.h"
#include "core/MControl.h"
#include "core/MRenderer.h"
#include "core/MWindows.h"
#include "drawer/MDrawer.h"
#include "events/MSystemEventParams.h"
#include "lists/MListBoxCore.h"
#include "menus/MMenuItem.h"
#include "mask/MAlphaMask.h"
#include "menus/MMenu.h"
#include "menus/MMenuLayout.h"
#include "core/MDrawerUsingStyle.h"
#include "core/MStyle.h"
#include "windowsystem/MWindowSystem.h"

namespace MMenuCoreDetail
{
using EP = MSystemEventParams;
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;

// The menu of an item's sub-menu pointer (every sub-menu is an MMenuT).
MMenuCore* SubMenuOf(MMenuItem const* item)
{
    // A null item and an item without a sub-menu both answer null, so callers can pass the result
    // of GetMenuItem unchecked.
    return item != nullptr && item->SubMenu != nullptr ? static_cast<MMenuCore*>(item->SubMenu) : nullptr;
}

// A sub-menu that closes is no longer shown with its owner (the menu that
// opened it) when that one is shown again.
void HideWindowOf(MControl& menu)
{
    menu.Hide();
    menu.Set(WF::Shown, false);
}

// An empty list accepts no index, not even 0.
bool IsValid(MListBoxCore& list, int index)
{
    return index >= 0 && index < list.GetItemCount();
}
} // namespace MMenuCoreDetail

// The links are not cleared here: the accessors are pure virtual in this class, so by now the list
// box can no longer be reached. The derived destructor has to call UnlinkFromChain first, as
// ~MMenuT does.
MMenuCore::~MMenuCore() = default;

MMenuCore* MMenuCore::GetRootMenu()
{
    MMenuCore* root = this;
    // A chain never holds a circle; the bound keeps a corrupted one finite.
    for (int depth = 0; root->ParentMenu != nullptr && depth < 1000; ++depth)
        root = root->ParentMenu;
    return root;
}

// Walks down the open sub-menus, then up the parents, comparing addresses only, so menu is never
// dereferenced. This menu itself is not matched, and null answers false.
bool MMenuCore::IsInChain(MControl const* menu)
{
    if (menu == nullptr)
        return false;
    int depth = 0;
    for (MMenuCore* m = OpenSubMenu; m != nullptr && depth < 1000; m = m->OpenSubMenu, ++depth)
        if (&m->GetMenuList() == menu)
            return true;
    depth = 0;
    for (MMenuCore* m = ParentMenu; m != nullptr && depth < 1000; m = m->ParentMenu, ++depth)
        if (&m->GetMenuList() == menu)
            return true;
    return false;
}

void MMenuCore::HideOpenChain()
{
    MMenuCore* open = OpenSubMenu;
    // Cleared before any window is hidden, so an event raised by the hiding no longer finds an
    // open sub-menu here.
    OpenSubMenu = nullptr;
    for (int depth = 0; open != nullptr && depth < 1000; ++depth)
    {
        // The next link is read before it is cleared, or the walk would stop after the first menu.
        // ParentMenu of the hidden menus stays set; ShowSubMenu overwrites it at the next opening
        // and UnlinkFromChain clears it.
        MMenuCore* const next = open->OpenSubMenu;
        open->OpenSubMenu = nullptr;
        MMenuCoreDetail::HideWindowOf(open->GetMenuList());
        open = next;
    }
}

void MMenuCore::HideThisAndChain()
{
    // The parent's link is cleared only if it still names this menu, since the parent may have
    // opened another one meanwhile.
    if (ParentMenu != nullptr && ParentMenu->OpenSubMenu == this)
        ParentMenu->OpenSubMenu = nullptr;
    ParentMenu = nullptr;
    HideOpenChain();
    MMenuCoreDetail::HideWindowOf(GetMenuList());
}

void MMenuCore::UnlinkFromChain()
{
    if (ParentMenu != nullptr && ParentMenu->OpenSubMenu == this)
        ParentMenu->OpenSubMenu = nullptr;
    ParentMenu = nullptr;
    if (OpenSubMenu != nullptr && OpenSubMenu->ParentMenu == this)
        OpenSubMenu->ParentMenu = nullptr;
    OpenSubMenu = nullptr;
    MListBoxCore& list = GetMenuList();
    // Sub-menus that were opened and hidden again still name this menu as their parent, so
    // checking OpenSubMenu alone is not enough. An owned sub-menu is deleted with its item, and
    // its own destructor reads ParentMenu; a link left here would lead it into a menu already
    // being destroyed.
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (MMenuCore* const sub = MMenuCoreDetail::SubMenuOf(GetMenuItem(i));
            sub != nullptr && sub->ParentMenu == this)
            sub->ParentMenu = nullptr;
    // The list owns its items, so the chosen one may go with them.
    ChosenItem = nullptr;
}

void MMenuCore::ExecuteSelected()
{
    MListBoxCore& list = GetMenuList();
    int const index = list.Current;
    if (!MMenuCoreDetail::IsValid(list, index))
        return;
    MMenuItem* const item = GetMenuItem(index);
    if (item == nullptr)
        return;
    // Tested before Enabled, so that a disabled item with a sub-menu closes the open one instead
    // of leaving it on screen.
    if (MMenuCore* const sub = MMenuCoreDetail::SubMenuOf(item))
    {
        ShowSubMenu(item->Enabled ? sub : nullptr, index);
        return;
    }
    if (!item->Enabled)
        return;
    // The choice may come from any depth, but the caller reads only the menu it showed, so item
    // and value go to the root. With root A, sub-menu B and an item of value 7 chosen in B,
    // A.Result becomes 7 and B.Result is untouched.
    MMenuCore* const root = GetRootMenu();
    root->ChosenItem = item;
    root->Result = item->ExecuteMenuItem(&list);
    root->CloseMenuWindows(MModalValue::Ok);
}

void MMenuCore::OnSelectMenuItem(MOnNotifyParams&)
{
    MListBoxCore& list = GetMenuList();
    int const index = list.Current;
    // Without a current item the open sub-menu is left as it is; only a valid row can replace or
    // close it.
    if (!MMenuCoreDetail::IsValid(list, index))
        return;
    MMenuItem* const item = GetMenuItem(index);
    ShowSubMenu(item != nullptr && item->Enabled ? MMenuCoreDetail::SubMenuOf(item) : nullptr, index);
}

void MMenuCore::ShowSubMenu(MMenuCore* subMenu, int index)
{
    // Reselecting the same row must not hide and show its sub-menu again. Null with nothing open
    // ends here too.
    if (subMenu == OpenSubMenu)
        return;
    HideOpenChain();
    // Set after HideOpenChain, which clears this link, and before Show: when the sub-menu takes
    // the activation, this menu's deactivation must find it through IsInChain, or the whole chain
    // would be cancelled.
    OpenSubMenu = subMenu;
    // A menu opened as its own sub-menu would make the chain a circle.
    if (subMenu == nullptr || subMenu == this)
    {
        OpenSubMenu = nullptr;
        return;
    }
    MListBoxCore& list = GetMenuList();
    MListBoxCore& sub = subMenu->GetMenuList();
    // The chain's windows are owned by the menu that opens them: a press in
    // one of them is then never taken for a press outside the modal root,
    // and the activation a sub-menu takes tells this menu which one it is.
    sub.SetParentWindow(&list);
    sub.SetStyle(&list);
    sub.DetectMinimalSize();
    MRectT<int> const row = list.GetItemRect(index);
    // The sub-menu's top lines up with its row, or with the top of the list when the row has no
    // rectangle. A list at (200, 100), 150 wide, with the row at y1 40 places it at (350, 140).
    int const rowTop = row.IsEmpty() ? 0 : row.y1;
    MVector2DT<int> const size = list.GetEffectiveSize();
    MVector2DT<int> const place{list.Position.x + size.x, list.Position.y + rowTop};
    sub.SetMenuPosition(place);
    subMenu->ChosenItem = nullptr;
    subMenu->OpenSubMenu = nullptr;
    // Needed before the Activate call below: the sub-menu then loses the activation to this menu
    // and must recognize it as its parent.
    subMenu->ParentMenu = this;
    sub.Show();
    // At its size now: kept on the screen.
    sub.SetMenuPosition(place);
    list.Activate();
}

void MMenuCore::CloseMenuWindows(MModalValue::Enum result)
{
    HideOpenChain();
    MListBoxCore& list = GetMenuList();
    // With an owner control, EndModal is not called and this menu's own window is not hidden here;
    // the owner is told through the event and ending the menu is left to it.
    if (OwnerControl != nullptr)
    {
        MSystemEventParams closed;
        closed.control = &list;
        closed.type = MSystemEventParams::PopupFinished;
        closed.data1 = std::uint64_t(reinterpret_cast<std::uintptr_t>(&list));
        closed.data2 = std::uint64_t(std::int64_t(result));
        OwnerControl->EventDispatcher(closed);
        return;
    }
    list.EndModal(result);
}

// Answers 1 for an event that is used up and -1 for one that MMenuT::Event passes on to the list
// box.
int MMenuCore::MenuEvent(MSystemEventParams const& event)
{
    namespace D = MMenuCoreDetail;
    MListBoxCore& list = GetMenuList();
    switch (event.type)
    {
    case D::EP::KeyDown:
        switch (event.key)
        {
        case D::EP::KeyReturn:
        case D::EP::KeySpace:
            ExecuteSelected();
            return 1;
        case D::EP::KeyEscape:
            Result = -1;
            GetRootMenu()->CloseMenuWindows(MModalValue::Cancel);
            return 1;
        case D::EP::KeyArrowLeft:
            if (MMenuCore* const parent = ParentMenu)
            {
                // Activated while the link to the parent still stands. Were HideThisAndChain
                // called first, a deactivation naming the parent would find no such menu in the
                // chain and cancel this one.
                parent->GetMenuList().Activate();
                HideThisAndChain();
                return 1;
            }
            // Reached only on a root menu, as every other menu has a parent and returned above.
            if (OwnerControl != nullptr)
                OwnerControl->EventDispatcher(event);
            return 1;
        case D::EP::KeyArrowRight:
        {
            MMenuItem* const item = GetMenuItem(list.Current);
            if (MMenuCore* const sub = D::SubMenuOf(item))
            {
                ShowSubMenu(item->Enabled ? sub : nullptr, list.Current);
                // Still null when the item is disabled; otherwise the keyboard moves into the
                // sub-menu, which ShowSubMenu alone does not do.
                if (OpenSubMenu != nullptr)
                    OpenSubMenu->GetMenuList().Activate();
                return 1;
            }
            if (ParentMenu == nullptr && OwnerControl != nullptr)
                OwnerControl->EventDispatcher(event);
            return 1;
        }
        default:
            return -1;
        }
    // The releases of the keys handled above are used up as well, so the list box never sees half
    // a key stroke.
    case D::EP::KeyUp:
        switch (event.key)
        {
        case D::EP::KeyReturn:
        case D::EP::KeyEscape:
        case D::EP::KeyArrowLeft:
        case D::EP::KeyArrowRight:
        case D::EP::KeySpace:
            return 1;
        default:
            return -1;
        }
    case D::EP::ActivationChanged:
    {
        // A zero low byte of data1 marks losing the activation. Gaining it, a menu that already
        // has a modal result, and a menu without CloseOnDeactivation are left to the list box.
        bool const deactivated = (event.data1 & 0xff) == 0;
        if (!deactivated || list.ModalResult != MModalValue::None || !list.Has(D::WF::CloseOnDeactivation))
            return -1;
        auto const* named = reinterpret_cast<MControl const*>(std::uintptr_t(event.data2));
        // A root with an owner control is not closed by a deactivation, and neither is a chain
        // whose activation only moves between its own menus.
        if (GetRootMenu()->OwnerControl != nullptr || IsInChain(named))
            return 1;
        Result = -1;
        GetRootMenu()->CloseMenuWindows(MModalValue::Cancel);
        return 1;
    }
    default:
        return -1;
    }
}

void MMenuCore::MenuMinimalClientAreaSize(int& width, int& height)
{
    MListBoxCore& list = GetMenuList();
    if (!list.HasItemList())
        return;
    MWindowSystem* const system = MWindows::GetWindowSystem();
    // Corners are inclusive, so 0 to -1 is an empty rectangle, which the check below replaces.
    MRectT<int> screen(0, 0, -1, -1);
    if (system != nullptr)
        screen = list.Has(MMenuCoreDetail::CF::HasSystemWindow) ? system->GetControlScreenRect(list)
                                                                : system->GetScreenRect(nullptr);
    // No screen to measure against (no window system): one as large as
    // needed, so that nothing wraps or spreads.
    if (screen.IsEmpty())
        screen = MRectT<int>(0, 0, 32767, 32767);
    MStyle* const style = list.GetWindowStyle();
    int const count = list.GetItemCount();
    HasSubMenuItems = false;
    for (int i = 0; i < count && !HasSubMenuItems; ++i)
        HasSubMenuItems = MMenuCoreDetail::SubMenuOf(GetMenuItem(i)) != nullptr;
    MMeasureWithDrawer(list, MWithoutStyle::Skip,
                       [&](MDrawer& drawer)
                       {
                           int const rightIcon = HasSubMenuItems ? drawer.GetIcon(MStdIcon::Right).Width : 0;
                           // Every row reserves this width, whether or not it has an arrow itself.
                           // A gap of 12 with an icon of 16 gives 28; check boxes of 13 with a
                           // margin of 2 add 17, making 45.
                           int const extra =
                               MMenuLayout::ExtraWidth(HasSubMenuItems, ArrowGap, rightIcon, list.ItemCheckBoxes,
                                                       list.CheckBoxSize, list.ItemMargin);
                           int const setting = list.ItemHeightInPixels || style == nullptr
                                                   ? list.ItemHeightSetting
                                                   : style->ConvertStandardY(list.ItemHeightSetting);
                           int const r = MMenuLayout::StartRowHeight(setting, list.FontHeight);
                           int const m =
                               style != nullptr
                                   ? style->ConvertStandardY(style->GetMetrics(MStyleMetrics::DefaultListBoxItemHeight))
                                   : 0;
                           auto content = [&list](int i) -> MContent&
                           {
                               return list.GetListItem(i)->Content;
                           };
                           MMenuLayout::Result result;
                           if (NaturalLayout)
                           {
                               // The row height grows to the tallest item: starting from 16, ten
                               // items of which one is 22 high come to a height of 220.
                               result = MMenuLayout::Natural(count, extra, r,
                                                             [&](int i)
                                                             {
                                                                 MVector2DT<int> size;
                                                                 content(i).GetSize(drawer, size.x, size.y);
                                                                 return size;
                                                             });
                               list.ItemHeightSetting = 0;
                               list.ColumnCount = 1;
                           }
                           else
                           {
                               // A menu too tall for the screen spreads over columns. On a screen
                               // 800 by 600, 50 rows of 20 need two columns, as 30 fit in one;
                               // with columns 200 wide the result is 400 by 500.
                               result = MMenuLayout::Columns(
                                   count, extra, r, m, list.ColumnCount, screen,
                                   [&](int i, int h) { return content(i).GetWidth(drawer, h); },
                                   [&](int i, int w)
                                   {
                                       int used = 0;
                                       int const h = content(i).GetHeight(drawer, w, &used);
                                       return MVector2DT<int>(used, h);
                                   });
                               // Stored in pixels, so the flag must be set with it, or the next
                               // measurement would convert the height through the style once more.
                               // That measurement also starts from this row height and column
                               // count.
                               list.ItemHeightSetting = result.RowHeight;
                               list.ItemHeightInPixels = true;
                               list.ColumnCount = result.Columns;
                           }
                           // Only ever enlarges what the list box's own computation left in width
                           // and height.
                           width = std::max(width, result.Size.x);
                           height = std::max(height, result.Size.y);
                       });
}

int MMenuCore::MenuCursor(MVector2DT<int> position)
{
    MListBoxCore& list = GetMenuList();
    int const rows = list.GetRowCount();
    int const index = list.GetItemAtPos(position);
    // An index past the rows counts as a target only when the list has the ExtraRow option.
    if (rows > 0 && index >= 0 && (index < rows || list.Has(MListBoxCore::Option::ExtraRow)))
        return MStdCursor::Link;
    return MStdCursor::No;
}

void MMenuCore::PrepareShowing()
{
    MListBoxCore& list = GetMenuList();
    MWindowSystem* const system = MWindows::GetWindowSystem();
    MVector2DT<int> const p = system != nullptr && list.Has(MMenuCoreDetail::CF::HasSystemWindow)
                                  ? system->GetMouseCursorPos()
                                  : MVector2DT<int>(0, 0);
    // Placed once before measuring, because the size depends on the screen the window is on, and
    // once more after it, when the new size is known.
    list.SetMenuPosition(p);
    list.DetectMinimalSize();
    list.SetMenuPosition(p);
    ChosenItem = nullptr;
    Result = -1;
    OpenSubMenu = nullptr;
    ParentMenu = nullptr;
    OwnerControl = nullptr;
}

int MMenuCore::MenuDoModal()
{
    PrepareShowing();
    MListBoxCore& list = GetMenuList();
    // Qualified, because a virtual call would come back here through MMenuT::DoModal.
    list.MControl::DoModal();
    // However the loop ended (a press outside, Escape, a choice), no
    // sub-menu stays open.
    HideOpenChain();
    // The answer follows Result and not the loop's own, so an item whose value is -1 also answers
    // Cancel.
    return Result == -1 ? MModalValue::Cancel : MModalValue::Ok;
}

void MMenuCore::MenuShowModal()
{
    PrepareShowing();
    GetMenuList().MControl::ShowModal();
}

void MMenuCore::PaintSubMenuArrow(MDrawer& drawer, MRectT<int>& area, int index)
{
    if (!HasSubMenuItems)
        return;
    MAlphaMask& icon = drawer.GetIcon(MStdIcon::Right);
    // The same width that the size computation reserved. For an area from 0 to 199 with a gap of
    // 12 and an icon of 16, the arrow gets 172 to 199 and the content ends at 171.
    int const s = ArrowGap + icon.Width;
    if (MMenuCoreDetail::SubMenuOf(GetMenuItem(index)) != nullptr && icon.Width > 0 && icon.Height > 0)
        drawer.AlignedBlt(MRectT<int>(area.x2 - s + 1, area.y1, area.x2, area.y2), icon,
                          MRectT<int>(0, 0, icon.Width - 1, icon.Height - 1), MSet<unsigned char>(),
                          GetMenuList().GetColor(MStdColor::Shape), MColorOp::AlphaBlend, MVector2DT<int>(-1, -1));
    // Narrowed for items without an arrow too, so that all contents end at the same edge.
    area.x2 -= s;
}

void MMenuCore::MenuItemClick(MSystemEventParams const& event, int)
{
    // The index is ignored: the current item is executed, which follows the pointer because MMenuT
    // sets SelectOnMove.
    if (event.type == MSystemEventParams::LeftRelease)
        ExecuteSelected();
}
