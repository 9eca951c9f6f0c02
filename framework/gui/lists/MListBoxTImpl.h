#pragma once

// The members of MListBoxT, for the sources that instantiate it.

#include <algorithm>

#include "lists/MListBoxT.h"

template <class L>
MListBoxT<L>::MListBoxT(MControl& parent, MStringT<60> const& id) : MListBoxCore(parent, id)
{
}

template <class L>
MListBoxT<L>::~MListBoxT()
{
    // A list box that does not own its items leaves the list and its items
    // to the owner that gave them.
    if (Has(Option::OwnsItems))
        delete Items;
    Items = nullptr;
}

template <class L>
bool MListBoxT<L>::HasItemList() const
{
    return Items != nullptr;
}

template <class L>
int MListBoxT<L>::GetItemCount() const
{
    return Items != nullptr ? Items->GetCount() : 0;
}

template <class L>
MListItemBase* MListBoxT<L>::GetListItem(int index) const
{
    return static_cast<MListItemBase*>((*Items)[index]);
}

template <class L>
void MListBoxT<L>::MoveItem(int from, int to)
{
    if (from == to)
        return;
    // The pointers rotate in place: nothing is allocated or deleted.
    auto* const data = Items->GetData();
    if (from < to)
        std::rotate(data + from, data + from + 1, data + to + 1);
    else
        std::rotate(data + to, data + from, data + from + 1);
}

template <class L>
int MListBoxT<L>::GetListItemHeight(int index, MDrawer& drawer, int width) const
{
    return static_cast<Item const*>((*Items)[index])->GetItemHeight(drawer, width);
}

template <class L>
bool MListBoxT<L>::KeepsStateByID() const
{
    return Item::KeepsStateByID;
}

template <class L>
void MListBoxT<L>::CheckWritten(int index, bool changed)
{
    if constexpr (requires(Item & item) { item.WriteCheckValue(changed); })
        static_cast<Item*>((*Items)[index])->WriteCheckValue(changed);
}
