#pragma once

template <int N>
class MStringT;

// The result of a modal window run (a control's ModalResult), by the names
// that GUI definitions use ("modalvalue"): "none", "ok", "cancel", "yes",
// "no". The lookup ignores ASCII case and gives 0 "none" for an empty or
// unknown text. Any thread.
struct MModalValue
{
    enum Enum : int
    {
        None = 0,
        Ok = 1,
        Cancel = 2,
        Yes = 3,
        No = 4,
        Count = 5
    };
    static char const* const Names[Count + 1];
    static Enum ParseString(MStringT<60> const& text);
};
