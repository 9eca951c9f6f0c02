#pragma once

#include <cstdint>

#include "containers/MList.h"
#include "content/MContent.h"
#include "core/MListItemState.h"

class MXmlItem;

// One node of a tree control's tree: its links (parent, siblings, level,
// the children it owns in display order), its flag byte in the bit layout of
// MListItemState (check state, enabled, open, has a check box) and what its
// row shows. The content's text is also the item's identifier in saved
// tree states. The user-data object is the program's; the tree never reads
// it, and an owned one goes with the item. Main thread.
class MTreeControlItem
{
public:
    // Bits of Flags. Bit 3 is never stored: in a row's paint state it marks
    // the selected row.
    struct Flag
    {
        enum Enum : std::uint8_t
        {
            CheckMask = MListItemState::CheckMask,
            Enabled = MListItemState::Enabled,
            Open = MListItemState::Marked,
            HasCheckBox = MListItemState::HasCheckBox
        };
    };

    // The base of objects a program hangs on an item.
    class UserObject
    {
    public:
        virtual ~UserObject() = default;
    };

    // A root-level item (level 0, no links): has-check-box, open and
    // enabled, check off, a single-line content aligned "left,center".
    MTreeControlItem();
    // Deletes the children (their subtrees with them) and an owned user
    // object.
    ~MTreeControlItem();
    MTreeControlItem(MTreeControlItem const&) = delete;
    MTreeControlItem& operator=(MTreeControlItem const&) = delete;

    // The children in display order; an item class with children it reads
    // on demand fills them here.
    MList<MTreeControlItem, 0>& GetChildren() { return Children; }
    // Links child (owned from now on) after the last child, one level down.
    MTreeControlItem* AddChild(MTreeControlItem* child);

    // The item's content from element ("stml", "text", "icon", ...), then
    // "check" (32-bit, low two bits), "hascheckbox", "enabled", "open"
    // (8-bit, non-zero) and "selected" (32-bit, non-zero), each only when
    // present; every child element "item" becomes a child item, loaded the
    // same way, in document order. The result is the last item marked
    // selected in document order within the subtree (the item before its
    // children), or null.
    MTreeControlItem* LoadDefinition(MXmlItem& element);

    int GetCheck() const { return Flags & Flag::CheckMask; }
    bool IsEnabled() const { return (Flags & Flag::Enabled) != 0; }
    bool IsOpen() const { return (Flags & Flag::Open) != 0; }
    bool HasCheckBox() const { return (Flags & Flag::HasCheckBox) != 0; }
    void SetFlag(Flag::Enum flag, bool on) { Flags = static_cast<std::uint8_t>(on ? Flags | flag : Flags & ~flag); }
    void SetCheck(int check)
    {
        Flags = static_cast<std::uint8_t>((Flags & ~Flag::CheckMask) | (check & Flag::CheckMask));
    }
    // Replaces the user object; the item deletes an owned one with itself.
    void SetUserData(UserObject* object, bool owned);

    MTreeControlItem* Parent = nullptr;
    MTreeControlItem* Next = nullptr;
    MTreeControlItem* Previous = nullptr;
    std::int32_t Level = 0;
    MList<MTreeControlItem, 0> Children;
    std::uint8_t Flags = Flag::HasCheckBox | Flag::Open | Flag::Enabled;
    MContent Content;
    UserObject* UserData = nullptr;
    bool OwnsUserData = false;
};
