#pragma once

#include <atomic>
#include <cstdint>

#include "parameters/MParameter.h"

// Read-ahead hints for a registry build's walks over its parameters. A walk
// reads a word or two of each of thousands of parameters that lie far apart
// (a grid's parameters live in its modules' objects, about a kilobyte each),
// so without a hint every parameter is a wait for memory of its own; asked
// for a few parameters ahead, the waits overlap. Hints only: nothing is
// read or written through them.
namespace MParameterReadAhead
{

// How many parameters ahead of the one at hand a walk asks.
inline constexpr int Distance = 8;

// The line of the parameter's flags word (and owner), for a walk that reads
// the flags; forWrite when the walk may change them.
inline void Flags(MParameter const& parameter, bool forWrite)
{
    void const* const word = parameter.FlagsWordAddress();
    if (forWrite)
        __builtin_prefetch(word, 1);
    else
        __builtin_prefetch(word, 0);
}

// The parameter's first line (its virtual calls' table pointer).
inline void Type(MParameter const& parameter)
{
    __builtin_prefetch(&parameter, 0);
}

// The flags' line and the first one, for a walk that reads the flags and
// calls the parameter (the walk over a plug-in's parameter list); forWrite
// when the walk may change the flags or the owner's index.
inline void FlagsAndType(MParameter const& parameter, bool forWrite = false)
{
    Type(parameter);
    Flags(parameter, forWrite);
}

// The lines a registry's connection of a record writes or reads: the flags
// and owner, the four events that take the record's handlers, and the
// first line (the edited value's virtual call).
inline void Connection(MParameter const& parameter)
{
    FlagsAndType(parameter, true);
    __builtin_prefetch(&parameter.OnChangeEdited, 1);
    __builtin_prefetch(&parameter.OnTouch, 1);
    __builtin_prefetch(&parameter.OnStartAutomation, 1);
    __builtin_prefetch(&parameter.OnSendAutomation, 1);
}

} // namespace MParameterReadAhead
