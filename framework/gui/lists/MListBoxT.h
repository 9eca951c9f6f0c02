#pragma once

#include <type_traits>
#include <utility>

#include "containers/MList.h"
#include "lists/MListBoxCore.h"
#include "lists/MListBoxItem.h"

// A list box over an item list L (an MList of item pointers whose items
// derive from MListItemBase and answer GetItemHeight(MDrawer&, int) and
// KeepsStateByID): only the typed access to the items; everything else is
// MListBoxCore's. Owners fill and change *Items directly and then call
// Actualise. With the OwnsItems option (on by default) the list box
// deletes the list and its items; without it both stay the owner's. The members are compiled in
// MListBoxT.cpp for the item lists the program uses; another instance
// includes "lists/MListBoxTImpl.h" in one source and instantiates it there.
template <class L>
class MListBoxT : public MListBoxCore
{
public:
    using List = L;
    using Item = std::remove_pointer_t<std::remove_cvref_t<decltype(std::declval<L&>()[0])>>;

    MListBoxT(MControl& parent, MStringT<60> const& id);
    ~MListBoxT() override;

    bool HasItemList() const override;
    int GetItemCount() const override;
    MListItemBase* GetListItem(int index) const override;
    void MoveItem(int from, int to) override;
    int GetListItemHeight(int index, MDrawer& drawer, int width) const override;
    bool KeepsStateByID() const override;
    void CheckWritten(int index, bool changed) override;

    // The item list; null until the owner or the definition gives one.
    L* Items = nullptr;
};

extern template class MListBoxT<MList<MListBoxItem, 0>>;
