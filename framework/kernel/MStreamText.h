#pragma once

// Helpers shared by the stream, buffer and variant sources: raising the
// system's errors, filling message placeholders, and the few conversions
// between texts and bytes they need. Internal to the kernel's data layer.

#include "MBuffer.h"
#include "MStream.h"
#include "MString.h"

namespace MStreamText
{
[[noreturn]] void Raise(MStringT<60> const& message, unsigned short code);
[[noreturn]] void Raise(const char* message, unsigned short code);

// The pattern with "{0}" and "{1}" replaced by the arguments.
MStringT<60> Fill(const char* pattern, MStringT<60> const& a0, MStringT<60> const& a1 = MStringT<60>());

// The bytes a text is written as: a literal's own bytes, any other text in
// UTF-8. With terminate set one zero byte follows.
MBuffer GetBytes(MStringT<60> const& t, bool terminate = false);
// The text's 8-bit form (diacritics removed), zero-terminated.
MBuffer GetASCIIBytes(MStringT<60> const& t);
// The text that UTF-8 bytes (zero-terminated) decode to.
MStringT<60> FromUTF8(const char* bytes);

// Appends n bytes, each widened to one unit as 8-bit text is (signed: bytes
// from 0x80 up become 0xFF80 and up).
void AppendWidened(MStringT<60>& text, unsigned char const* bytes, int n);
// Appends n 7-bit ASCII bytes.
inline void AppendBytes(MStringT<60>& text, unsigned char const* bytes, int n)
{
    AppendWidened(text, bytes, n);
}
// The text without the units 1 to 8 and 11 to 31.
MStringT<60> RemoveControls(MStringT<60> const& text);
// The value of a hexadecimal digit; raises for any other unit.
unsigned char HexDigit(unsigned unit);

// The path handed to the operating system for a path given by a caller.
MStringT<60> CorrectPath(MStringT<60> const& path);

// The target of a seek over data of the given size, clamped to 0 .. size
// without overflowing on extreme offsets; raises for an unknown origin.
long long ClampedSeek(long long offset, MStream::SeekOrigin origin, long long position, long long size);
} // namespace MStreamText
