#pragma once

// Helpers shared by the stream, buffer and variant sources: raising the
// system's errors and the bytes a text is written as. Internal to the
// kernel's data layer.

#include "data/MBuffer.h"
#include "text/MString.h"

namespace MStreamText
{
[[noreturn]] void Raise(MStringT<60> const& message, unsigned short code);
[[noreturn]] void Raise(const char* message, unsigned short code);

// The bytes a text is written as: a literal's own bytes, any other text in
// UTF-8. With terminate set one zero byte follows; without it a literal lends
// its bytes (no copy).
MBuffer GetBytes(MStringBase const& t, bool terminate = false);
// The text's 8-bit form (diacritics removed), zero-terminated.
inline MBuffer GetASCIIBytes(MStringT<60> const& t)
{
    return t.GetASCII(1);
}
} // namespace MStreamText
