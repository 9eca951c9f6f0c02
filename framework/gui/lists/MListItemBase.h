#pragma once

#include <cstdint>

#include "content/MContent.h"
#include "core/MListItemState.h"

// The members every row of a list box, menu, menu bar or tree shares; the
// list code reads and writes them directly. Check keeps its low two bits
// (0 unchecked, 1 checked, 2 the third mark, 3 painted as checked);
// Selected is the row's mark in a multiple selection; FourthFlag is only
// handed to the style. UserData is the owner's, never touched here. The
// item types derive from it (MListBoxItem, MMenuItem, the tree items).
struct MListItemBase
{
    std::uint8_t Check = 0;
    bool Enabled = true;
    bool Selected = false;
    bool FourthFlag = false;
    bool HasCheckBox = true;
    MContent Content;
    void* UserData = nullptr;

    // The row state the style paints: bits 0-1 the check, 2 enabled, 3
    // selected, 4 the fourth flag, 5 has-check-box.
    MListItemState::Set GetState() const
    {
        return MListItemState::Set((Check & MListItemState::CheckMask) | (Enabled ? MListItemState::Enabled : 0) |
                                   (Selected ? MListItemState::Selected : 0) |
                                   (FourthFlag ? MListItemState::Marked : 0) |
                                   (HasCheckBox ? MListItemState::HasCheckBox : 0));
    }
};
