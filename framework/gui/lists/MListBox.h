#pragma once

#include "lists/MListBoxT.h"

// The list box of GUI definitions (element "listbox"): plain items
// (MListBoxItem) read from its child elements "item". Main thread.
class MListBox : public MListBoxT<MList<MListBoxItem, 0>>
{
public:
    MListBox(MControl& parent, MStringT<60> const& id);
    ~MListBox() override;

    // The template's attributes, then one owned item per child "item" in
    // document order, "selected" again now that the items exist, and
    // "checkboxes" (as "itemchecks").
    void LoadDefinition(MXmlItem& item) override;
};
