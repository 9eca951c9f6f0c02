#pragma once

#include "content/MContent.h"
#include "core/MListItemState.h"
#include "lists/MListBoxBase.h"
#include "lists/MTreeControlCore.h"

class MCursor;
class MDrawer;
class MSystemEventParams;
class MXmlItem;

// The code of every tree control, the same for every item class: a
// list-box-like control showing the shown items of a tree as rows of
// RowHeight pixels, indented by level, with connector lines, opener boxes
// on items with children and optional check boxes, the keyboard and mouse
// handling, the scroll bar and the saved state (selection, first visible
// row, the open and checked items). It keeps no row table: every question
// walks the links from the first visible (or the first shown) item, and a
// paint pass walks only the rows that meet the clip. MTreeControlT adds the
// typed face over an item class. Notifications are queued on
// MEventProcessor::Global. Main thread.
class MTreeControlBase : public MListBoxBase, public MTreeControlCore
{
public:
    // MListBoxBase's construction, then control type "control", upper case
    // never (item texts keep their case), the item height setting from the
    // style metric "DefaultTreeItemHeight", and OnScrollBarMove on the
    // scroll bar's change event.
    MTreeControlBase(MControl& parent, MStringT<60> const& id, MTreeControlLinks const& links);
    ~MTreeControlBase() override;

    // --- Overrides --------------------------------------------------------------
    // MListBoxBase's attributes, then "showroot" (lowest bit).
    void LoadDefinition(MXmlItem& item) override;
    // The font height (with a positive item height setting), the row height;
    // width 0, height MinVisibleRows rows.
    void GetMinimalClientAreaSize(int& width, int& height) override;
    // MControl's, then ActualiseState.
    void InitializeControl() override;
    // Paints the rows that meet the drawer's clip, each under its own clip.
    void Paint(MDrawer& drawer) override;
    // ActualiseState, then the whole control is repainted.
    void Actualise() override;
    // Name "Tree-control" and the five key and mouse entries.
    void GetHelpInfo(MXmlItem& item) override;
    int Event(MSystemEventParams const& event) override;
    // "link" over a check box or an opener, else MControl's answer.
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;
    // The element cleared, MControl's state, the paths "selected" and
    // "firstvisible", then the tree state of the root into the element.
    char SaveState(MXmlItem& item) override;
    // MControl's state, then every item closed and unchecked and the tree
    // state, the selection and the first visible item read back.
    void LoadState(MXmlItem& item) override;

    // --- Hooks of the core --------------------------------------------------------
    MStringT<60> GetItemText(void* item) override;
    bool ShowsCheckBoxes() const override { return ItemCheckBoxes; }
    void ActualiseTree() override { Actualise(); }

    // --- Operations on type-free items (MTreeControlT gives them typed) ------------
    // A new root (level 0); an owned previous root goes with its tree; the
    // selection and the first visible item are cleared, and once the window
    // is initialised the rows are actualised and repainted.
    void* CreateRootItem();
    // The same with an item the caller made (owned while OwnsRoot is set).
    void AdoptRootItem(void* item);
    // Takes item and its subtree out of the tree and deletes them (the root
    // only while owned; the tree is then empty). A selection on or below it
    // passes to the last shown item of the previous sibling's subtree, else
    // to the parent (none for the hidden root); with notify that change
    // queues OnSelectionChange.
    void RemoveItem(void* item, int notify);
    // Nothing for the current selection; else repaints the old and new
    // rows, selects item and with notify queues OnSelectionChange. No
    // scrolling.
    void SelectItem(void* item, int notify);
    // An enabled item's check goes off -> on, on or grayed -> off; its row
    // repaints and OnItemCheck is raised.
    void ToggleItemCheck(void* item);
    // An item with children: closing moves a selection below it to it
    // (silently); opening shows as much of the branch as fits with the item
    // still visible. Then Actualise, OnItemOpen and OnSelectionChange.
    void ToggleItemOpen(void* item);
    // Open: the whole subtree below item opens; closed: only item's
    // children close. Null means the root; item itself is unchanged.
    void ExpandItemTree(void* item, char open);
    // Makes item the top row (its ancestors opened); nothing for null, the
    // first visible item, the hidden root, or without client height.
    void ScrollToItem(void* item);
    // Scrolls the least so that item's row is on screen; a hidden item is
    // revealed at the top.
    void EnsureItemVisible(void* item);
    // The row of item among the rows on screen (to the row after the last
    // whole one) and its rectangle; -1, rect unchanged, when it is not one.
    int GetItemRectOf(void* item, MRectT<int>& rect);
    // The selection moves by up to a page, stopping at the first or last
    // shown item; always notifies.
    void SelectPageUp();
    void SelectPageDown();
    // The item whose check box (opener column) holds p, in control
    // coordinates; null for none.
    void* CheckBoxItemAt(MVector2DT<int> const& p);
    void* OpenerItemAt(MVector2DT<int> const& p);
    // The item of the row under the control-local y; null above the client
    // area and when the rows run out.
    void* GetItemAtPos(int y);
    // The scroll bar moved: its position's shown item becomes the top row.
    void OnScrollBarMove(MOnNotifyParams& params);
    // RowHeight (at least the style's "DefaultTreeItemHeight", at least one
    // pixel) and CheckBoxSize from the style.
    void ActualiseItemHeight();
    // Recounts the rows for the client height, fills the window from
    // above, keeps a new selection in view and sets the scroll bar.
    void ActualiseState();
    // The default painting of one row (the template's PaintItem).
    void DefaultPaintItem(MDrawer& drawer, MRectT<int> rect, MRectT<int> const& client, void* item);

    // Set once the first InitializeControl has run.
    bool RowsInitialized = false;

protected:
    // --- Hooks of the item class (MTreeControlT) ---------------------------------
    virtual void* NewItem() = 0;
    virtual void DeleteItem(void* item) = 0;
    virtual MContent ItemContent(void* item, MListItemState::Set state) = 0;
    virtual void PaintItemAt(MDrawer& drawer, MRectT<int> rect, MRectT<int> const& client, void* item) = 0;
    virtual void RaiseItemCheck(void* item) = 0;
    virtual void RaiseItemOpen(void* item) = 0;

    void RepaintRow(void* item);
    // Queues OnSelectionChange.
    void NotifySelectionChange();

private:
    // The wheel's and the arrow keys' step: select and keep in view.
    void StepSelection(void* item);
};
