#pragma once

#include "lists/MListItemBase.h"

class MDrawer;
class MXmlItem;

// A row of a plain list box (MListBox): its content text is its
// identifier, so its check and mark survive a saved and loaded view state.
// A new item shows an empty single-line text, left and vertically centred.
// It is the string list box item; this name is the one callers use.
class MListBoxItem : public MListItemBase
{
public:
    MListBoxItem();
    explicit MListBoxItem(MStringT<60> const& text);
    virtual ~MListBoxItem();

    // The content attributes, then "check" (stored in 8 bits), "hascheckbox",
    // "enabled" and "selected" (any non-zero value is true); absent ones
    // change nothing.
    void LoadDefinition(MXmlItem& item);
    // The content's height wrapped at width; its minimal height for a width
    // of 0 or less.
    int GetItemHeight(MDrawer& drawer, int width) const;

    // Plain items keep their state by their text.
    static constexpr bool KeepsStateByID = true;
};
