#pragma once

// The style enumerations of the GUI layer: those the drawer already speaks
// in (standard icons, bitmaps, fonts, colours, metrics, the control state
// and placements, drawer/MStyleEnums.h), the control types
// (core/MControlType.h), and the two that only the GUI needs: the standard
// mouse cursors and the caption bands. Each named one is a struct holding
// Enum, Count, its keyword table Names (value order, ended by a null entry)
// and ParseString, which looks a text up as a whole without regard to the
// case of ASCII letters and gives the enumeration's fallback for an empty or
// unknown text. Any thread.

#include "core/MControlType.h"
#include "drawer/MStyleEnums.h"

// The standard mouse cursors a style answers (MStyle::GetCursor) and the
// window system falls back to. Values 14 and 15 (the two drag-and-drop
// cursors) have empty names; they are shown as "dropallowed" and
// "droprefused" (Texts), and ParseString reads those texts back, so that
// every value's text selects its value again. Fallback 0 "arrow".
struct MStdCursor
{
    enum Enum : int
    {
        Arrow = 0,
        Wait = 1,
        Cross = 2,
        IBeam = 3,
        Link = 4,
        No = 5,
        Pen = 6,
        Eraser = 7,
        Selection = 8,
        Move = 9,
        Size = 10,
        ArrowUD = 11,
        ArrowLR = 12,
        Hollow = 13,
        DropAllowed = 14,
        DropRefused = 15,
        Count = 16
    };
    static char const* const Names[Count + 1];
    // The texts values show (value order, ended by a null entry): the names,
    // with "dropallowed" and "droprefused" for the two unnamed values.
    static char const* const Texts[Count + 1];
    // Looks the text up among Texts.
    static Enum ParseString(MStringT<60> const& text);
};

// The caption band of a control (a control's CaptionType): none, or a
// small, normal or large band. Fallback 0 "none".
struct MCaptionType
{
    enum Enum : int
    {
        None = 0,
        Small = 1,
        Normal = 2,
        Large = 3,
        Count = 4
    };
    static char const* const Names[Count + 1];
    static Enum ParseString(MStringT<60> const& text);
};
