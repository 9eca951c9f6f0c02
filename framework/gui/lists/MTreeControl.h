#pragma once

#include "lists/MTreeControlItem.h"
#include "lists/MTreeControlT.h"

extern template class MTreeControlT<MTreeControlItem>;

// The tree control of the GUI definition language ("treecontrol"): a tree of
// MTreeControlItem read from the definition. It owns its root. Main thread.
class MTreeControl : public MTreeControlT<MTreeControlItem>
{
public:
    using MTreeControlT<MTreeControlItem>::MTreeControlT;
    ~MTreeControl() override;

    // The tree's attributes ("itemchecks", "itemheight", "minvisiblerows",
    // "showroot"), a new owned root read from the first child "item" (its
    // "item" children are the top-level items; an empty root without one),
    // the rows actualised, the item marked selected selected silently, then
    // "checkboxes", "showroot" and "open" (non-zero opens every item below
    // the root, zero closes the top-level items), each only when present.
    void LoadDefinition(MXmlItem& item) override;
};
