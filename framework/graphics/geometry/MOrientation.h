#pragma once

// The direction of a gradient, a scroll bar or a splitter: 1 horizontal
// (along x), 2 vertical (along y). Stored and passed as a signed 32-bit value.
struct MOrientation
{
    enum Enum : int
    {
        Horizontal = 1,
        Vertical = 2
    };
};
