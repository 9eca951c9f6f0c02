// The byte forms of the text type: its units as 8-bit or UTF-16 bytes in a
// buffer. Kept apart from MStringForms.cpp, which writes streams, because the
// stream helpers use these forms.

#include "data/MBuffer.h"
#include "text/MString.h"

MBuffer MStringBase::GetASCII(char zeroTerminate) const
{
    long long size = static_cast<long long>(length) + (zeroTerminate ? 1 : 0);
    MBuffer bytes;
    if (state == StateLiteral)
    {
        bytes.Attach(const_cast<char*>(LiteralText()), size);
        return bytes;
    }
    bytes.Allocate(static_cast<long long>(length) + 1);
    GetASCII(reinterpret_cast<char*>(bytes.GetData()), zeroTerminate);
    bytes.Allocate(size);
    return bytes;
}

MBuffer MStringBase::GetUTF16(char zeroTerminate) const
{
    long long units = static_cast<long long>(length) + (zeroTerminate ? 1 : 0);
    MBuffer bytes;
    if (state != StateLiteral)
    {
        bytes.Attach(const_cast<MChar*>(Units()), 2 * units);
        return bytes;
    }
    bytes.Allocate(2 * units);
    char const* literal = LiteralText();
    for (long long i = 0; i < units; ++i)
    {
        char16_t unit = MChar(literal[i]);
        bytes.GetData()[2 * i] = static_cast<unsigned char>(unit);
        bytes.GetData()[2 * i + 1] = static_cast<unsigned char>(unit >> 8);
    }
    return bytes;
}
