#pragma once

// An edge of a rectangle: where a text sits beside its image, which edge a
// side layout cuts its strip from. Stored and passed as a signed 32-bit value.
struct MSide
{
    enum Enum : int
    {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3
    };
};
