#pragma once

// The result of a modal window run (a control's ModalResult).
struct MModalValue
{
    enum Enum : int
    {
        None = 0,
        Ok = 1,
        Cancel = 2,
        Yes = 3,
        No = 4
    };
};

// The standard cursors a style answers and the window system falls back to.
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
        DropRefused = 15
    };
};
