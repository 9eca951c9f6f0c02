/*
 * Runs the rows of a list box: it measures them, arranges them in columns, paints the visible ones
 * and turns input into changes of the current row, the marks, the checks or the order. Event sends
 * presses to PressAt and keys to KeyDown, and both lead mostly to OnItemClick. Actualise derives
 * the row height, columns, visible counts and scroll bar from the client rectangle; painting and
 * hit testing rely on its results, so it has to run after the size or the items change. Current is
 * the row with the focus, Anchor the fixed end of a Shift range, and the marks live in the items.
 */
#include "lists/MListBoxCore.h"

#include <algorithm>
#include <climits>

#include "core/MMeasuringDrawer.h"
#include "controls/MScrollBar.h"
#include "core/MControlType.h"
#include "core/MRenderer.h"
#include "drawer/MDrawer.h"
#include "events/MSystemEventParams.h"
#include "core/MDrawerUsingStyle.h"
#include "core/MStyle.h"
#include "core/MStyleEnums.h"
#include "xml/MXmlItem.h"
#include "text/MStringCompare.h"

namespace
{
MStringAndHashT<24> ListBoxKey(char const* name)
{
    return MStringAndHashT<24>(MStringT<24>(name));
}

MRectT<int> ListBoxIntersect(MRectT<int> const& a, MRectT<int> const& b)
{
    // Rectangles that do not overlap give one whose x2 or y2 lies before x1 or y1, which Paint
    // skips as empty.
    return MRectT<int>(std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2));
}

// A row index computed in 64 bits (a column count from a definition may be
// as large as an int holds); -1, which every setter ignores, when it does
// not fit.
int ListBoxIndex(long long index)
{
    return index < 0 || index > INT_MAX ? -1 : int(index);
}

int ListBoxClampCount(long long count)
{
    return int(std::min<long long>(count, INT_MAX));
}

bool ListBoxContains(MRectT<int> const& r, MVector2DT<int> const& p)
{
    // The right and bottom edges belong to the rectangle, as in GetItemRect, where x2 is left +
    // width - 1.
    return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2;
}

// The help lines as the list boxes of every platform word them: "Ctrl" is
// the Command modifier, which is the Ctrl key on Linux, and Space toggles
// nothing in a list box (Return does).
char const* const ListBoxHelpEntries[] = {
    "<control>Left mouse button</control> selects an item. If you click on a check-box, the item will be "
    "checked/unchecked.",
    "<control>Left mouse button drag</control> changes the order of items by moving the selected item(s).",
    "<control>Mouse-wheel</control> scrolls the view.",
    "<control>Arrow keys</control>, <control>Page Up</control> and <control> Page Down</control> move the selection.",
    "<control>Space</control> checks or unchecks the selected item(s).",
    "<control>Home</control> key selects the first item, <control>End</control> selects the last one.",
    "<control>Click with Ctrl</control> inverts the items selection state.",
    "<control>Click with Shift</control> selects all items from the clicked one to the selected one."};
} // namespace

MListBoxCore::MListBoxCore(MControl& parent, MStringT<60> const& id) : MListBoxBase(parent, id)
{
    ControlType = MControlType::Control;
    // Item texts are data: they keep their case in a capitals style.
    Set(ControlFlag::AllowUpperCase, false);
    ScrollBar->OnChange.Add(this, &MListBoxCore::OnScrollBarMove);
}

MListBoxCore::~MListBoxCore() = default;

int MListBoxCore::GetRowCount() const
{
    // The extra row comes last, at index GetItemCount(), and has no list item. Test an index
    // against GetItemCount(), not this count, before calling GetListItem.
    return GetItemCount() + (Has(Option::ExtraRow) ? 1 : 0);
}

bool MListBoxCore::ShowsCheckBox(int index) const
{
    // False for -1 and for the extra row, so callers can pass the result of GetItemAtPos or
    // Current without checking it.
    return ItemCheckBoxes && index >= 0 && index < GetItemCount() && GetListItem(index)->HasCheckBox;
}

void MListBoxCore::LoadDefinition(MXmlItem& item)
{
    MListBoxBase::LoadDefinition(item);
    // An absent attribute leaves the option as it was; of a present one only the lowest bit
    // counts.
    auto const flag = [&item, this](char const* name, Option::Enum option)
    {
        if (item.HasAttribute(ListBoxKey(name)))
            SetOption(option, (item.GetAttribute().GetInt8() & 1) != 0);
    };
    flag("multiselect", Option::MultiSelect);
    flag("selectonmove", Option::SelectOnMove);
    flag("itemmovable", Option::ItemMovable);
    // A column count below 1 would divide by zero in the row arithmetic.
    if (item.HasAttribute(ListBoxKey("columncount")))
        ColumnCount = std::max(1, item.GetAttribute().GetInt32());
    if (item.HasAttribute(ListBoxKey("columnwidth")))
        ColumnWidth = item.GetAttribute().GetInt32();
    flag("computecolumncount", Option::ComputeColumnCount);
    LoadSelectedDefinition(item);
}

// Applies "selected" as a row index without queuing OnSelectionChange. An index outside the
// present rows is ignored, so a list that creates its rows while loading has to call this again
// afterwards.
void MListBoxCore::LoadSelectedDefinition(MXmlItem& item)
{
    if (!item.HasAttribute(ListBoxKey("selected")))
        return;
    int const value = item.GetAttribute().GetInt32();
    if (value < 0 || value >= GetRowCount() || value == Current)
        return;
    Current = Anchor = value;
    Invalidate();
    EnsureVisible(Current);
}

// One height serves all rows: either the fixed setting or the tallest item, and in both cases at
// least the style's default height when there is a style.
void MListBoxCore::ActualiseItemHeight()
{
    if (!HasItemList())
    {
        RowHeight = 0;
        return;
    }
    MStyle* const style = GetWindowStyle();
    if (ItemHeightSetting > 0)
    {
        // The setting is converted by the style unless it is already in pixels. FontHeight then
        // keeps the row from being lower than a line of text.
        int const setting =
            ItemHeightInPixels || style == nullptr ? ItemHeightSetting : style->ConvertStandardY(ItemHeightSetting);
        RowHeight = std::max(FontHeight, setting);
    }
    else
    {
        // A client area without a usable width, such as x1 = 0 and x2 = -1, gives 0 here; the
        // items are then measured as if the width had no limit.
        int available = ClientRect.x2 - ClientRect.x1 + 1;
        if (available < 2)
            available = INT_MAX;
        int height = 0;
        int const count = GetItemCount();
        MMeasureWithDrawer(
            *this, MWithoutStyle::Skip,
            [&](MDrawer& drawer)
            {
                int const checkWidth = 2 * ItemMargin + CheckBoxSize;
                for (int i = 0; i < count; ++i)
                    height = std::max(
                        height, GetListItemHeight(i, drawer, ShowsCheckBox(i) ? available - checkWidth : available));
            });
        RowHeight = height;
    }
    if (style != nullptr)
    {
        RowHeight =
            std::max(RowHeight, style->ConvertStandardY(style->GetMetrics(MStyleMetrics::DefaultListBoxItemHeight)));
        CheckBoxSize = style->ConvertStandardX(style->GetMetrics(MStyleMetrics::ListBoxItemCheckBoxSize));
    }
}

void MListBoxCore::GetMinimalClientAreaSize(int& width, int& height)
{
    MListBoxBase::GetMinimalClientAreaSize(width, height);
    // Has to come before the two sums below, because it sets both CheckBoxSize and RowHeight.
    ActualiseItemHeight();
    // Every column adds room for a check box and its margins, whether one is shown or not: with
    // margin 4 and box 16, three columns add 3 * 24 = 72. The sum is made in 64 bits because a
    // definition may ask for a huge column count.
    width = ListBoxClampCount(width + (long long)(2 * ItemMargin + CheckBoxSize) * ColumnCount);
    height = MinVisibleRows * RowHeight;
}

void MListBoxCore::InitializeControl()
{
    MControl::InitializeControl();
    // -1 means that no move is under way; FinishMouseMove reports nothing then.
    MoveStart = MoveEnd = -1;
    Actualise();
}

// Recomputes everything derived from the items and the client size. The order matters: Current is
// brought into range first, then come the row height, the column count, the visible counts, and
// last the scroll position, which needs all of them.
void MListBoxCore::Actualise()
{
    if (!HasItemList())
    {
        VisibleCount = FullyVisibleCount = 0;
        ScrollBar->SetAll(0, 0, 0, 1, 0);
        ScrollBar->SetEnabled(0);
        ScrollBar->Invalidate();
    }
    else
    {
        int const n = GetRowCount();
        int const count = GetItemCount();
        if (Current < 0)
            Current = 0;
        // With no rows Current ends as 0, not -1, so a valid-looking Current does not prove that
        // an item exists.
        if (Current >= n)
            Current = std::max(n - 1, 0);
        if (Has(Option::SkipDisabled))
        {
            // Searches forward only. The walk stops at the extra row if there is one; otherwise it
            // runs past the end and the last row is taken, enabled or not.
            while (Current < count && !GetListItem(Current)->Enabled)
                ++Current;
            if (Current >= n)
                Current = std::max(n - 1, 0);
        }
        ActualiseItemHeight();
        if (Has(Option::ComputeColumnCount))
        {
            if (n <= 1)
                ColumnCount = 1;
            else
            {
                int widest = 0;
                MMeasureWithDrawer(
                    *this, MWithoutStyle::Skip,
                    [&](MDrawer& drawer)
                    {
                        for (int i = 0; i < n; ++i)
                        {
                            int w = 0;
                            int h = 0;
                            (i < count ? GetListItem(i)->Content : ExtraRowContent).GetSize(drawer, w, h);
                            widest = std::max(widest, w);
                        }
                    });
                // With a client width of 400 and a widest content of 80 this gives 400 / 100 = 4
                // columns, but 3 if there are only 3 rows. The lower limit of 1 covers content
                // wider than the control.
                ColumnCount = std::max(1, std::min(ClientRect.GetWidth() / (widest + 20), n));
            }
        }
        ColumnCount = std::max(ColumnCount, 1);
        int const columns = ColumnCount;
        int const clientHeight = ClientRect.GetHeight();
        // The division may leave pixels at the right edge: 100 / 3 gives 33, and pixel 99 lies
        // past the third column. GetItemAtPos counts such pixels to the last column.
        ColumnWidth = ClientRect.GetWidth() / columns;
        int const fullRows = RowHeight > 0 ? std::max(clientHeight / RowHeight, 0) : 0;
        bool const partRow = RowHeight > 0 && clientHeight > 0 && clientHeight % RowHeight != 0;
        // A client height of 105 with rows of 20 holds 5 full lines and a part of one: with 2
        // columns, 10 rows are fully visible and 12 are visible at all.
        FullyVisibleCount = ListBoxClampCount((long long)fullRows * columns);
        VisibleCount = ListBoxClampCount((long long)(fullRows + (partRow ? 1 : 0)) * columns);
        // Lines of rows, rounded up: 7 rows in 3 columns need (7 + 2) / 3 = 3 lines.
        int const rows = int(((long long)n + columns - 1) / columns);
        int const page = std::max(1, std::min(fullRows, rows));
        // The scroll bar counts lines, not rows. The upper limit pulls the view back after rows
        // were removed: with 10 lines and a page of 4, position 8 becomes 6.
        int const position = std::max(0, std::min(FirstVisible / columns, rows - page));
        ScrollBar->SetAll(0, rows - 1, position, page, 0);
        ScrollBar->SetEnabled(rows > page);
        ScrollBar->Invalidate();
        // Keeps FirstVisible a multiple of the column count, so that the first visible row starts
        // a line.
        FirstVisible = columns * position;
        // Marks the current item when no item is marked, without a notification. The extra row
        // cannot be marked, hence the test against count.
        if (Has(Option::MultiSelect) && Has(Option::SelectCurrentWhenNone) && Current < count)
        {
            bool any = false;
            for (int i = 0; i < count && !any; ++i)
                any = GetListItem(i)->Selected;
            if (!any)
            {
                GetListItem(Current)->Selected = true;
                InvalidateRow(Current);
            }
        }
    }
    if (Has(Option::EnsureVisiblePending))
    {
        // Cleared before the call because EnsureVisible can come back here through
        // SetFirstVisible. If there is still no full row, EnsureVisible sets the option again for
        // the next pass.
        SetOption(Option::EnsureVisiblePending, false);
        EnsureVisible(Current);
    }
    Invalidate();
}

// A row outside the visible range gives an empty rectangle, which callers have to expect. With
// FirstVisible 4 and 2 columns, row 7 is k = 3, so it stands in the second column of the second
// line.
MRectT<int> MListBoxCore::GetItemRect(int index)
{
    long long const k = (long long)index - FirstVisible;
    if (GetRowCount() <= 0 || k < 0 || k >= VisibleCount)
        return MRectT<int>(0, 0, -1, -1);
    int const columns = std::max(ColumnCount, 1);
    int const left = ClientRect.x1 + ColumnWidth * int(k % columns);
    int const top = ClientRect.y1 + int(k / columns) * RowHeight;
    return MRectT<int>(left, top, left + ColumnWidth - 1, top + RowHeight - 1);
}

int MListBoxCore::GetItemAtPos(MVector2DT<int> const& pos)
{
    int const n = GetRowCount();
    if (n <= 0 || ColumnWidth <= 0 || RowHeight <= 0)
        return -1;
    int const columns = std::max(ColumnCount, 1);
    int const column = std::clamp((pos.x - ClientRect.x1) / ColumnWidth, 0, columns - 1);
    // The result is not limited to the visible rows: a position below the client area names a row
    // further down, which lets a drag scroll the list through DragItemsTo.
    long long const index = column + (long long)columns * ((pos.y - ClientRect.y1) / RowHeight) + FirstVisible;
    if (index >= 0 && index < n)
        return int(index);
    // The empty space after the last row counts as the extra row.
    if (Has(Option::ExtraRow) && index >= 0)
        return n - 1;
    return -1;
}

MRectT<int> MListBoxCore::GetCheckBoxRect(MRectT<int> const& cell) const
{
    int const left = cell.x1 + ItemMargin;
    // Centres the box in the row: with a row height of 20 and a box of 13 the top is 10 - 6 = 4
    // below the cell's.
    int const top = cell.y1 + RowHeight / 2 - CheckBoxSize / 2;
    return MRectT<int>(left, top, left + CheckBoxSize - 1, top + CheckBoxSize - 1);
}

void MListBoxCore::InvalidateRow(int index)
{
    MRectT<int> const cell = GetItemRect(index);
    if (!cell.IsEmpty())
        MControl::Invalidate(cell);
}

// Takes a row index and turns it into the start of a line that leaves no needless space at the
// end. With 10 rows, 3 columns and 6 fully visible rows, asking for 9 gives (10 + 3 - 6 - 1) / 3 *
// 3 = 6.
void MListBoxCore::SetFirstVisible(int first)
{
    int const n = GetRowCount();
    if (n <= 0)
        return;
    int const columns = std::max(ColumnCount, 1);
    long long f = std::max(first, 0);
    if (columns >= 2)
        f = f / columns * columns;
    if (f + FullyVisibleCount > n)
        f = ((long long)n + columns - FullyVisibleCount - 1) / columns * columns;
    f = std::max<long long>(f, 0);
    // Besides saving work, this return ends the circle of SetFirstVisible, Actualise and
    // EnsureVisible once the position is stable.
    if (f == FirstVisible)
        return;
    FirstVisible = int(f);
    Invalidate();
    Actualise();
    OnFirstVisibleChange.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this));
}

// Scrolls as little as needed: a row above the view becomes part of the first line, a row below it
// part of the last full line.
void MListBoxCore::EnsureVisible(int index)
{
    int const n = GetRowCount();
    if (n <= 0)
        return;
    int const i = std::clamp(index, 0, n - 1);
    int const columns = std::max(ColumnCount, 1);
    if (FullyVisibleCount == 0)
    {
        // Without one full row, as before the first layout, no useful position can be computed.
        // The option makes the next Actualise try again, with Current rather than with this index.
        SetFirstVisible(0);
        SetOption(Option::EnsureVisiblePending, true);
        return;
    }
    // For the lower side, row 10 with 2 columns and 6 fully visible rows gives (10 - 6 + 2) / 2 *
    // 2 = 6, so rows 6 to 11 show and row 10 is on the last line.
    if (i < FirstVisible)
        SetFirstVisible(i);
    else if (i >= (long long)FirstVisible + FullyVisibleCount)
        SetFirstVisible(int(std::max<long long>(((long long)i - FullyVisibleCount + columns) / columns * columns, 0)));
}

void MListBoxCore::OnScrollBarMove(MOnNotifyParams& params)
{
    (void)params;
    // Turns lines into rows: position 2 with 3 columns is row 6.
    SetFirstVisible(ColumnCount * ScrollBar->ScrollPosition);
}

// Moves the current row and leaves the marks alone. The extra row is allowed; -1, an index past
// the end and the row that is already current do nothing, not even notify.
void MListBoxCore::SetSelected(int index, char notify)
{
    if (index < 0 || !HasItemList() || index >= GetRowCount() || index == Current)
        return;
    Current = Anchor = index;
    Invalidate();
    EnsureVisible(Current);
    if (notify != 0)
        OnSelectionChange.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this));
}

// Makes the row the only marked one before moving to it. If it is already current, SetSelected
// returns early and only the marks change.
void MListBoxCore::SetSelectedOnly(int index, char notify)
{
    if (Has(Option::MultiSelect) && index >= 0 && HasItemList() && index < GetItemCount())
    {
        ClearMarks();
        GetListItem(index)->Selected = true;
        InvalidateRow(index);
    }
    SetSelected(index, notify);
}

// Unlike the overload with two parameters, this one changes the mark of one item and leaves
// Current and Anchor where they are. It works only with multi-select and never on the extra row.
void MListBoxCore::SetSelected(int index, char select, char notify)
{
    if (!Has(Option::MultiSelect) || index < 0 || !HasItemList() || index >= GetItemCount())
        return;
    MListItemBase* const item = GetListItem(index);
    if (item->Selected == (select != 0))
        return;
    item->Selected = select != 0;
    InvalidateRow(index);
    if (notify != 0)
        OnSelectionChange.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this));
}

void MListBoxCore::SelectAll(char select, char notify)
{
    if (!Has(Option::MultiSelect))
        return;
    int const count = GetItemCount();
    for (int i = 0; i < count; ++i)
        GetListItem(i)->Selected = select != 0;
    if (notify != 0)
        OnSelectionChange.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this));
    Invalidate();
}

// Sends no notification; a caller that wants one queues it after its own changes.
void MListBoxCore::ClearMarks()
{
    int const count = GetItemCount();
    for (int i = 0; i < count; ++i)
        GetListItem(i)->Selected = false;
    Invalidate();
}

void MListBoxCore::SetItemCheck(int index, int check, char notify)
{
    if (index < 0 || !HasItemList() || index >= GetItemCount())
        return;
    MListItemBase* const item = GetListItem(index);
    // An unchanged state ends here, so CheckWritten and OnItemCheck run only for real changes.
    if ((item->Check & MListItemState::CheckMask) == check)
        return;
    item->Check = std::uint8_t(check);
    CheckWritten(index, true);
    InvalidateRow(index);
    if (notify != 0)
        OnItemCheck.Execute(&MEventProcessor::Global,
                            MOnItemParams<MListItemBase*>(&MEventProcessor::Global, this, index, item));
}

void MListBoxCore::ToggleCheck(int index, char notify)
{
    if (index < 0 || !HasItemList() || index >= GetItemCount())
        return;
    MListItemBase* const item = GetListItem(index);
    // Any state other than 0 goes to 0, and 0 goes to 1.
    int const check = (item->Check & MListItemState::CheckMask) == 0 ? 1 : 0;
    // On a marked row the new state goes to all marked, enabled items, so a mixed group becomes
    // uniform: if the clicked one was unchecked, the others end checked as well, and only those
    // that change are reported.
    if (Has(Option::MultiSelect) && item->Selected)
    {
        int const count = GetItemCount();
        for (int i = 0; i < count; ++i)
        {
            MListItemBase* const other = GetListItem(i);
            if (other->Selected && other->Enabled)
                SetItemCheck(i, check, notify);
        }
        Invalidate();
    }
    else if (item->Enabled)
        SetItemCheck(index, check, notify);
}

// The common way in for presses, keys and the wheel, so that Shift and Command act alike for all
// of them. An index out of range is ignored, which lets callers pass a computed row unchecked.
void MListBoxCore::OnItemClick(MSystemEventParams const& event, int index)
{
    int const n = GetRowCount();
    // Event also sends the release over the current row here. It has to be ignored, or a mark
    // toggled by a Command press would be toggled back.
    if (event.type == MSystemEventParams::LeftRelease || index < 0 || !HasItemList() || index >= n)
        return;
    if (!Has(Option::MultiSelect))
    {
        SetSelected(index, 1);
        return;
    }
    int const count = GetItemCount();
    MListItemBase* const item = index < count ? GetListItem(index) : nullptr;
    if ((event.flags & MSystemEventParams::FlagShift) != 0)
    {
        // The marks become exactly the range between Anchor and the row. Anchor stays, so with
        // Anchor 5 a click on 2 marks 2 to 5 and a following click on 8 marks 5 to 8.
        ClearMarks();
        int const last = std::max(Anchor, index);
        for (int i = std::min(Anchor, index); i <= last; ++i)
            if (i >= 0 && i < count)
            {
                GetListItem(i)->Selected = true;
                InvalidateRow(i);
            }
        InvalidateRow(index);
        InvalidateRow(Current);
        Current = index;
    }
    else
    {
        if ((event.flags & MSystemEventParams::FlagCommand) != 0)
        {
            // Toggles this one mark and keeps the others; the extra row has none to toggle.
            if (item != nullptr)
                item->Selected = !item->Selected;
            InvalidateRow(index);
        }
        else if (index == Current)
        {
            if (item != nullptr && item->Selected)
            {
                // A plain click on the current, marked row keeps the marks, except when all items
                // are marked: then all are cleared, this one included.
                bool all = true;
                for (int i = 0; i < count && all; ++i)
                    all = GetListItem(i)->Selected;
                if (all)
                    ClearMarks();
            }
            else
            {
                ClearMarks();
                if (item != nullptr)
                    item->Selected = true;
            }
        }
        else if (!(item != nullptr && item->Selected && Has(Option::ItemMovable)))
        {
            // A marked row of a movable list does not get here: its group stays marked, so that
            // the press can start dragging all of it.
            ClearMarks();
            if (item != nullptr)
                item->Selected = true;
        }
        InvalidateRow(index);
        if (index != Current)
        {
            Current = Anchor = index;
            Invalidate();
            EnsureVisible(Current);
        }
    }
    // With multi-select this is queued for each accepted click, even if the marks ended as they
    // were.
    OnSelectionChange.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this));
}

bool MListBoxCore::OnDeleteKey()
{
    // False tells KeyDown to pass the key on to MControl.
    return false;
}

// One step of a drag: moves the current item, or with multi-select all marked items by the same
// distance, and makes target the current row. The extra row is no target. It runs again for each
// new row under the pointer.
void MListBoxCore::DragItemsTo(int target)
{
    int const count = GetItemCount();
    if (target < 0 || target >= count || target == Current || Current < 0 || Current >= count)
        return;
    // Kept through all steps of the drag, so that the final report names the row where it began.
    if (MoveStart < 0)
        MoveStart = Current;
    if (!Has(Option::MultiSelect))
        MoveItem(Current, target);
    else
    {
        int const d = target - Current;
        if (d >= 0)
        {
            // Going down, the last marked row moves first so that none crosses another. With 5
            // items, rows 1 and 2 marked and d = 2, row 2 goes to 4, limit becomes 3, and row 1
            // goes to 3. At the end of the list limit keeps the group from collapsing onto the
            // last row.
            int limit = count - 1;
            for (int i = count - 1; i >= 0; --i)
                if (GetListItem(i)->Selected)
                {
                    int const to = std::clamp(std::min(i + d, limit), 0, count - 1);
                    if (to != i)
                        MoveItem(i, to);
                    limit = to - 1;
                }
        }
        else
        {
            // The mirror case works from the front: with rows 0 and 1 marked and d = -1, row 0
            // stays, limit becomes 1, and row 1 stays too.
            int limit = 0;
            for (int i = 0; i < count; ++i)
                if (GetListItem(i)->Selected)
                {
                    int const to = std::clamp(std::max(i + d, limit), 0, count - 1);
                    if (to != i)
                        MoveItem(i, to);
                    limit = to + 1;
                }
        }
    }
    Current = Anchor = MoveEnd = target;
    EnsureVisible(target);
    Invalidate();
    // The pair holds the first and the latest row of the drag. The handlers run at once, before a
    // further step can change the order again.
    MOnItemParams<MVector2DT<int>> params(nullptr, this, 0, MVector2DT<int>(MoveStart, MoveEnd));
    OnItemMove.ExecuteImmediately(params);
}

// Ends a press, whether by release, drop or a change of activation. It reports only if items were
// moved.
void MListBoxCore::FinishMouseMove()
{
    Pressed = false;
    if (MoveStart < 0)
        return;
    OnItemMoveFinished.Execute(
        &MEventProcessor::Global,
        MOnItemParams<MVector2DT<int>>(&MEventProcessor::Global, this, 0, MVector2DT<int>(MoveStart, MoveEnd)));
    // Reset after the pair was built, so that a second call for the same drag reports nothing.
    MoveStart = -1;
    OnSelectionChange.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this));
}

void MListBoxCore::AfterDragDrop(MControl& target, MStringT<60> const& format, MVector2DT<int> position, char done)
{
    (void)target;
    (void)format;
    (void)position;
    // An accepted drop took the items elsewhere: no reorder to report.
    if (done != 0)
        MoveStart = -1;
    FinishMouseMove();
}

// Takes the press in every case. A check box comes before the selection: a press on it toggles the
// check and leaves the current row unchanged.
int MListBoxCore::PressAt(MSystemEventParams const& event, MVector2DT<int> local)
{
    // Remembered until the release, so that moving the pointer after a double click does not
    // reorder items.
    PressedByDoubleClick = event.type == MSystemEventParams::LeftDoubleClick;
    MoveStart = MoveEnd = -1;
    if (!ListBoxContains(ClientRect, local))
        return 1;
    Pressed = true;
    int const index = GetItemAtPos(local);
    if (index < 0)
        return 1;
    // Only a plain press toggles. The second press of a double click and the pointer moves that
    // Event passes here fall through to the selection instead.
    if (event.type == MSystemEventParams::LeftPress && ShowsCheckBox(index) &&
        ListBoxContains(GetCheckBoxRect(GetItemRect(index)), local))
    {
        ToggleCheck(index, 1);
        return 1;
    }
    if (Has(Option::SkipDisabled) && index < GetItemCount() && !GetListItem(index)->Enabled)
        return 1;
    OnItemClick(event, index);
    return 1;
}

// Tells whether a key belongs to the list, without acting on it. KeyUp uses it to answer as
// KeyDown did, so a key added to one has to be added to the other.
int MListBoxCore::KeyTaken(MSystemEventParams const& event)
{
    switch (event.key)
    {
    case MSystemEventParams::KeyHome:
    case MSystemEventParams::KeyEnd:
    case MSystemEventParams::KeyPageUp:
    case MSystemEventParams::KeyPageDown:
    case MSystemEventParams::KeyArrowLeft:
    case MSystemEventParams::KeyArrowRight:
    case MSystemEventParams::KeyArrowUp:
    case MSystemEventParams::KeyArrowDown:
    case MSystemEventParams::KeyDelete:
        return 1;
    case MSystemEventParams::KeyReturn:
        // Return is taken only when KeyDown has a use for it; otherwise the base gets it.
        if (Has(Option::MultiSelect) || ShowsCheckBox(Current) || OnExecute.GetHandlerCount() > 0)
            return 1;
        break;
    case MSystemEventParams::KeyEscape:
        if (Has(Option::MultiSelect))
            return 1;
        break;
    default:
        break;
    }
    return MControl::Event(event);
}

int MListBoxCore::KeyDown(MSystemEventParams const& event)
{
    bool const multi = Has(Option::MultiSelect);
    switch (event.key)
    {
    case MSystemEventParams::KeyHome:
        OnItemClick(event, 0);
        return 1;
    case MSystemEventParams::KeyEnd:
        OnItemClick(event, GetRowCount() - 1);
        return 1;
    case MSystemEventParams::KeyPageUp:
        // A step past either end does not move at all: from row 3 with 12 visible rows the result
        // is -9, which becomes -1 and is ignored.
        OnItemClick(event, ListBoxIndex((long long)Current - VisibleCount));
        return 1;
    case MSystemEventParams::KeyPageDown:
        OnItemClick(event, ListBoxIndex((long long)Current + VisibleCount));
        return 1;
    case MSystemEventParams::KeyArrowUp:
        // A step of a whole line keeps the column: with 3 columns, row 4 leads to 1 or 7.
        OnItemClick(event, ListBoxIndex((long long)Current - ColumnCount));
        return 1;
    case MSystemEventParams::KeyArrowDown:
        OnItemClick(event, ListBoxIndex((long long)Current + ColumnCount));
        return 1;
    case MSystemEventParams::KeyArrowLeft:
    case MSystemEventParams::KeyArrowRight:
        // Left and Right follow the row order across lines: with 3 columns, Right on row 2 leads
        // to row 3, the start of the next line. With one column the keys are taken without effect.
        if (ColumnCount >= 2)
            OnItemClick(event, Current + (event.key == MSystemEventParams::KeyArrowLeft ? -1 : 1));
        return 1;
    case MSystemEventParams::KeyReturn:
        // Return has three uses, and the first that applies wins: toggling the mark with
        // multi-select, toggling the check box, and OnExecute.
        if (multi)
        {
            if (Current >= 0 && Current < GetItemCount())
                SetSelected(Current, char(!GetListItem(Current)->Selected), 1);
            return 1;
        }
        if (ShowsCheckBox(Current))
        {
            ToggleCheck(Current, 1);
            return 1;
        }
        if (OnExecute.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this)))
            return 1;
        return MControl::Event(event);
    case MSystemEventParams::KeyEscape:
        if (!multi)
            break;
        ClearMarks();
        return 1;
    case 65:
        if (!multi || (event.flags & MSystemEventParams::FlagCommand) == 0)
            break;
        SelectAll(1, 1);
        return 1;
    case MSystemEventParams::KeyDelete:
        return OnDeleteKey() ? 1 : MControl::Event(event);
    default:
        break;
    }
    return KeyTaken(event);
}

int MListBoxCore::Event(MSystemEventParams const& event)
{
    // Without rows everything goes to the base, so the branches below can rely on at least one
    // row.
    int const n = HasItemList() ? GetRowCount() : 0;
    if (n <= 0)
        return MControl::Event(event);
    // ClientRect and the hit tests work relative to the control, while the event position is
    // relative to the same origin as WindowPosition.
    MVector2DT<int> const local(event.pos.x - WindowPosition.x, event.pos.y - WindowPosition.y);
    switch (event.type)
    {
    case MSystemEventParams::LeftPress:
    case MSystemEventParams::LeftDoubleClick:
        return PressAt(event, local);
    case MSystemEventParams::RightPress:
    case MSystemEventParams::RightRelease:
    {
        // Taken in every case: the base's "Help" menu never opens here.
        int const index = GetItemAtPos(local);
        if (index >= 0)
            OnItemClick(event, index);
        return 1;
    }
    case MSystemEventParams::LeftRelease:
    {
        Pressed = false;
        PressedByDoubleClick = false;
        // Done before the position is tested, so that a release outside the client area still ends
        // the drag.
        FinishMouseMove();
        if (!ListBoxContains(ClientRect, local))
            return MControl::Event(event);
        int const index = GetItemAtPos(local);
        if (index >= 0 && index == Current)
            OnItemClick(event, index);
        return 1;
    }
    case MSystemEventParams::MouseMove:
    {
        // The pointer selects by hovering here. PressAt resets the move each time, so such a list
        // never drags its items.
        if (Has(Option::SelectOnMove))
            return PressAt(event, local);
        if (!Pressed)
            return 1;
        int const index = GetItemAtPos(local);
        bool const item = index >= 0 && index < GetItemCount();
        if (Has(Option::DragSource) && item)
            StartDragDrop(DragName);
        if (!PressedByDoubleClick && Has(Option::ItemMovable) && item)
            DragItemsTo(index);
        return 1;
    }
    case MSystemEventParams::Wheel:
    {
        if ((event.flags &
             (MSystemEventParams::FlagCommand | MSystemEventParams::FlagOption | MSystemEventParams::FlagShift)) != 0 ||
            !Has(Option::Wheel))
            return MControl::Event(event);
        if (Has(Option::SelectOnMove))
            return 1;
        // A usable scroll bar takes the wheel and the selection stays. Without one, the wheel
        // moves the current row instead.
        if (ScrollBar != nullptr && ScrollBar->Size.x > 0 && ScrollBar->Size.y > 0 && ScrollBar->IsShowing())
        {
            ScrollBar->Event(event);
            return 1;
        }
        long long const wheel = event.wheel;
        long long step = 0;
        // Turning up moves towards the first row: 240 gives -2 and -120 gives 1. A smaller turn,
        // such as 30, still moves one row.
        if (wheel >= 120 || wheel <= -120)
            step = -wheel / 120;
        else if (wheel != 0)
            step = wheel < 0 ? 1 : -1;
        long long const target = Current + step;
        if (target >= 0 && target < n)
            OnItemClick(event, int(target));
        return 1;
    }
    case MSystemEventParams::KeyDown:
        return KeyDown(event);
    case MSystemEventParams::KeyUp:
        return KeyTaken(event);
    case MSystemEventParams::ActivationChanged:
        // A drag must not stay open when the activation changes, since the release may go
        // elsewhere.
        FinishMouseMove();
        return MControl::Event(event);
    default:
        return MControl::Event(event);
    }
}

int MListBoxCore::GetCursor(MVector2DT<int> position, MCursor** cursor)
{
    int const index = HasItemList() ? GetItemAtPos(position) : -1;
    if (ShowsCheckBox(index) && ListBoxContains(GetCheckBoxRect(GetItemRect(index)), position))
        return GetListItem(index)->Enabled ? MStdCursor::Link : MStdCursor::No;
    return MControl::GetCursor(position, cursor);
}

void MListBoxCore::Paint(MDrawer& drawer)
{
    if (!HasItemList())
        return;
    // The clip changes for every row, so the one found on entry is put back at the end.
    MRectT<int> const entry = drawer.GetClipRect();
    MRectT<int> const clip = ListBoxIntersect(entry, ClientRect);
    int const n = GetRowCount();
    if (FirstVisible >= 0)
        for (int k = 0; k < VisibleCount; ++k)
        {
            long long const index = (long long)FirstVisible + k;
            if (index >= n)
                break;
            MRectT<int> const cell = GetItemRect(int(index));
            // Rows are visited line by line from the top, so nothing after this one can be
            // visible. A row outside the clip is only skipped, because a later one may lie inside.
            if (cell.y1 > ClientRect.y2)
                break;
            MRectT<int> const rowClip = ListBoxIntersect(cell, clip);
            if (rowClip.IsEmpty())
                continue;
            // Clipping to the cell keeps long content out of the next column.
            drawer.SetClipRect(rowClip);
            PaintItem(drawer, cell, int(index));
        }
    drawer.SetClipRect(entry);
}

void MListBoxCore::PaintItem(MDrawer& drawer, MRectT<int> cell, int index)
{
    MStyle* const style = GetWindowStyle();
    if (style == nullptr)
        return;
    // Null stands for the extra row, which is painted as an enabled item with ExtraRowContent.
    MListItemBase* const item = index >= 0 && index < GetItemCount() ? GetListItem(index) : nullptr;
    MListItemState::Set state = item != nullptr ? item->GetState() : MListItemState::Set(MListItemState::Enabled);
    // With single selection the selected look follows Current; with multi-select it comes from the
    // item's own mark.
    if (index == Current && !Has(Option::MultiSelect))
        state = MListItemState::Set(state | MListItemState::Selected);
    MControlState::Set controlState = GetControlState();
    if (item != nullptr && !item->Enabled)
        controlState = MControlState::Set(controlState & ~1);
    MControlState::Set const saved = drawer.GetControlState();
    drawer.SetControlState(controlState);
    bool const invert = Has(Option::InvertCurrent);
    // The flag belongs to the whole control, so it is set for this row only and cleared again
    // below.
    if (invert)
        Set(ControlFlag::PaintInverted, index == Current);
    MRectT<int> area = cell;
    style->PaintControlItem(*this, drawer, cell, state, char(index == Current));
    if (ShowsCheckBox(index))
    {
        MRectT<int> const box = GetCheckBoxRect(cell);
        style->PaintControlCheck(*this, drawer, state, box);
        // The content begins one margin after the box: with margin 4 and box 13 in a cell at 0,
        // the box covers 4 to 16 and the content starts at 21.
        area.x1 = box.x2 + 1 + ItemMargin;
    }
    PaintItemContent(drawer, item != nullptr ? item->Content : ExtraRowContent, area, controlState, index);
    if (invert)
        Set(ControlFlag::PaintInverted, false);
    drawer.SetControlState(saved);
}

void MListBoxCore::PaintItemContent(MDrawer& drawer, MContent& content, MRectT<int> area, MControlState::Set state,
                                    int index)
{
    (void)index;
    area.x1 += 2;
    area.x2 -= 2;
    MControlState::Set const saved = drawer.GetControlState();
    // Sets the state itself and restores the caller's, so it does not depend on what PaintItem set
    // before.
    drawer.SetControlState(state);
    MAlignment::Set const alignment = MAlignment::Left;
    content.Paint(drawer, area, &alignment, 255);
    drawer.SetControlState(saved);
}

void MListBoxCore::GetHelpInfo(MXmlItem& page)
{
    MControl::GetHelpInfo(page);
    bool const multi = Has(Option::MultiSelect);
    page.SetAttribute(ListBoxKey(HelpInfoControlName),
                      MVariant(MStringT<60>(multi ? "Multi-selection listbox" : "Listbox")));
    for (int i = 0; i < 8; ++i)
    {
        // The numbers are positions in ListBoxHelpEntries: 1 is dragging, 6 and 7 are the Ctrl and
        // Shift clicks. A change to that table has to be followed here and in the loop's limit.
        if ((i == 1 && !Has(Option::ItemMovable)) || (i >= 6 && !multi))
            continue;
        page.AddSubItem(MStringT<60>(HelpInfoControlItemElement))
            ->SetValue(MVariant(MStringT<60>(ListBoxHelpEntries[i])));
    }
}

// Returns non-zero when something was written. Items are saved by their text, not their index, so
// the state still fits after the order changed; items without text are left out.
char MListBoxCore::SaveState(MXmlItem& item)
{
    char wrote = MControl::SaveState(item);
    if (!KeepsStateByID())
        return wrote;
    int const count = GetItemCount();
    if (Current >= 0 && Current < count)
    {
        MStringT<60> const text = GetListItem(Current)->Content.GetText();
        if (!text.IsEmpty())
        {
            item.SetAttribute(ListBoxKey("selected"), MVariant(text));
            wrote = 1;
        }
    }
    if (!ItemCheckBoxes && !Has(Option::MultiSelect))
        return wrote;
    for (int i = 0; i < count; ++i)
    {
        MListItemBase* const listItem = GetListItem(i);
        MStringT<60> const text = listItem->Content.GetText();
        int const check = ItemCheckBoxes ? listItem->Check & MListItemState::CheckMask : 0;
        bool const marked = Has(Option::MultiSelect) && listItem->Selected;
        // Only items with a check or a mark are written; LoadState relies on this by clearing all
        // items first.
        if (text.IsEmpty() || (check == 0 && !marked))
            continue;
        MXmlItem* const element = item.AddSubItem(MStringT<60>("item"));
        element->SetAttribute(ListBoxKey("id"), MVariant(text));
        if (check != 0)
            element->SetAttribute(ListBoxKey("check"), MVariant(check));
        if (marked)
            element->SetAttribute(ListBoxKey("selected"), MVariant(1));
        wrote = 1;
    }
    return wrote;
}

void MListBoxCore::LoadState(MXmlItem& item)
{
    MControl::LoadState(item);
    int const count = GetItemCount();
    // Items missing from the saved state have to end unchecked and unmarked, so all are reset
    // before any is restored.
    for (int i = 0; i < count; ++i)
    {
        MListItemBase* const listItem = GetListItem(i);
        bool const checked = (listItem->Check & MListItemState::CheckMask) != 0;
        listItem->Check = 0;
        listItem->Selected = false;
        // The cell is cleared with the check; its mark raised by a change.
        CheckWritten(i, checked);
    }
    if (!KeepsStateByID())
        return;
    // A text that no longer exists gives -1, which SetSelected ignores, so the current row stays.
    if (item.HasAttribute(ListBoxKey("selected")))
        SetSelected(GetItemByID(item.GetAttribute().GetString()), 1);
    if (!ItemCheckBoxes && !Has(Option::MultiSelect))
        return;
    MStringT<60> const itemName("item");
    for (MXmlItem* child = item.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (!(child->GetName() == itemName) || !child->HasAttribute(ListBoxKey("id")))
            continue;
        int const row = GetItemByID(child->GetAttribute().GetString());
        if (row < 0)
            continue;
        // SaveState leaves out a check of 0, so a missing attribute is read as 0; the mark below
        // works the same way.
        if (ItemCheckBoxes && GetListItem(row)->HasCheckBox)
            SetItemCheck(row, child->HasAttribute(ListBoxKey("check")) ? child->GetAttribute().GetInt32() : 0, 1);
        if (Has(Option::MultiSelect))
            SetSelected(
                row, child->HasAttribute(ListBoxKey("selected")) ? char(child->GetAttribute().GetInt32() != 0) : 0, 1);
    }
}

// Finds an item by its text. Of several equal texts the lowest row wins, and an empty text matches
// nothing, just as SaveState writes none.
int MListBoxCore::GetItemByID(MStringT<60> const& id) const
{
    if (id.IsEmpty() || !HasItemList())
        return -1;
    int const count = GetItemCount();
    for (int i = 0; i < count; ++i)
        if (MSameUnits(GetListItem(i)->Content.GetText(), id))
            return i;
    return -1;
}
