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

namespace Detail
{
// The flags word's member, named from a derived class: it is protected, and
// only its address is wanted.
struct FlagsWord : MParameter
{
    static std::atomic<std::uint32_t> MParameter::*Member() { return &FlagsWord::flags; }
};
} // namespace Detail

// The line of the parameter's flags word (and owner), for a walk that reads
// the flags; forWrite when the walk may change them.
inline void Flags(MParameter const& parameter, bool forWrite)
{
    void const* const word = &(parameter.*Detail::FlagsWord::Member());
    if (forWrite)
        __builtin_prefetch(word, 1);
    else
        __builtin_prefetch(word, 0);
}

// The flags' line and the parameter's first one (its virtual calls' table
// pointer), for the walk over a plug-in's parameter list.
inline void FlagsAndType(MParameter const& parameter)
{
    __builtin_prefetch(&parameter, 0);
    Flags(parameter, false);
}

} // namespace MParameterReadAhead
