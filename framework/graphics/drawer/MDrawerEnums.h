#pragma once

// The enumerations of the drawer's composite operations that styles and
// skins name by keyword: how a piece of a nine-slice image fills its space,
// the direction of a two-colour gradient and the shape of a painted
// rectangle. Each is a struct holding Enum, Count, its keyword table Names
// (value order, ended by a null entry) and ParseString, which looks a text
// up as a whole without regard to the case of ASCII letters and gives the
// enumeration's fallback for an empty or unknown text. Any thread.

#include "containers/MSet.h"

template <int N>
class MStringT;

// How one part of a nine-slice image fills its space: stretched, repeated
// across, repeated down, repeated both ways, or not painted. Fallback 0
// "Stretch".
struct MBitmapFill
{
    enum Enum : int
    {
        Stretch = 0,
        HPattern = 1,
        VPattern = 2,
        Pattern = 3,
        Disabled = 4,
        Count = 5
    };
    static char const* const Names[Count + 1];
    static Enum ParseString(MStringT<60> const& text);
    // Refuses a layout byte that MDrawer::FillBlt cannot lay out (not 0 to
    // 3 and without the "Disabled" bit 2) with MException ("Invalid bitmap
    // layout flags specified for processing."): definitions check their
    // layouts when they are read, so that painting never meets one.
    static void CheckLayout(MSet<char> layout);
    // Whether FillBlt draws or skips the layout (what CheckLayout accepts).
    static bool IsValidLayout(MSet<char> layout) { return layout.Contains(2) || unsigned(layout.GetBits()) <= 3; }
};

// The direction of a gradient from a first colour C1 to a second C2:
// vertical types run top to bottom, horizontal ones left to right;
// "inverted" exchanges the colours; "double" runs C1 to C2 in the first
// half and back in the second. Fallback 2 "Vertical double".
struct MGradientType
{
    enum Enum : int
    {
        Vertical = 0,
        VerticalInverted = 1,
        VerticalDouble = 2,
        VerticalDoubleInverted = 3,
        Horizontal = 4,
        HorizontalInverted = 5,
        HorizontalDouble = 6,
        HorizontalDoubleInverted = 7,
        Count = 8
    };
    static char const* const Names[Count + 1];
    static Enum ParseString(MStringT<60> const& text);
};

// The shape of a painted rectangle and its border: plain, rounded,
// rounded outside, outlined on some sides only, or chamfered. Fallback 1
// "Round".
struct MCornerType
{
    enum Enum : int
    {
        Normal = 0,
        Round = 1,
        RoundExterior = 2,
        RoundLeftLine = 3,
        RoundRightLine = 4,
        RoundLeftAndRightLine = 5,
        RoundTopLine = 6,
        RoundBottomLine = 7,
        RoundTopAndBottomLine = 8,
        Triangle = 9,
        TriangleExterior = 10,
        Count = 11
    };
    static char const* const Names[Count + 1];
    static Enum ParseString(MStringT<60> const& text);
};
