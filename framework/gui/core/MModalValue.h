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
