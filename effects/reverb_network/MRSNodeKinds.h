#pragma once

#include "text/MString.h"

namespace MRS
{
class Processor;

// One keyword of the algorithm language: its short and long form (the long
// one null where the keyword has a single form), whether the node takes
// children, and the function that makes it.
struct NodeKind
{
    char const* shortName;
    char const* longName;
    bool acceptsChildren;
    Processor* (*create)();
};

// The keyword table of the algorithm language. Constant data; any thread.
struct NodeKinds
{
    static constexpr int Count = 58;
    // The serial container: "s", and every unnamed bracket group.
    static constexpr int Serial = 0;
    static NodeKind const Table[Count];

    // The row whose short or long form equals name, letter case and
    // diacritics ignored; -1 when there is none.
    static int Find(MStringT<60> const& name) noexcept;
    // A new node of row kind, owned by the caller.
    static Processor* Create(int kind);
};
} // namespace MRS
