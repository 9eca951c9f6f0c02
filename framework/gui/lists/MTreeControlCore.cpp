/*
 * Walks, scrolls, saves and restores a tree whose items it sees only as untyped pointers, reaching
 * them through the function table Links. No list of rows is kept: row and index answers step from
 * item to item with GetNextShownItem, so their cost grows with the rows passed.
 * GetVisibleItemCount must run before NormalizeScroll, which works from the numbers it stores.
 * Saving and loading recurse through SaveItemTreeState and LoadItemTreeState, so an override
 * handles nested items too, and saved items are found again by their text.
 */
#include "lists/MTreeControlCore.h"

#include <algorithm>
#include <memory>

#include "core/MListItemState.h"
#include "text/MStringAndHash.h"
#include "text/MStringCompare.h"
#include "xml/MXmlItem.h"

namespace
{
MStringAndHashT<24> const TreeStateCheckKey{MStringT<60>("check")};
MStringAndHashT<24> const TreeStateOpenKey{MStringT<60>("open")};
MStringAndHashT<24> const TreeStateIDKey{MStringT<60>("id")};
char const* const TreeStateItemName = "item";

bool IsItemElement(MXmlItem const& element)
{
    return element.GetName() == MStringT<60>(TreeStateItemName);
}
} // namespace

bool MTreeControlCore::IsItemOpen(void* item) const
{
    return (ItemFlags(item) & MListItemState::Marked) != 0;
}

bool MTreeControlCore::IsItemEnabled(void* item) const
{
    return (ItemFlags(item) & MListItemState::Enabled) != 0;
}

bool MTreeControlCore::ItemHasCheckBox(void* item) const
{
    return (ItemFlags(item) & MListItemState::HasCheckBox) != 0;
}

void MTreeControlCore::SetItemOpen(void* item, bool open)
{
    std::uint8_t& flags = *Links.Flags(item);
    bool const wasOpen = (flags & MListItemState::Marked) != 0;
    flags = static_cast<std::uint8_t>(open ? flags | MListItemState::Marked : flags & ~MListItemState::Marked);
    // Links.Closed runs only on a change from open to closed; opening an item, or closing one that
    // is already closed, ends here.
    if (open || !wasOpen)
        return;
    if (Links.Lazy)
    {
        // The children are about to go: nothing may point below the item.
        if (IsBelow(Selection, item))
            Selection = item;
        if (IsBelow(FirstVisible, item))
            FirstVisible = item;
    }
    // Comes last because IsBelow climbs the Parent links of items that this call may discard.
    Links.Closed(item);
}

bool MTreeControlCore::IsBelow(void* item, void* ancestor) const
{
    if (item == nullptr || ancestor == nullptr)
        return false;
    // Starts at the parent, so an item does not count as below itself.
    for (void* up = Links.Parent(item); up != nullptr; up = Links.Parent(up))
        if (up == ancestor)
            return true;
    return false;
}

void* MTreeControlCore::GetFirstShownItem() const
{
    if (Root == nullptr)
        return nullptr;
    // The open flag of a hidden root is not consulted: its children are shown even while it is
    // closed.
    return HasTreeFlag(TreeFlag::ShowRoot) ? Root : Links.FirstChild(Root);
}

void* MTreeControlCore::GetNextShownItem(void* item) const
{
    if (item == nullptr)
        return nullptr;
    if (IsItemOpen(item))
        if (void* const child = Links.FirstChild(item))
            return child;
    // With the root open over A and B, and A open over A1 and A2, the step after A2 finds no
    // sibling, climbs to A and returns B. After B the climb reaches Root and the walk ends.
    for (void* up = item; up != nullptr; up = Links.Parent(up))
    {
        // Tested before Links.Next, so the walk cannot leave the tree through a sibling of Root.
        if (up == Root)
            return nullptr;
        if (void* const next = Links.Next(up))
            return next;
    }
    return nullptr;
}

void* MTreeControlCore::GetLastShownInSubtree(void* item) const
{
    while (item != nullptr && IsItemOpen(item))
    {
        void* const last = Links.LastChild(item);
        // An item can be flagged open and have no children; it is then itself the last one shown.
        if (last == nullptr)
            break;
        item = last;
    }
    return item;
}

void* MTreeControlCore::GetPreviousShownItem(void* item) const
{
    if (item == nullptr || item == Root)
        return nullptr;
    // The row above an item is the deepest last item of the previous sibling's open subtree: with
    // A open over A1 and A2, the step back from B gives A2, not A.
    if (void* const previous = Links.Previous(item))
        return GetLastShownInSubtree(previous);
    void* const parent = Links.Parent(item);
    return IsHiddenRoot(parent) ? nullptr : parent;
}

void* MTreeControlCore::GetLastShownItem()
{
    void* last = GetFirstVisible();
    for (void* next = GetNextShownItem(last); next != nullptr; next = GetNextShownItem(next))
        last = next;
    return last;
}

void* MTreeControlCore::GetFirstVisible()
{
    // The fallback is stored, so a mere query can set FirstVisible; that is why GetItemAtRow and
    // GetLastShownItem are not const.
    if (FirstVisible == nullptr)
        FirstVisible = GetFirstShownItem();
    return FirstVisible;
}

void* MTreeControlCore::GetnthVisibleItem(int n) const
{
    if (n < 0)
        return nullptr;
    void* item = GetFirstShownItem();
    for (; item != nullptr && n > 0; --n)
        item = GetNextShownItem(item);
    return item;
}

int MTreeControlCore::GetItemVisibilityIndex(void* item) const
{
    if (item == nullptr)
        return -1;
    int index = 0;
    // An item under a closed ancestor is never reached by this walk, so it ends in -1 like a
    // foreign one.
    for (void* shown = GetFirstShownItem(); shown != nullptr; shown = GetNextShownItem(shown), ++index)
        if (shown == item)
            return index;
    return -1;
}

void* MTreeControlCore::GetItemAtRow(int row)
{
    if (row < 0)
        return nullptr;
    void* item = GetFirstVisible();
    for (; item != nullptr && row > 0; --row)
        item = GetNextShownItem(item);
    return item;
}

int MTreeControlCore::GetVisibleItemCount()
{
    int count = 0;
    int firstIndex = NotShown;
    for (void* shown = GetFirstShownItem(); shown != nullptr; shown = GetNextShownItem(shown), ++count)
        if (shown == FirstVisible && FirstVisible != nullptr)
            firstIndex = count;
    FirstVisibleIndex = firstIndex;
    // Capped at the window size: with 10 shown items, the first visible one at index 7 and
    // VisibleRows 5, this gives 3.
    RowsFromFirstVisible = firstIndex == NotShown ? 0 : std::min(count - firstIndex, VisibleRows);
    return count;
}

bool MTreeControlCore::NormalizeScroll(int clientHeight)
{
    // NotShown has to be ruled out here, because it comes with RowsFromFirstVisible 0 and would
    // otherwise look like an empty window to be filled.
    if (clientHeight < 1 || FirstVisibleIndex == NotShown || RowsFromFirstVisible >= VisibleRows)
        return false;
    bool moved = false;
    // With VisibleRows 5 and RowsFromFirstVisible 3 it steps back twice, from index 7 to 5. The
    // stored index and row count are not updated, so after a move they are stale until
    // GetVisibleItemCount runs again.
    for (int steps = VisibleRows - RowsFromFirstVisible; steps > 0; --steps)
    {
        void* const previous = GetPreviousShownItem(FirstVisible);
        if (previous == nullptr)
            break;
        FirstVisible = previous;
        moved = true;
    }
    return moved;
}

void* MTreeControlCore::GetChild(void* parent, int index) const
{
    // Accepting a negative index lets callers pass the -1 of GetItemByID straight in and get null
    // back.
    if (parent == nullptr || index < 0)
        return nullptr;
    void* child = Links.FirstChild(parent);
    for (; child != nullptr && index > 0; --index)
        child = Links.Next(child);
    return child;
}

int MTreeControlCore::GetItemByID(void* parent, MStringT<60> const& id)
{
    if (parent == nullptr || id.GetLength() == 0)
        return -1;
    int index = 0;
    // Among siblings with equal texts the first one wins.
    for (void* child = Links.FirstChild(parent); child != nullptr; child = Links.Next(child), ++index)
        if (MStringCompare::CompareStrings(GetItemText(child), 0, id, 0, MStringCompare::MaximumCount) == 0)
            return index;
    return -1;
}

void MTreeControlCore::SetDefaultItemStates(void* item)
{
    // Pre-order through the links, without recursion.
    void* const top = item;
    while (item != nullptr)
    {
        std::uint8_t& flags = *Links.Flags(item);
        flags = static_cast<std::uint8_t>(flags & ~MListItemState::CheckMask);
        SetItemOpen(item, false);
        // Children read on demand went with the closing (or were never read).
        if (void* const child = Links.Lazy ? nullptr : Links.FirstChild(item))
        {
            item = child;
            continue;
        }
        // Climbs from a last child until an ancestor has a next sibling, but never above top, so
        // siblings of top keep their state.
        while (item != nullptr && item != top && Links.Next(item) == nullptr)
            item = Links.Parent(item);
        item = item == nullptr || item == top ? nullptr : Links.Next(item);
    }
}

bool MTreeControlCore::SaveTreePath(void* item, MXmlItem& element, MStringT<60> const& name)
{
    if (item == nullptr)
        return false;
    // The path element is added before anything is known to be written; for Root itself it stays
    // empty and the result is false.
    MXmlItem* const path = element.AddSubItem(name);
    // The texts from item up to the root's child, written top-most first.
    int depth = 0;
    for (void* up = item; up != nullptr && up != Root; up = Links.Parent(up))
        ++depth;
    bool wrote = false;
    // Level counts the parents to climb from item: at depth 3 the passes climb 2, 1 and 0 parents,
    // which puts the top-most text first.
    for (int level = depth - 1; level >= 0; --level)
    {
        void* at = item;
        for (int i = 0; i < level; ++i)
            at = Links.Parent(at);
        MStringT<60> const text = GetItemText(at);
        if (text.GetLength() == 0)
            continue;
        path->AddSubItem(MStringT<60>(TreeStateItemName))->SetAttribute(TreeStateIDKey, MVariant(text));
        wrote = true;
    }
    return wrote;
}

void* MTreeControlCore::LoadTreePath(MXmlItem& element, MStringT<60> const& name)
{
    if (Root == nullptr)
        return nullptr;
    MXmlItem* const path = element.GetSubItem(name);
    void* at = Root;
    for (MXmlItem* step = path->GetFirstSubItem(); step != nullptr; step = step->GetNext())
    {
        if (!IsItemElement(*step))
            continue;
        // A step without an id yields an empty string, which GetItemByID answers with -1, so the
        // path ends at the deepest item matched so far.
        void* const child = GetChild(at, GetItemByID(at, step->GetAttribute(TreeStateIDKey, MStringT<60>())));
        if (child == nullptr)
            break;
        at = child;
    }
    return at;
}

bool MTreeControlCore::SaveItemTreeState(void* item, MXmlItem& element)
{
    return DefaultSaveTreeState(item, element);
}

void MTreeControlCore::LoadItemTreeState(void* item, MXmlItem& element)
{
    DefaultLoadTreeState(item, element);
}

bool MTreeControlCore::DefaultSaveTreeState(void* item, MXmlItem& element)
{
    bool const checkBoxes = ShowsCheckBoxes();
    bool wrote = false;
    // Any non-zero check value is written as "1", so a value of 2 is loaded back as 1.
    if (checkBoxes && (ItemFlags(item) & MListItemState::CheckMask) != 0)
    {
        element.SetAttribute(TreeStateCheckKey, MVariant("1"));
        wrote = true;
    }
    bool const open = IsItemOpen(item);
    if (open)
    {
        element.SetAttribute(TreeStateOpenKey, MVariant("1"));
        wrote = true;
    }
    // Without check boxes, nothing below a closed item is recorded. Leaving before FirstChild also
    // spares a lazy item from reading its children.
    if (!open && !checkBoxes)
        return wrote;
    for (void* child = Links.FirstChild(item); child != nullptr; child = Links.Next(child))
    {
        MStringT<60> const text = GetItemText(child);
        if (text.GetLength() == 0)
            continue;
        // Built detached and attached only if the child wrote something; otherwise the unique_ptr
        // frees it. A true result passes upwards, so the ancestors of a recorded item get elements
        // as well.
        auto childElement = std::make_unique<MXmlItem>(MStringT<60>(TreeStateItemName));
        if (!SaveItemTreeState(child, *childElement))
            continue;
        childElement->SetAttribute(TreeStateIDKey, MVariant(text));
        element.AppendSubItem(childElement.release());
        wrote = true;
    }
    return wrote;
}

void MTreeControlCore::DefaultLoadTreeState(void* item, MXmlItem& element)
{
    std::uint8_t& flags = *Links.Flags(item);
    if (ShowsCheckBoxes())
    {
        int const check = element.HasAttribute(TreeStateCheckKey) ? element.GetAttribute().GetInt32() : 0;
        flags = static_cast<std::uint8_t>((flags & ~MListItemState::CheckMask) | (check & MListItemState::CheckMask));
    }
    bool const open = element.HasAttribute(TreeStateOpenKey) && (element.GetAttribute().GetInt32() & 0xff) != 0;
    // Set before the children are matched: closing a lazy item forgets its children, and doing so
    // later would drop the states loaded into them.
    SetItemOpen(item, open);
    for (MXmlItem* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (!IsItemElement(*child))
            continue;
        MStringT<60> const id = child->GetAttribute(TreeStateIDKey, MStringT<60>());
        // Saved items without a match are skipped, and children without a saved element keep their
        // present state.
        if (void* const match = GetChild(item, GetItemByID(item, id)))
            LoadItemTreeState(match, *child);
    }
    if (HasTreeFlag(TreeFlag::AutoOpen) && Root != nullptr)
    {
        for (void* top = Links.FirstChild(Root); top != nullptr; top = Links.Next(top))
            SetItemOpen(top, false);
        ActualiseTree();
    }
}
