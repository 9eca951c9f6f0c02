#pragma once

#include <cstdint>

#include "containers/MVector2D.h"
#include "content/MContent.h"
#include "core/MListItemState.h"
#include "events/MEvent.h"
#include "geometry/MRect.h"
#include "lists/MListBoxBase.h"
#include "lists/MListItemBase.h"

class MCursor;
class MDrawer;
class MSystemEventParams;

// The list box written once for every item type: rows of equal height in
// one or more columns, check boxes, single or multiple selection, keys,
// wheel, reordering by dragging and the view state by item text. It sees
// the items only through the few virtual accessors that MListBoxT
// implements for its item list, so this code is compiled once. Rows are
// the items plus, with the ExtraRow option, one more row after them.
// Notifications are queued on MEventProcessor::Global (OnItemMove runs at
// once). Main thread.
class MListBoxCore : public MListBoxBase
{
public:
    // Bits of Options.
    struct Option
    {
        enum Enum : std::uint16_t
        {
            OwnsItems = 1 << 0,
            MultiSelect = 1 << 1,
            SelectCurrentWhenNone = 1 << 2,
            SelectOnMove = 1 << 3,
            ItemMovable = 1 << 4,
            DragSource = 1 << 5,
            ComputeColumnCount = 1 << 6,
            SkipDisabled = 1 << 7,
            InvertCurrent = 1 << 8,
            ExtraRow = 1 << 9,
            Wheel = 1 << 10,
            EnsureVisiblePending = 1 << 11
        };
    };

    MListBoxCore(MControl& parent, MStringT<60> const& id);
    ~MListBoxCore() override;

    // The base's attributes, then "multiselect", "selectonmove",
    // "itemmovable", "columncount" (at least 1), "columnwidth",
    // "computecolumncount" and "selected".
    void LoadDefinition(MXmlItem& item) override;
    void GetMinimalClientAreaSize(int& width, int& height) override;
    void InitializeControl() override;
    void Paint(MDrawer& drawer) override;
    // Brings the current row, first visible row, columns and scroll bar
    // back into range after any change of items, size or options.
    void Actualise() override;
    void GetHelpInfo(MXmlItem& page) override;
    int Event(MSystemEventParams const& event) override;
    void AfterDragDrop(MControl& target, MStringT<60> const& format, MVector2DT<int> position, char done) override;
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;
    char SaveState(MXmlItem& item) override;
    void LoadState(MXmlItem& item) override;

    // The row under a point (control coordinates), or -1.
    virtual int GetItemAtPos(MVector2DT<int> const& pos);
    // The row's cell (control coordinates); (0, 0, -1, -1) when not shown.
    virtual MRectT<int> GetItemRect(int index);
    virtual void PaintItemContent(MDrawer& drawer, MContent& content, MRectT<int> area, MControlState::Set state,
                                  int index);
    virtual void PaintItem(MDrawer& drawer, MRectT<int> cell, int index);
    // The selection rules of a press, key or wheel step onto row index.
    virtual void OnItemClick(MSystemEventParams const& event, int index);
    // The Delete key; false: not handled.
    virtual bool OnDeleteKey();

    // --- What the item list answers (MListBoxT) --------------------------
    // Whether there is an item list at all.
    virtual bool HasItemList() const = 0;
    virtual int GetItemCount() const = 0;
    // Item index (0 .. count - 1), never null for a valid index.
    virtual MListItemBase* GetListItem(int index) const = 0;
    // Takes the item at from out and inserts it at to.
    virtual void MoveItem(int from, int to) = 0;
    // The item's height for an available width (see the item types).
    virtual int GetListItemHeight(int index, MDrawer& drawer, int width) const = 0;
    // Whether the item type keeps its view state by its content text.
    virtual bool KeepsStateByID() const = 0;
    // After the list wrote an item's Check (changed: to another state): an
    // item type with a check-value cell (MListBoxItem) writes it.
    virtual void CheckWritten(int index, bool changed) = 0;

    // --- Operations -------------------------------------------------------
    // The item count, plus one with the extra row.
    int GetRowCount() const;
    // Single selection: current = anchor = index, then OnSelectionChange
    // when notify; ignored for an index outside the rows or the current.
    void SetSelected(int index, char notify);
    // SetSelected; a multiple-selection list first clears every mark and
    // marks only that row.
    void SetSelectedOnly(int index, char notify);
    // Multiple selection: the item's mark becomes select.
    void SetSelected(int index, char select, char notify);
    void SelectAll(char select, char notify);
    void SetItemCheck(int index, int check, char notify);
    void ToggleCheck(int index, char notify);
    void EnsureVisible(int index);
    void SetFirstVisible(int first);
    void ActualiseItemHeight();
    // Ends a press; reports a finished drag reorder.
    void FinishMouseMove();
    void OnScrollBarMove(MOnNotifyParams& params);
    // The first row whose content text equals id exactly; -1 for none or
    // an empty id. Exact, not ignoring case and accents: ids are the list's
    // own texts as its SaveState wrote them.
    int GetItemByID(MStringT<60> const& id) const;
    // The check box of a row whose cell is cell.
    MRectT<int> GetCheckBoxRect(MRectT<int> const& cell) const;
    // Whether the row shows a check box (list check boxes and the item's).
    bool ShowsCheckBox(int index) const;
    bool Has(Option::Enum option) const { return (Options & option) != 0; }
    using MControl::Has;
    void SetOption(Option::Enum option, bool on) { Options = std::uint16_t(on ? Options | option : Options & ~option); }

    int Current = 0;
    int Anchor = 0;
    int FirstVisible = 0;
    int VisibleCount = 1;
    int FullyVisibleCount = 0;
    bool Pressed = false;
    bool PressedByDoubleClick = false;
    int MoveStart = -1;
    int MoveEnd = -1;
    MContent ExtraRowContent;
    MEvent<MOnItemParams<MListItemBase*>, MHandlerNoAdditionals> OnItemCheck;
    // The moves of the marked items (each step at once) and the end of the
    // drag (queued): the items-moving and items-moved events of a string
    // list box, under the names callers use.
    MEvent<MOnItemParams<MVector2DT<int>>, MHandlerNoAdditionals> OnItemMove;
    MEvent<MOnItemParams<MVector2DT<int>>, MHandlerNoAdditionals> OnItemMoveFinished;
    std::uint16_t Options = Option::OwnsItems | Option::SelectCurrentWhenNone | Option::Wheel;
    MStringT<60> DragName;
    int ColumnCount = 1;
    int ColumnWidth = 10;

protected:
    // Reads "selected" (shared by the template and MListBox).
    void LoadSelectedDefinition(MXmlItem& item);

private:
    // Clears every mark and repaints (no event).
    void ClearMarks();
    void InvalidateRow(int index);
    void DragItemsTo(int target);
    int PressAt(MSystemEventParams const& event, MVector2DT<int> local);
    int KeyDown(MSystemEventParams const& event);
    int KeyTaken(MSystemEventParams const& event);
};
