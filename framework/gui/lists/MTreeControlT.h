#pragma once

#include <type_traits>

#include "events/MEvent.h"
#include "lists/MTreeControlBase.h"

// The tree control over an item class: the typed face of MTreeControlBase.
// The item class offers the links of MTreeControlItem (Parent, Next,
// Previous, Level, Flags, GetChildren()) and, for the default
// GetItemContent, a Content member; everything else is the base's code,
// the same for every instance. The root is owned while OwnsRoot is set.
// Main thread.
template <class Item>
class MTreeControlT : public MTreeControlBase
{
public:
    MTreeControlT(MControl& parent, MStringT<60> const& id)
        : MTreeControlBase(parent, id, MTreeControlLinksOf<Item>::Table)
    {
    }
    // Deletes an owned root with its tree, then the events and the base.
    ~MTreeControlT() override
    {
        if (HasTreeFlag(TreeFlag::OwnsRoot))
            delete GetRoot();
        Root = Selection = FirstVisible = nullptr;
    }

    Item* GetRoot() const { return static_cast<Item*>(Root); }
    Item* GetSelectedItem() const { return static_cast<Item*>(Selection); }
    Item* GetFirstVisibleItem() const { return static_cast<Item*>(FirstVisible); }

    Item* CreateRoot() { return static_cast<Item*>(CreateRootItem()); }
    void SetRoot(Item* item) { AdoptRootItem(item); }
    void DeleteItem(Item* item, int notify) { RemoveItem(item, notify); }
    void SetSelectedItem(Item* item, int notify) { SelectItem(item, notify); }
    void ToggleCheck(Item* item) { ToggleItemCheck(item); }
    void ToggleOpenItem(Item* item) { ToggleItemOpen(item); }
    void _ExpandTree(Item* item, char open) { ExpandItemTree(item, open); }
    void ScrollTo(Item* item) { ScrollToItem(item); }
    void EnsureVisible(Item* item) { EnsureItemVisible(item); }
    int GetItemRect(Item* item, MRectT<int>& rect) { return GetItemRectOf(item, rect); }
    Item* IsPointCheckBox(MVector2DT<int> const& p) { return static_cast<Item*>(CheckBoxItemAt(p)); }
    Item* IsPointOpener(MVector2DT<int> const& p) { return static_cast<Item*>(OpenerItemAt(p)); }
    void SetDefaultItemStates(Item& item) { MTreeControlCore::SetDefaultItemStates(&item); }
    int GetItemByID(Item& parent, MStringT<60> const& id) { return MTreeControlCore::GetItemByID(&parent, id); }
    Item* ItemAtPos(int y) { return static_cast<Item*>(GetItemAtPos(y)); }
    Item* NthVisibleItem(int n) const { return static_cast<Item*>(GetnthVisibleItem(n)); }

    // One row: background, connectors, opener, content and check box.
    virtual void PaintItem(MDrawer& drawer, MRectT<int> rect, MRectT<int> const& client, Item* item)
    {
        DefaultPaintItem(drawer, rect, client, item);
    }
    // What a row shows: here the item's content (sharing its data), nothing
    // for an item class without one.
    virtual MContent GetItemContent(Item& item, MListItemState::Set)
    {
        if constexpr (requires { item.Content; })
            return item.Content;
        else
            return MContent();
    }
    // One item's part of the saved tree state (and its children's).
    virtual bool SaveTreeState(Item& item, MXmlItem& element) { return DefaultSaveTreeState(&item, element); }
    virtual void LoadTreeState(Item& item, MXmlItem& element) { DefaultLoadTreeState(&item, element); }

    // Raised when the user toggles an item's check box, and when the user
    // opens or closes an item.
    MEvent<MOnItemParams<Item*>, MHandlerNoAdditionals> OnItemCheck;
    MEvent<MOnItemParams<Item*>, MHandlerNoAdditionals> OnItemOpen;

protected:
    // An item class without a default constructor gives its roots through
    // SetRoot; CreateRoot then leaves the tree empty.
    void* NewItem() override
    {
        if constexpr (std::is_default_constructible_v<Item>)
            return new Item;
        else
            return nullptr;
    }
    void DeleteItem(void* item) override { delete static_cast<Item*>(item); }
    MContent ItemContent(void* item, MListItemState::Set state) override
    {
        return GetItemContent(*static_cast<Item*>(item), state);
    }
    void PaintItemAt(MDrawer& drawer, MRectT<int> rect, MRectT<int> const& client, void* item) override
    {
        PaintItem(drawer, rect, client, static_cast<Item*>(item));
    }
    void RaiseItemCheck(void* item) override { Raise(OnItemCheck, item); }
    void RaiseItemOpen(void* item) override { Raise(OnItemOpen, item); }
    bool SaveItemTreeState(void* item, MXmlItem& element) override
    {
        return SaveTreeState(*static_cast<Item*>(item), element);
    }
    void LoadItemTreeState(void* item, MXmlItem& element) override
    {
        LoadTreeState(*static_cast<Item*>(item), element);
    }

private:
    void Raise(MEvent<MOnItemParams<Item*>, MHandlerNoAdditionals>& event, void* item)
    {
        event.Execute(&MEventProcessor::Global,
                      MOnItemParams<Item*>(&MEventProcessor::Global, this, 0, static_cast<Item*>(item)));
    }
};
