#pragma once

#include "containers/MTagSet.h"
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
    MListBoxItem(MListBoxItem const&) = delete;
    MListBoxItem& operator=(MListBoxItem const&) = delete;
    // Deletes an owned attached object.
    virtual ~MListBoxItem();

    // The content attributes, then "check" (stored in 8 bits), "hascheckbox",
    // "enabled" and "selected" (any non-zero value is true); absent ones
    // change nothing.
    void LoadDefinition(MXmlItem& item);
    // The content's height wrapped at width; its minimal height for a width
    // of 0 or less.
    int GetItemHeight(MDrawer& drawer, int width) const;

    // The check-value cell: points at the item's own byte unless bound to
    // an outside boolean (null binds it back), which must outlive the item
    // or be unbound first.
    void BindCheckValue(bool* outside) { checkValue = outside != nullptr ? outside : &ownCheckValue; }
    bool GetCheckValue() const { return *checkValue; }
    // Called by the list whenever it wrote Check: writes whether the item
    // is checked (any non-zero state) through the cell and, for a change of
    // the state, raises CheckValueModified, which the owner clears.
    void WriteCheckValue(bool changed)
    {
        *checkValue = (Check & MListItemState::CheckMask) != 0;
        if (changed)
            CheckValueModified = true;
    }
    bool CheckValueModified = false;

    // An object attached to the item, deleted with it (or when replaced)
    // when owned. UserData stays the owner's pointer, never touched here.
    void SetAttached(MTagObject* object, bool owned);
    MTagObject* GetAttached() const { return attached; }

    // Plain items keep their state by their text.
    static constexpr bool KeepsStateByID = true;

private:
    bool ownCheckValue = false;
    bool* checkValue = &ownCheckValue;
    MTagObject* attached = nullptr;
    bool ownsAttached = false;
};
