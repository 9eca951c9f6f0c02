#pragma once

// The kind of editor control a parameter made for itself; the kinds are
// numbered by the editor controls that report them.
struct MParameterControlType
{
    enum Enum : int
    {
    };
};
