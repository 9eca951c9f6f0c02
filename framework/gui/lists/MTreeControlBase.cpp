/*
 * Shows a tree as scrollable rows, walking from item to item through Links and sharing Selection,
 * FirstVisible and the row counts between all its parts. Event turns mouse and keyboard input into
 * changes of the selection, the checks and the open branches. Code that opens, closes or removes
 * items has to be followed by Actualise, which recounts the rows, corrects the scrolling and sets
 * the scroll bar before the repaint. Painting and hit-testing both count rows from FirstVisible
 * and repeat the same RowHeight and column arithmetic, so a change to one must be made in the
 * other.
 */
#include "lists/MTreeControlBase.h"

#include <algorithm>

#include "controls/MScrollBar.h"
#include "core/MControlType.h"
#include "drawer/MDrawer.h"
#include "events/MSystemEventParams.h"
#include "core/MStyle.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"

namespace
{
MStringAndHashT<24> const TreeShowRootKey{MStringT<60>("showroot")};
MStringT<60> const TreeSelectedName("selected");
MStringT<60> const TreeFirstVisibleName("firstvisible");

// Rectangles that do not meet give an inverted result: rows 0 to 19 and 40 to 59 yield y1 = 40 and
// y2 = 19. Paint asks IsEmpty before it uses its clip.
MRectT<int> IntersectRects(MRectT<int> const& a, MRectT<int> const& b)
{
    return MRectT<int>(std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2));
}

// The same keys that Event consumes on KeyDown. Their release is swallowed too, so the base class
// does not get a KeyUp whose KeyDown it never saw; a key added to one switch belongs in the other.
bool IsTreeNavigationKey(int key)
{
    switch (key)
    {
    case MSystemEventParams::KeyHome:
    case MSystemEventParams::KeyEnd:
    case MSystemEventParams::KeyPageUp:
    case MSystemEventParams::KeyPageDown:
    case MSystemEventParams::KeyReturn:
    case MSystemEventParams::KeyArrowUp:
    case MSystemEventParams::KeyArrowDown:
    case MSystemEventParams::KeySpace:
        return true;
    default:
        return false;
    }
}

void AddTreeHelpEntry(MXmlItem& page, char const* text)
{
    page.AddSubItem(MStringT<60>(MControl::HelpInfoControlItemElement))->SetValue(MVariant(MStringT<60>(text)));
}
} // namespace

MTreeControlBase::MTreeControlBase(MControl& parent, MStringT<60> const& id, MTreeControlLinks const& links)
    : MListBoxBase(parent, id), MTreeControlCore(links)
{
    ControlType = MControlType::Control;
    Set(ControlFlag::AllowUpperCase, false);
    // Without a style the height setting keeps the value the base construction left.
    if (MStyle* const style = GetWindowStyle())
        ItemHeightSetting = style->GetMetrics(MStyleMetrics::DefaultTreeItemHeight);
    if (ScrollBar != nullptr)
        ScrollBar->OnChange.Add(this, &MTreeControlBase::OnScrollBarMove);
}

MTreeControlBase::~MTreeControlBase() = default;

MStringT<60> MTreeControlBase::GetItemText(void* item)
{
    return ItemContent(item, ItemFlags(item)).GetText();
}

// --- Definition, size and initialisation ---------------------------------------

void MTreeControlBase::LoadDefinition(MXmlItem& item)
{
    MListBoxBase::LoadDefinition(item);
    if (item.HasAttribute(TreeShowRootKey))
        SetTreeFlag(TreeFlag::ShowRoot, (item.GetAttribute().GetInt32() & 1) != 0);
}

void MTreeControlBase::GetMinimalClientAreaSize(int& width, int& height)
{
    MListBoxBase::GetMinimalClientAreaSize(width, height);
    // The size can be asked for before any rows were actualised, so RowHeight is worked out here.
    // The base class's width and height are then replaced.
    ActualiseItemHeight();
    width = 0;
    height = MinVisibleRows * RowHeight;
}

void MTreeControlBase::InitializeControl()
{
    MListBoxBase::InitializeControl();
    // Runs while RowsInitialized is still false, which makes this first pass bring the selection
    // into view even if it was set earlier.
    ActualiseState();
    RowsInitialized = true;
}

void MTreeControlBase::Actualise()
{
    ActualiseState();
    Invalidate();
}

// The row gets the largest of the font height, the height setting and the style's default: with
// 14, 18 and 20 pixels it is 20 high. While there is a style, a setting below its default
// therefore has no effect.
void MTreeControlBase::ActualiseItemHeight()
{
    MStyle* const style = GetWindowStyle();
    // The setting is in the style's standard units unless ItemHeightInPixels is set; without a
    // style it can only be taken as pixels.
    int const setting =
        ItemHeightInPixels || style == nullptr ? ItemHeightSetting : style->ConvertStandardY(ItemHeightSetting);
    int height = std::max(FontHeight, setting);
    if (style != nullptr)
    {
        height = std::max(height, style->ConvertStandardY(style->GetMetrics(MStyleMetrics::DefaultTreeItemHeight)));
        CheckBoxSize = style->ConvertStandardX(style->GetMetrics(MStyleMetrics::TreeItemCheckBoxSize));
    }
    // A row of no height would divide every row question by zero.
    RowHeight = std::max(height, 1);
}

void MTreeControlBase::ActualiseState()
{
    // Without client height nothing can be counted, so the earlier counts and the scroll bar stay
    // as they are.
    int const clientHeight = ClientRect.GetHeight();
    if (clientHeight < 1)
        return;
    ActualiseItemHeight();
    bool chosen = false;
    if (Selection == nullptr)
    {
        // A tree with shown items gets a selection here, without a notification.
        Selection = GetFirstShownItem();
        chosen = Selection != nullptr;
    }
    // Counts whole rows only: 105 pixels at 20 per row give 5. The walks over the screen rows
    // therefore run to row <= VisibleRows, to take in the partly visible sixth.
    VisibleRows = clientHeight / RowHeight;
    if (VisibleRows == 0)
        return;
    // Correcting the scroll position can change what was counted, so the count is repeated until
    // NormalizeScroll reports nothing more to do.
    for (;;)
    {
        TotalRows = GetVisibleItemCount();
        if (!NormalizeScroll(clientHeight))
            break;
    }
    // An existing selection is left off screen on later passes, or scrolling would jump back to
    // it. EnsureItemVisible may come back here through ScrollToItem and Actualise; Selection is
    // set by then, so the nested pass does not choose again.
    if (chosen || !RowsInitialized)
        EnsureItemVisible(Selection);
    if (ScrollBar != nullptr)
    {
        // With 12 rows of which 5 fit, the page is 5 and the position ends at 7. An empty tree
        // still gets a page of 1 and position 0, because the outer max catches the negative
        // TotalRows - page.
        int const page = std::max(1, std::min(VisibleRows, TotalRows));
        int const position = std::max(0, std::min(TotalRows - page, FirstVisibleIndex));
        ScrollBar->SetAll(0, TotalRows - 1, position, page, 0);
        ScrollBar->Invalidate();
    }
}

// --- Items -----------------------------------------------------------------------

void* MTreeControlBase::CreateRootItem()
{
    void* const item = NewItem();
    AdoptRootItem(item);
    return item;
}

void MTreeControlBase::AdoptRootItem(void* item)
{
    void* const previous = Root;
    Root = item;
    // The old tree's items are gone or no longer this tree's: nothing may
    // point into them.
    Selection = nullptr;
    FirstVisible = nullptr;
    // Adopting the current root again must not delete it, hence the comparison with item. OwnsRoot
    // is read at this moment, so it decides about the previous root as well as the new one.
    if (previous != nullptr && previous != item && HasTreeFlag(TreeFlag::OwnsRoot))
        DeleteItem(previous);
    // Before initialisation there are no rows to refresh; InitializeControl counts them later.
    if (Window != nullptr && Window->Has(ControlFlag::Initialized))
        Actualise();
}

void MTreeControlBase::RemoveItem(void* item, int notify)
{
    if (item == nullptr)
        return;
    // Everything that depends on the item's neighbours is worked out before it is unlinked or
    // deleted, since the links cannot be followed afterwards.
    bool const selectionGoes = Selection == item || IsBelow(Selection, item);
    void* successor = nullptr;
    if (selectionGoes)
    {
        if (void* const previous = Links.Previous(item))
            successor = GetLastShownInSubtree(previous);
        else
            successor = Links.Parent(item);
        // A hidden root has no row to highlight. With null instead, ActualiseState picks the first
        // shown item.
        if (IsHiddenRoot(successor))
            successor = nullptr;
    }
    // The top row must not stay on an item about to go, so it moves up to the shown item before
    // the removed branch.
    if (FirstVisible == item || IsBelow(FirstVisible, item))
        FirstVisible = item == Root ? nullptr : GetPreviousShownItem(item);
    // The root has no parent to be unlinked from. A root that is not owned is only let go, and its
    // owner keeps it.
    if (item == Root)
    {
        Root = nullptr;
        FirstVisible = nullptr;
        if (HasTreeFlag(TreeFlag::OwnsRoot))
            DeleteItem(item);
    }
    else
        Links.Remove(item);
    // Set before Actualise, which reads Selection and would otherwise work with a removed item.
    if (selectionGoes)
        Selection = successor;
    if (Window != nullptr && Window->Has(ControlFlag::Initialized))
        Actualise();
    // Comes last, when the tree and the rows are settled again.
    if (selectionGoes && notify != 0)
        NotifySelectionChange();
}

void MTreeControlBase::RepaintRow(void* item)
{
    MRectT<int> rect;
    if (item != nullptr && GetItemRectOf(item, rect) >= 0)
        Invalidate(rect);
}

void MTreeControlBase::NotifySelectionChange()
{
    OnSelectionChange.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this));
}

// A null item clears the selection. Callers that need the row on screen call EnsureItemVisible or
// ScrollToItem themselves.
void MTreeControlBase::SelectItem(void* item, int notify)
{
    if (item == Selection)
        return;
    RepaintRow(Selection);
    RepaintRow(item);
    Selection = item;
    if (notify != 0)
        NotifySelectionChange();
}

void MTreeControlBase::ToggleItemCheck(void* item)
{
    if (item == nullptr || !IsItemEnabled(item))
        return;
    // The reference writes straight into the item's flag byte, so the bits outside CheckMask are
    // carried over; the item would lose its other state without them.
    std::uint8_t& flags = *Links.Flags(item);
    int const check = (flags & MListItemState::CheckMask) == 0 ? 1 : 0;
    flags = static_cast<std::uint8_t>((flags & ~MListItemState::CheckMask) | check);
    RepaintRow(item);
    RaiseItemCheck(item);
}

void MTreeControlBase::ToggleItemOpen(void* item)
{
    if (item == nullptr || !ItemHasChildren(item))
        return;
    if (IsItemOpen(item))
    {
        // Closing takes the rows below item away, so a selection among them moves up to item,
        // which still has one.
        if (IsBelow(Selection, item))
            Selection = item;
        SetItemOpen(item, false);
    }
    else
    {
        SetItemOpen(item, true);
        // The order matters: the first call scrolls down until the last child shows, the second
        // scrolls back if that pushed item off the top. For a branch taller than the window, item
        // wins over its last child.
        EnsureItemVisible(Links.LastChild(item));
        EnsureItemVisible(item);
    }
    Actualise();
    RaiseItemOpen(item);
    // Sent on each toggle, even when the selection did not move.
    NotifySelectionChange();
}

// Changes only the open flags; the caller has to call Actualise afterwards.
void MTreeControlBase::ExpandItemTree(void* item, char open)
{
    if (item == nullptr)
        item = Root;
    if (item == nullptr)
        return;
    for (void* child = Links.FirstChild(item); child != nullptr; child = Links.Next(child))
    {
        // Closing stops at this level, so deeper items keep their own open flags and show again as
        // before once the child is reopened.
        SetItemOpen(child, open != 0);
        if (open != 0)
            ExpandItemTree(child, open);
    }
}

void MTreeControlBase::ScrollToItem(void* item)
{
    if (ClientRect.GetHeight() < 1)
        return;
    // Returning for the current top row also ends the chain when a scroll bar change names the row
    // already at the top.
    if (item == nullptr || item == FirstVisible || IsHiddenRoot(item))
        return;
    FirstVisible = item;
    // An item inside a closed branch has no row, so each ancestor up to the root is opened before
    // the rows are counted.
    for (void* up = Links.Parent(item); up != nullptr; up = Links.Parent(up))
        SetItemOpen(up, true);
    Actualise();
    Actualise();
    OnFirstVisibleChange.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this));
}

void MTreeControlBase::EnsureItemVisible(void* item)
{
    if (item == nullptr)
        return;
    // A first visible item that is not shown has no row to measure from:
    // the item is brought to the top.
    if (FirstVisibleIndex == NotShown)
    {
        ScrollToItem(item);
        return;
    }
    // The subtraction is done in 64 bits so that it cannot overflow an int. The result is the
    // item's row relative to the top row, negative above the window.
    long long const r = static_cast<long long>(GetItemVisibilityIndex(item)) - FirstVisibleIndex;
    if (r >= 0 && r < VisibleRows)
        return;
    if (r < 0)
    {
        ScrollToItem(item);
        return;
    }
    // Moves the top down just far enough to put item on the last whole row. With 10 rows, the top
    // at index 5 and item at 17, r is 12 and the top moves 3 steps to index 8, which puts item on
    // row 9.
    void* top = GetFirstVisible();
    for (long long steps = r - VisibleRows + 1; steps > 0 && top != nullptr; --steps)
        top = GetNextShownItem(top);
    ScrollToItem(top);
}

// Walks down from the top row, so the cost is bounded by the window and not by the tree. With
// ClientRect.y1 = 2 and rows of 20 pixels, row 3 covers y 62 to 81, both included.
int MTreeControlBase::GetItemRectOf(void* item, MRectT<int>& rect)
{
    void* shown = GetFirstVisible();
    for (int row = 0; row <= VisibleRows && shown != nullptr; ++row, shown = GetNextShownItem(shown))
        if (shown == item)
        {
            int const top = ClientRect.y1 + row * RowHeight;
            rect = MRectT<int>(ClientRect.x1, top, ClientRect.x2, top + RowHeight - 1);
            return row;
        }
    return -1;
}

// Moves Selection directly instead of calling SelectItem for each step, so a page gives a single
// notification. The old row is repainted before the move and the new one after it.
void MTreeControlBase::SelectPageUp()
{
    if (Root == nullptr)
        return;
    RepaintRow(Selection);
    for (int step = 0; step < VisibleRows && Selection != nullptr; ++step)
    {
        void* const previous = GetPreviousShownItem(Selection);
        if (previous == nullptr)
            break;
        Selection = previous;
    }
    RepaintRow(Selection);
    EnsureItemVisible(Selection);
    NotifySelectionChange();
}

void MTreeControlBase::SelectPageDown()
{
    if (Root == nullptr)
        return;
    RepaintRow(Selection);
    // Stops early at the end: with 3 items left of a page of 10, the last one is selected.
    for (int step = 0; step < VisibleRows && Selection != nullptr; ++step)
    {
        void* const next = GetNextShownItem(Selection);
        if (next == nullptr)
            break;
        Selection = next;
    }
    RepaintRow(Selection);
    EnsureItemVisible(Selection);
    NotifySelectionChange();
}

void* MTreeControlBase::GetItemAtPos(int y)
{
    // Integer division rounds toward zero, so without this test a y just above the client area
    // would count as row 0.
    if (y < ClientRect.y1 || RowHeight < 1)
        return nullptr;
    return GetItemAtRow((y - ClientRect.y1) / RowHeight);
}

void* MTreeControlBase::CheckBoxItemAt(MVector2DT<int> const& p)
{
    if (Root == nullptr || !ItemCheckBoxes)
        return nullptr;
    void* const item = GetItemAtPos(p.y);
    if (item == nullptr || !ItemHasCheckBox(item))
        return nullptr;
    // Must match the box's left edge in DefaultPaintItem. With LeftMargin 4, Indent 16, a hidden
    // root and level 2, the box starts 4 + 32 = 36 pixels from the client edge.
    int const c = LeftMargin + ClientRect.x1 + (Links.Level(item) + (HasTreeFlag(TreeFlag::ShowRoot) ? 1 : 0)) * Indent;
    return p.x >= c && p.x <= c + CheckBoxSize ? item : nullptr;
}

void* MTreeControlBase::OpenerItemAt(MVector2DT<int> const& p)
{
    if (Root == nullptr)
        return nullptr;
    void* const item = GetItemAtPos(p.y);
    if (item == nullptr || !ItemHasChildren(item))
        return nullptr;
    // The opener column lies one Indent left of the content. In the same example it runs from 20
    // to 36; pixel 36 also belongs to the check box, which Event tests first.
    int const d = LeftMargin + ClientRect.x1 + Indent * (Links.Level(item) - (HasTreeFlag(TreeFlag::ShowRoot) ? 0 : 1));
    return p.x >= d && p.x <= d + Indent ? item : nullptr;
}

void MTreeControlBase::OnScrollBarMove(MOnNotifyParams&)
{
    if (ScrollBar == nullptr)
        return;
    if (void* const item = GetnthVisibleItem(ScrollBar->ScrollPosition))
        ScrollToItem(item);
}

// --- Painting --------------------------------------------------------------------

void MTreeControlBase::Paint(MDrawer& drawer)
{
    if (Root == nullptr || RowHeight < 1)
        return;
    MRectT<int> const saved = drawer.GetClipRect();
    MRectT<int> const clip = IntersectRects(saved, ClientRect);
    if (clip.IsEmpty())
        return;
    // The clip lies within ClientRect, so neither row number can be negative. Capping at
    // VisibleRows still allows the partly visible row at the bottom.
    int const firstRow = (clip.y1 - ClientRect.y1) / RowHeight;
    int const lastRow = std::min((clip.y2 - ClientRect.y1) / RowHeight, VisibleRows);
    void* item = GetFirstVisible();
    for (int row = 0; row < firstRow && item != nullptr; ++row)
        item = GetNextShownItem(item);
    for (int row = firstRow; row <= lastRow && item != nullptr; ++row, item = GetNextShownItem(item))
    {
        // The rectangle GetItemRectOf gives for this row, without walking
        // from the top again.
        int const top = ClientRect.y1 + row * RowHeight;
        MRectT<int> const rect(ClientRect.x1, top, ClientRect.x2, top + RowHeight - 1);
        // The clip keeps the full width of the row while the item is given a rectangle 2 pixels
        // narrower on both sides. Being cut to the row, long or tall content cannot run into its
        // neighbours.
        drawer.SetClipRect(IntersectRects(rect, clip));
        PaintItemAt(drawer, MRectT<int>(rect.x1 + 2, rect.y1, rect.x2 - 2, rect.y2), ClientRect, item);
    }
    // The drawer belongs to the caller, so it gets its own clip back.
    drawer.SetClipRect(saved);
}

void MTreeControlBase::DefaultPaintItem(MDrawer& drawer, MRectT<int> rect, MRectT<int> const& client, void* item)
{
    MStyle* const style = GetWindowStyle();
    if (style == nullptr || item == nullptr)
        return;
    bool const showRoot = HasTreeFlag(TreeFlag::ShowRoot);
    int const x0 = client.x1 + LeftMargin;
    // A shown root takes column 0 and pushes every level one column to the right; with a hidden
    // root, level 1 stands in column 1 and its lines in column 0.
    int const column = Links.Level(item) + (showRoot ? 1 : 0);
    bool const enabled = IsItemEnabled(item);
    bool const selected = item == Selection;
    // The selected bit comes from Selection and not from the item's flags, and a disabled item
    // does not get it even when it is the selection.
    MListItemState::Set const state = static_cast<MListItemState::Set>(
        (ItemFlags(item) & ~MListItemState::Selected) | (selected && enabled ? MListItemState::Selected : 0));
    MControlState::Set controlState = GetControlState();
    if (!enabled)
        controlState = static_cast<MControlState::Set>(controlState & ~1);
    MControlState::Set const savedState = drawer.GetControlState();
    drawer.SetControlState(controlState);

    // Goes first, so that lines, content and check box are drawn on top of it.
    style->PaintControlItem(*this, drawer, rect, state, selected ? 1 : 0);

    int contentLeft = x0 + column * Indent;
    bool const check = ItemCheckBoxes && ItemHasCheckBox(item);
    MRectT<int> box;
    if (check)
    {
        box.x1 = x0 + column * Indent;
        // Centres the box in the row: for a row starting at 100, 20 high, with a 13 pixel box, it
        // covers y 104 to 116.
        box.y1 = rect.y1 + RowHeight / 2 - CheckBoxSize / 2;
        box.x2 = box.x1 + CheckBoxSize - 1;
        box.y2 = box.y1 + CheckBoxSize - 1;
        contentLeft = box.x1 + CheckBoxSize - 1 + ItemMargin;
    }
    if (Lines != 0)
    {
        int lineX = x0 + (column - 1) * Indent + LineOffset;
        int const midY = (rect.y1 + rect.y2) / 2;
        // The vertical line runs through the whole row when a sibling follows, and stops at the
        // middle for the last child, which forms the corner.
        style->PaintTreeControlLine(*this, drawer, lineX, rect.y1, lineX, Links.Next(item) != nullptr ? rect.y2 : midY);
        // With a check box, contentLeft lies to the right of it, so this line crosses the box
        // area; the box is painted later, over the line.
        style->PaintTreeControlLine(*this, drawer, lineX, midY, contentLeft - LineGap, midY);
        if (ItemHasChildren(item))
        {
            int const left = lineX - OpenerSize / 2;
            int const top = midY - OpenerSize / 2;
            style->PaintTreeControlParentCross(*this, drawer,
                                               MRectT<int>(left, top, left + OpenerSize, top + OpenerSize), lineX, midY,
                                               IsItemOpen(item) ? 1 : 0);
        }
        // Each ancestor with a later sibling needs its line carried through this row, one column
        // further left per level. A hidden root has no column, so the walk ends there.
        for (void* up = Links.Parent(item); up != nullptr; up = Links.Parent(up))
        {
            if (IsHiddenRoot(up))
                break;
            lineX -= Indent;
            if (Links.Next(up) != nullptr)
                style->PaintTreeControlLine(*this, drawer, lineX, rect.y1, lineX, rect.y2);
        }
    }
    MContent const content = ItemContent(item, state);
    MAlignment::Set const alignment = MAlignment::Left;
    // Set again before the content and before the check box, so neither depends on the state the
    // preceding painting left in the drawer.
    drawer.SetControlState(controlState);
    content.Paint(drawer, MRectT<int>(contentLeft, rect.y1, rect.x2, rect.y2), &alignment, 255);
    drawer.SetControlState(controlState);
    if (check)
        style->PaintControlCheck(*this, drawer, state, box);
    drawer.SetControlState(savedState);
}

int MTreeControlBase::GetCursor(MVector2DT<int> position, MCursor** cursor)
{
    if (CheckBoxItemAt(position) != nullptr || OpenerItemAt(position) != nullptr)
        return MStdCursor::Link;
    return MListBoxBase::GetCursor(position, cursor);
}

// --- Input -----------------------------------------------------------------------

void MTreeControlBase::StepSelection(void* item)
{
    // At the first or last shown item there is no neighbour, and the selection stays where it is.
    if (item == nullptr)
        return;
    SelectItem(item, 1);
    EnsureItemVisible(item);
}

int MTreeControlBase::Event(MSystemEventParams const& event)
{
    if (Root == nullptr)
        return MListBoxBase::Event(event);
    switch (event.type)
    {
    case MSystemEventParams::LeftPress:
    case MSystemEventParams::LeftDoubleClick:
    {
        // The hit tests work in control coordinates, so the window position is taken off first.
        MVector2DT<int> const local(event.pos.x - WindowPosition.x, event.pos.y - WindowPosition.y);
        if (local.x < ClientRect.x1 || local.x > ClientRect.x2 || local.y < ClientRect.y1 || local.y > ClientRect.y2)
            return MListBoxBase::Event(event);
        if (void* const checked = CheckBoxItemAt(local))
            ToggleItemCheck(checked);
        else if (void* const opener = OpenerItemAt(local))
            ToggleItemOpen(opener);
        else if (void* const item = GetItemAtPos(local.y))
        {
            if (HasTreeFlag(TreeFlag::AutoOpen))
            {
                // Closing the top-level items has to come before the path is opened, or it would
                // close the clicked branch again.
                if (HasTreeFlag(TreeFlag::AutoCloseOthers))
                    for (void* top = Links.FirstChild(Root); top != nullptr; top = Links.Next(top))
                        SetItemOpen(top, false);
                for (void* up = item; up != nullptr; up = Links.Parent(up))
                    SetItemOpen(up, true);
                SelectItem(item, 1);
                Actualise();
                // Opening and closing moved the rows, so the item's position is only valid after
                // Actualise.
                EnsureItemVisible(item);
            }
            else
            {
                SelectItem(item, 1);
                // A double click on an item without children only selects it, as ToggleItemOpen
                // ignores such items.
                if (event.type == MSystemEventParams::LeftDoubleClick)
                    ToggleItemOpen(item);
            }
        }
        // A press in the client area counts as handled even below the last row.
        return 1;
    }
    case MSystemEventParams::Wheel:
    {
        if ((event.flags &
             (MSystemEventParams::FlagCommand | MSystemEventParams::FlagOption | MSystemEventParams::FlagShift)) != 0)
            return MListBoxBase::Event(event);
        // A showing scroll bar scrolls the rows and leaves the selection alone; without one the
        // wheel moves the selection, upwards for positive values.
        if (ScrollBar != nullptr && ScrollBar->IsShowing())
        {
            ScrollBar->Event(event);
            return 1;
        }
        if (Selection != nullptr && event.wheel > 0)
            StepSelection(GetPreviousShownItem(Selection));
        else if (Selection != nullptr && event.wheel < 0)
            StepSelection(GetNextShownItem(Selection));
        return 1;
    }
    case MSystemEventParams::KeyDown:
        switch (event.key)
        {
        case MSystemEventParams::KeyHome:
        {
            void* const first = GetFirstShownItem();
            SelectItem(first, 1);
            ScrollToItem(first);
            return 1;
        }
        case MSystemEventParams::KeyEnd:
        {
            void* const last = GetLastShownItem();
            SelectItem(last, 1);
            ScrollToItem(last);
            return 1;
        }
        case MSystemEventParams::KeyPageUp:
            SelectPageUp();
            return 1;
        case MSystemEventParams::KeyPageDown:
            SelectPageDown();
            return 1;
        case MSystemEventParams::KeyReturn:
            if (Selection != nullptr)
                ToggleItemOpen(Selection);
            return 1;
        case MSystemEventParams::KeyArrowUp:
            if (Selection != nullptr)
                StepSelection(GetPreviousShownItem(Selection));
            return 1;
        case MSystemEventParams::KeyArrowDown:
            if (Selection != nullptr)
                StepSelection(GetNextShownItem(Selection));
            return 1;
        case MSystemEventParams::KeySpace:
            if (Selection != nullptr)
            {
                // A disabled item with a check box is neither checked nor opened by Space, since
                // ToggleItemCheck returns without doing anything.
                if (ItemCheckBoxes && ItemHasCheckBox(Selection))
                    ToggleItemCheck(Selection);
                else
                    ToggleItemOpen(Selection);
            }
            return 1;
        default:
            break;
        }
        return MListBoxBase::Event(event);
    case MSystemEventParams::KeyUp:
        if (IsTreeNavigationKey(event.key))
            return 1;
        return MListBoxBase::Event(event);
    default:
        return MListBoxBase::Event(event);
    }
}

// --- State and help --------------------------------------------------------------

char MTreeControlBase::SaveState(MXmlItem& item)
{
    item.Clear();
    bool wrote = MListBoxBase::SaveState(item) != 0;
    // With no selection the root stands in, and this stays in the control after saving. LoadState
    // does not select a hidden root.
    if (Selection == nullptr)
        Selection = Root;
    if (SaveTreePath(Selection, item, TreeSelectedName))
        wrote = true;
    if (SaveTreePath(GetFirstVisible(), item, TreeFirstVisibleName))
        wrote = true;
    if (Root != nullptr)
    {
        // A hidden root has no row by which it could be opened, so it is written as open.
        if (!HasTreeFlag(TreeFlag::ShowRoot))
            SetItemOpen(Root, true);
        SaveItemTreeState(Root, item);
    }
    return wrote ? 1 : 0;
}

void MTreeControlBase::LoadState(MXmlItem& item)
{
    MListBoxBase::LoadState(item);
    if (Root == nullptr)
        return;
    // Cleared first, so that paths missing from the saved state do not leave the earlier positions
    // in place.
    Selection = nullptr;
    FirstVisible = nullptr;
    // The defaults come before the saved states, so an item without a saved entry does not keep
    // its present state.
    SetDefaultItemStates(Root);
    LoadItemTreeState(Root, item);
    void* const selected = LoadTreePath(item, TreeSelectedName);
    if (selected != nullptr && !IsHiddenRoot(selected))
        SelectItem(selected, 1);
    void* const first = LoadTreePath(item, TreeFirstVisibleName);
    // Set directly and not through ScrollToItem, so no ancestors are opened and no change is
    // announced; the rows are recounted at the next Actualise.
    if (!IsHiddenRoot(first))
        FirstVisible = first;
}

void MTreeControlBase::GetHelpInfo(MXmlItem& item)
{
    MListBoxBase::GetHelpInfo(item);
    item.SetAttribute(MStringAndHashT<24>(MStringT<60>(HelpInfoControlName)), MVariant(MStringT<60>("Tree-control")));
    AddTreeHelpEntry(item, "<control>Left mouse button</control> selects an item. If you click on a check-box, the "
                           "item will be checked/unchecked.");
    AddTreeHelpEntry(item, "<control>Mouse-wheel</control>, <control>Up</control> and <control>Down</control> arrow "
                           "keys, <control>Page Up</control> and <control> Page Down</control> move the selection.");
    AddTreeHelpEntry(item, "<control>Enter</control> opens/closes the selected item.");
    AddTreeHelpEntry(item, "<control>Space</control> checks or unchecks the selected item.");
    AddTreeHelpEntry(item, "<control>Home</control> key selects the topmost item, <control>End</control> selects the "
                           "last one.");
}
