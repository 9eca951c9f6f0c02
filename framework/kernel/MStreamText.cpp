#include "MStreamText.h"

#include "MEncoding.h"
#include "MException.h"
#include "MStringFormatter.h"

#include <cstring>

namespace MStreamText
{
void Raise(MStringT<60> const& message, unsigned short code)
{
    throw MException(MStringT<60>(), message, code);
}

void Raise(const char* message, unsigned short code)
{
    throw MException(MStringT<60>(), MStringT<60>(message), code);
}

MStringT<60> Fill(const char* pattern, MStringT<60> const& a0, MStringT<60> const& a1)
{
    return MStringFormatter(pattern).arg(a0).arg(a1).GetString();
}

MBuffer GetBytes(MStringT<60> const& t, bool terminate)
{
    MBuffer bytes;
    int length = t.GetLength();
    if (char const* literal = t.GetLiteralText())
    {
        bytes.Allocate(length + (terminate ? 1 : 0));
        std::memcpy(bytes.GetData(), literal, static_cast<std::size_t>(length) + (terminate ? 1 : 0));
        return bytes;
    }
    return MEncoding::UTF8Codec::EncodeText(t, terminate ? 1 : 0);
}

MBuffer GetASCIIBytes(MStringT<60> const& t)
{
    MBuffer bytes;
    bytes.Allocate(static_cast<long long>(t.GetLength()) + 1);
    t.GetASCII(reinterpret_cast<char*>(bytes.GetData()), 1);
    return bytes;
}

MStringT<60> FromUTF8(const char* bytes)
{
    return MEncoding::UTF8Codec::DecodeText(bytes, static_cast<long long>(std::strlen(bytes)));
}

void AppendWidened(MStringT<60>& text, unsigned char const* bytes, int n)
{
    if (n <= 0)
        return;
    int old = text.GetLength();
    text.PrepareToModifyAndResize(old + n);
    MChar* units = text.GetBuffer();
    for (int i = 0; i < n; ++i)
        units[old + i] = MChar(static_cast<char>(bytes[i]));
    text.SetLength(old + n);
}

MStringT<60> RemoveControls(MStringT<60> const& text)
{
    int length = text.GetLength();
    int i = 0;
    auto isControl = [](unsigned u) { return (u >= 1 && u <= 8) || (u >= 11 && u <= 31); };
    while (i < length && !isControl(static_cast<char16_t>(text[i])))
        ++i;
    if (i == length)
        return text;
    MStringT<60> result;
    result.PrepareToModifyAndResize(length);
    MChar* units = result.GetBuffer();
    int kept = 0;
    for (int j = 0; j < length; ++j)
        if (!isControl(static_cast<char16_t>(text[j])))
            units[kept++] = text[j];
    result.SetLength(kept);
    return result;
}

unsigned char HexDigit(unsigned unit)
{
    return MChar(unit).ConvertHexaToNumber();
}

MStringT<60> CorrectPath(MStringT<60> const& path)
{
    return path;
}

long long ClampedSeek(long long offset, MStream::SeekOrigin origin, long long position, long long size)
{
    long long base;
    switch (origin)
    {
    case MStream::FromStart:
        base = 0;
        break;
    case MStream::FromCurrent:
        base = position;
        break;
    case MStream::FromEnd:
        base = size;
        break;
    default:
        Raise("Invalid seek origin.", 2);
    }
    if (offset < 0)
        return offset < -base ? 0 : base + offset;
    return offset > size - base ? size : base + offset;
}
} // namespace MStreamText
