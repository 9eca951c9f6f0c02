#pragma once

#include <climits>
#include <cstdint>

#include "text/MString.h"

class MXmlItem;

// How the type-free tree code reaches an item of some item class: its
// links and its flag byte (the bit layout of MTreeControlItem::Flag). The
// children are always reached through the item, so an item class may fill
// them the first time they are asked for.
struct MTreeControlLinks
{
    void* (*Parent)(void* item);
    void* (*Next)(void* item);
    void* (*Previous)(void* item);
    void* (*FirstChild)(void* item);
    void* (*LastChild)(void* item);
    std::uint8_t* (*Flags)(void* item);
    int (*Level)(void* item);
    // Called whenever the tree clears an open item's open state; an item
    // class that reads its children on demand forgets them here.
    void (*Closed)(void* item);
    // Whether the item shows an opener, asked without reading children that
    // are read on demand.
    bool (*HasChildren)(void* item);
    // Unlinks a non-root item from its parent's children (the neighbours
    // relinked) and deletes it with its subtree.
    void (*Remove)(void* item);
    // Set for an item class with children read on demand: walks over all
    // items then stay within the items that are open.
    bool Lazy;
};

// The links of an item class with the members of MTreeControlItem (Parent,
// Next, Previous, Level, Flags and GetChildren()). An item class that reads
// its children on demand also offers OnItemClosed() (forget the children)
// and IsEmpty() (whether it would have none, without reading them).
template <class Item>
struct MTreeControlLinksOf
{
    static constexpr bool Lazy = requires(Item & i)
    {
        i.OnItemClosed();
        i.IsEmpty();
    };
    static Item* Cast(void* item) { return static_cast<Item*>(item); }
    static void* Parent(void* item) { return Cast(item)->Parent; }
    static void* Next(void* item) { return Cast(item)->Next; }
    static void* Previous(void* item) { return Cast(item)->Previous; }
    static void* FirstChild(void* item)
    {
        auto& children = Cast(item)->GetChildren();
        return children.GetCount() > 0 ? children[0] : nullptr;
    }
    static void* LastChild(void* item)
    {
        auto& children = Cast(item)->GetChildren();
        return children.GetCount() > 0 ? children[children.GetCount() - 1] : nullptr;
    }
    static std::uint8_t* Flags(void* item) { return &Cast(item)->Flags; }
    static int Level(void* item) { return Cast(item)->Level; }
    static void Closed(void* item)
    {
        if constexpr (Lazy)
            Cast(item)->OnItemClosed();
    }
    static bool HasChildren(void* item)
    {
        if constexpr (Lazy)
            return !Cast(item)->IsEmpty();
        else
            return Cast(item)->GetChildren().GetCount() > 0;
    }
    static void Remove(void* item)
    {
        Item* const node = Cast(item);
        Item* const parent = static_cast<Item*>(node->Parent);
        if (parent == nullptr)
            return;
        auto& children = parent->GetChildren();
        for (int i = 0; i < children.GetCount(); ++i)
        {
            if (children[i] != node)
                continue;
            if (node->Previous != nullptr)
                static_cast<Item*>(node->Previous)->Next = node->Next;
            if (node->Next != nullptr)
                static_cast<Item*>(node->Next)->Previous = node->Previous;
            children.Delete(i);
            return;
        }
    }

    static constexpr MTreeControlLinks Table = {&Parent, &Next,   &Previous,    &FirstChild, &LastChild, &Flags,
                                                &Level,  &Closed, &HasChildren, &Remove,     Lazy};
};

// The part of a tree control that needs no item type: the root, the
// selection and the first visible item, the row counts, the walks over the
// shown items (no row table: every answer walks the links), scrolling back
// to a full window, and the saved paths and tree states. The owner says
// what an item's text is and whether check boxes are shown; the tree-state
// recursion goes through the owner's hooks so that derived trees can add to
// each item's element. Main thread.
class MTreeControlCore
{
public:
    // Bits of TreeFlags.
    struct TreeFlag
    {
        enum Enum : std::uint8_t
        {
            // The root is deleted when replaced and with the control.
            OwnsRoot = 1,
            // The root is a row.
            ShowRoot = 2,
            // A click opens the item and its ancestors (and loading a state
            // closes the top-level items).
            AutoOpen = 4,
            // With AutoOpen a click first closes the top-level items.
            AutoCloseOthers = 8
        };
    };
    // FirstVisibleIndex when the first visible item is not a shown item.
    static constexpr int NotShown = INT_MIN;

    explicit MTreeControlCore(MTreeControlLinks const& links) : Links(links) {}
    virtual ~MTreeControlCore() = default;
    MTreeControlCore(MTreeControlCore const&) = delete;
    MTreeControlCore& operator=(MTreeControlCore const&) = delete;

    // --- Hooks of the owner -----------------------------------------------------
    // The item's identifier: the text of its content.
    virtual MStringT<60> GetItemText(void* item) = 0;
    // Whether the tree shows check boxes.
    virtual bool ShowsCheckBoxes() const = 0;
    // Writes or reads one item's tree state (the template's virtual
    // SaveTreeState and LoadTreeState); here the default rules below.
    virtual bool SaveItemTreeState(void* item, MXmlItem& element);
    virtual void LoadItemTreeState(void* item, MXmlItem& element);
    // Brings the rows and the screen up to date (the control's Actualise);
    // nothing here.
    virtual void ActualiseTree() {}

    // --- Items ---------------------------------------------------------------------
    bool HasTreeFlag(TreeFlag::Enum flag) const { return (TreeFlags & flag) != 0; }
    void SetTreeFlag(TreeFlag::Enum flag, bool on)
    {
        TreeFlags = static_cast<std::uint8_t>(on ? TreeFlags | flag : TreeFlags & ~flag);
    }
    std::uint8_t ItemFlags(void* item) const { return *Links.Flags(item); }
    bool IsItemOpen(void* item) const;
    bool IsItemEnabled(void* item) const;
    bool ItemHasCheckBox(void* item) const;
    bool ItemHasChildren(void* item) const { return Links.HasChildren(item); }
    void SetItemOpen(void* item, bool open);
    // The root while show root is off (never a row, never selected).
    bool IsHiddenRoot(void* item) const { return item != nullptr && item == Root && !HasTreeFlag(TreeFlag::ShowRoot); }
    // Whether ancestor lies above item (not item itself).
    bool IsBelow(void* item, void* ancestor) const;

    // --- Walks over the shown items --------------------------------------------
    // The root when it is shown, else its first child; null without either.
    void* GetFirstShownItem() const;
    // The first child of an open item with children, else the next sibling
    // of the item or of its nearest ancestor that has one; null at the end.
    void* GetNextShownItem(void* item) const;
    // The last shown item of the previous sibling's subtree, else the parent
    // (none for the hidden root).
    void* GetPreviousShownItem(void* item) const;
    // The last shown item of item's subtree (item when closed or childless).
    void* GetLastShownInSubtree(void* item) const;
    // The last shown item, walked from the first visible item.
    void* GetLastShownItem();
    // The first visible item, the first shown item stored when none is set.
    void* GetFirstVisible();
    // The n-th shown item from the first shown item (0: that one); null
    // past the end and for n below 0.
    void* GetnthVisibleItem(int n) const;
    // The item's index among the shown items; -1 when it is none of them.
    int GetItemVisibilityIndex(void* item) const;
    // The item in row (0 the top row): row steps below the first visible
    // item; null when the rows run out and for row below 0.
    void* GetItemAtRow(int row);
    // Counts the shown items (TotalRows is the caller's to set from the
    // answer) and sets FirstVisibleIndex and RowsFromFirstVisible.
    int GetVisibleItemCount();
    // When the client area has a height, the first visible item is a shown
    // item and the window is not full, steps the first visible item back
    // (at most VisibleRows - RowsFromFirstVisible times, never onto the
    // hidden root); whether it moved.
    bool NormalizeScroll(int clientHeight);

    // --- Identifiers, paths and tree states ----------------------------------------
    // Index of the first child of parent whose text equals id (case and
    // diacritics ignored); -1 for an empty id or no match.
    int GetItemByID(void* parent, MStringT<60> const& id);
    // The child with that index; null when there is none.
    void* GetChild(void* parent, int index) const;
    // Clears the check state and the open flag of item and every item below
    // (with children read on demand: the open items below, whose children
    // are then forgotten).
    void SetDefaultItemStates(void* item);
    // Appends the element name to element with one "item" (attribute "id")
    // per non-empty text of item and its ancestors below the root, the
    // top-most first; nothing (false) for null. True when an "item" was
    // written.
    bool SaveTreePath(void* item, MXmlItem& element, MStringT<60> const& name);
    // The item the path of element's child name leads to from the root,
    // stopping at the first id that matches no child (the child is created
    // empty when missing); null without a root.
    void* LoadTreePath(MXmlItem& element, MStringT<60> const& name);
    // The default tree state of one item: "check" = "1" for a checked or
    // grayed item while check boxes are shown, "open" = "1" for an open
    // one, and one "item" element per child with a non-empty text that
    // wrote something (children of a closed item only while check boxes are
    // shown); whether the item is open or checked or such an item lies
    // below it.
    bool DefaultSaveTreeState(void* item, MXmlItem& element);
    // Reads it back: "check" (low two bits; off when absent, only with check
    // boxes), "open" (low byte non-zero), and each child "item" into the
    // first child with its "id"; with auto open the top-level items are
    // closed afterwards and the tree actualised.
    void DefaultLoadTreeState(void* item, MXmlItem& element);

    MTreeControlLinks const& Links;
    void* Root = nullptr;
    void* Selection = nullptr;
    void* FirstVisible = nullptr;
    std::int32_t VisibleRows = 1;
    std::int32_t TotalRows = 1;
    std::int32_t FirstVisibleIndex = 0;
    std::int32_t RowsFromFirstVisible = 0;
    std::int32_t Lines = 1;
    std::int32_t LeftMargin = 2;
    std::int32_t Indent = 14;
    std::int32_t LineOffset = 5;
    std::int32_t LineGap = 2;
    std::int32_t OpenerSize = 9;
    std::uint8_t TreeFlags = TreeFlag::OwnsRoot | TreeFlag::ShowRoot | TreeFlag::AutoCloseOthers;
};
