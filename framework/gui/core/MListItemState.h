#pragma once

// The state of one row of a list box, tree or menu, handed to the style's
// item painters (MStyle::PaintControlItem, PaintControlCheck): one byte of
// these bits. Bits 0-1 hold the check state (0 unchecked, 1 and 3 checked,
// 2 the third look).
struct MListItemState
{
    using Set = unsigned char;
    enum Enum : int
    {
        CheckMask = 3,
        Enabled = 4,
        Selected = 8,
        Marked = 16,
        HasCheckBox = 32
    };
};
