#include "streams/MStream.h"

#include "runtime/MException.h"
#include "streams/MBase64.h"
#include "streams/MStreamText.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

// ---------------------------------------------------------------------------
// Base bodies

MStream::~MStream() = default;

MStream* MStream::GetStream()
{
    MStreamText::Raise("Service \"return substream\" is not implemented.", 1);
}

void MStream::Write(void const*, long long)
{
    MStreamText::Raise("Service \"write to stream\" is not implemented.", 1);
}

void MStream::WriteSpace(long long n)
{
    static const unsigned char zeros[1024] = {};
    while (n > 0)
    {
        long long piece = std::min<long long>(n, sizeof zeros);
        Write(zeros, piece);
        n -= piece;
    }
}

long long MStream::Read(void*, long long)
{
    MStreamText::Raise("Service \"read from stream\" is not implemented.", 1);
}

MStream::LineResult MStream::ReadLineToBuffer(char* buf, long long size)
{
    if (size < 0)
        MStreamText::Raise("Trying to read a string of negative size.", 0);
    if (size == 0)
        return LineEnded;
    long long stored = 0;
    for (;;)
    {
        if (stored == size - 1)
        {
            buf[stored] = 0;
            return LineContinues;
        }
        unsigned char byte = 0;
        if (Read(&byte, 1) < 1)
        {
            buf[stored] = 0;
            return stored == 0 ? NoMoreLines : LineEnded;
        }
        if (byte == '\r')
            continue;
        if (byte == 0 || byte == '\n')
        {
            buf[stored] = 0;
            return LineEnded;
        }
        buf[stored++] = static_cast<char>(byte);
    }
}

void MStream::WriteText(MStringT<60> const& t)
{
    MBuffer bytes = MStreamText::GetBytes(t);
    if (bytes.GetSize() > 0)
        Write(bytes.GetData(), bytes.GetSize());
}

void MStream::WriteLine(MStringT<60> const& t)
{
    WriteText(t);
    static const unsigned char lineEnd[2] = {0x0D, 0x0A};
    Write(lineEnd, 2);
}

void MStream::Seek(long long offset, SeekOrigin origin)
{
    long long distance;
    switch (origin)
    {
    case FromStart:
        distance = offset - GetPosition();
        break;
    case FromCurrent:
        distance = offset;
        break;
    case FromEnd:
        distance = offset + GetSize() - GetPosition();
        break;
    default:
        MStreamText::Raise("Invalid seek origin.", 2);
    }
    if (distance < 0)
        MStreamText::Raise("Service \"backward seek in a stream\" is not implemented.", 1);
    unsigned char scratch[1024];
    while (distance > 0)
    {
        long long piece = std::min<long long>(distance, sizeof scratch);
        long long got = Read(scratch, piece);
        if (got < piece)
            break;
        distance -= got;
    }
}

long long MStream::GetPosition() const
{
    MStreamText::Raise("Service \"get stream position\" is not implemented.", 1);
}

void MStream::Flush()
{
    MStreamText::Raise("Service \"flush stream\" is not implemented.", 1);
}

bool MStream::Eof() const
{
    MStreamText::Raise("Service \"end of stream test\" is not implemented.", 1);
}

void MStream::Truncate()
{
    MStreamText::Raise("Service \"truncate stream\" is not implemented.", 1);
}

long long MStream::GetSize() const
{
    MStreamText::Raise("Service \"stream size detection\" is not implemented.", 1);
}

bool MStream::IsOpen() const
{
    return true;
}

void MStream::ThrowOperatorError()
{
    MStreamText::Raise("Could not read the required data from stream.", 256);
}

long long MStream::ClampedSeek(long long offset, SeekOrigin origin, long long position, long long size)
{
    long long base;
    switch (origin)
    {
    case FromStart:
        base = 0;
        break;
    case FromCurrent:
        base = position;
        break;
    case FromEnd:
        base = size;
        break;
    default:
        MStreamText::Raise("Invalid seek origin.", 2);
    }
    if (offset < 0)
        return offset < -base ? 0 : base + offset;
    return offset > size - base ? size : base + offset;
}

// ---------------------------------------------------------------------------
// Text forms

namespace
{
// The rest of a stream as a text, from its start when rewind is set: every
// block Read gives (at most BlockSize bytes) is put into 8-bit text by
// form(block, count, text), which returns the characters written, and
// appended to result; the first Read that gives nothing ends it.
template <int BlockSize, int TextSize, typename Form>
MStringT<60> ReadAllAsText(MStream& stream, char rewind, MStringT<60> result, Form form)
{
    if (rewind)
        stream.Seek(0, MStream::FromStart);
    unsigned char block[BlockSize];
    char text[TextSize];
    for (;;)
    {
        long long got = stream.Read(block, BlockSize);
        if (got <= 0)
            break;
        text[form(block, static_cast<int>(std::min<long long>(got, BlockSize)), text)] = 0;
        result << text;
    }
    return result;
}
} // namespace

MStringT<60> MStream::GetBASE64String(char rewind, char dollar)
{
    // Whole groups of three bytes per block, so only the last block pads.
    return ReadAllAsText<192, 257>(*this, rewind, dollar ? MStringT<60>("$") : MStringT<60>(),
                                   [](unsigned char const* block, int n, char* text)
                                   { return MBase64::Encode<char>(block, n, text); });
}

MStringT<60> MStream::GetHexaString(char rewind)
{
    return ReadAllAsText<128, 257>(*this, rewind, MStringT<60>(),
                                   [](unsigned char const* block, int n, char* text)
                                   {
                                       for (int i = 0; i < n; ++i)
                                       {
                                           text[2 * i] = MChar::HexaCharacters[block[i] >> 4];
                                           text[2 * i + 1] = MChar::HexaCharacters[block[i] & 15];
                                       }
                                       return 2 * n;
                                   });
}

MStringT<60> MStream::GetString(char rewind)
{
    MStringT<60> result = ReadAllAsText<256, 257>(*this, rewind, MStringT<60>(),
                                                  [](unsigned char const* block, int n, char* text)
                                                  {
                                                      // Zero bytes read as line ends.
                                                      for (int i = 0; i < n; ++i)
                                                          text[i] = block[i] == 0 ? '\n' : static_cast<char>(block[i]);
                                                      return n;
                                                  });
    // Control characters other than tab and line feed go (carriage returns too).
    result.CutOffInsideT(MStringT<60>::CutOffClassificators::BadCharacter());
    return result;
}

namespace
{
// The digit value of every unit below 256 (MChar::GetHexaValue), -1 for
// none: a default state carries kilobytes of hexadecimal values.
constexpr std::array<signed char, 256> HexaValues = []
{
    std::array<signed char, 256> values{};
    for (unsigned unit = 0; unit < 256; ++unit)
        values[unit] = static_cast<signed char>(MChar(unit).GetHexaValue());
    return values;
}();
} // namespace

int MStream::WriteBinarizedBASE64String(MStringT<60> text, char acceptHex)
{
    int length = text.GetLength();
    if (length == 0)
        return 0;
    if (acceptHex && static_cast<unsigned>(text[0]) != '$')
    {
        // Pairs of digits, high first; the bytes are written at once, or,
        // at a digit that is none, the bytes before it are written and the
        // digit's conversion raises.
        MBuffer decoded;
        decoded.Allocate(static_cast<long long>(length) / 2 + 1);
        unsigned char* out = decoded.GetData();
        int count = 0;
        // The units read where they are, without the text's test of its
        // kind at every one (8-bit bytes widen as signed: none above 127 is
        // a digit).
        char const* const bytes = text.GetLiteralText();
        MChar const* const units = text.GetUnits();
        auto const value = [&](int i) -> int
        {
            unsigned const unit = bytes != nullptr ? static_cast<unsigned char>(bytes[i])
                                                   : static_cast<unsigned>(static_cast<char16_t>(units[i]));
            return unit < 256 ? HexaValues[unit] : -1;
        };
        for (int i = 0; i + 1 < length; i += 2)
        {
            int const high = value(i);
            int const low = value(i + 1);
            if (high < 0 || low < 0)
            {
                if (count > 0)
                    Write(out, count);
                (high < 0 ? text[i] : text[i + 1]).ConvertHexaToNumber();
            }
            out[count++] = static_cast<unsigned char>(high << 4 | low);
        }
        if (count > 0)
            Write(out, count);
        return length / 2;
    }

    // Base64: three bytes for every four units; the bytes are written at once.
    MBuffer decoded;
    decoded.Allocate(static_cast<long long>(length) / 4 * 3 + 3);
    unsigned char* out = decoded.GetData();
    int count = 0;
    unsigned group = 0;
    int pending = 0;
    for (int i = acceptHex ? 1 : 0; i < length; ++i)
    {
        unsigned unit = static_cast<unsigned>(text[i]);
        unsigned char value = unit > 255 ? MBase64::InvalidMarker : MBase64::CharactersDecode[unit];
        if (value == MBase64::SkipMarker)
            continue;
        if (value == MBase64::InvalidMarker)
        {
            pending = 0; // an incomplete group is dropped
            break;
        }
        if (value == MBase64::EndMarker)
            break;
        group = group << 6 | value;
        if (++pending == 4)
        {
            out[count++] = static_cast<unsigned char>(group >> 16);
            out[count++] = static_cast<unsigned char>(group >> 8);
            out[count++] = static_cast<unsigned char>(group);
            group = 0;
            pending = 0;
        }
    }
    if (pending == 3)
    {
        out[count++] = static_cast<unsigned char>(group >> 10);
        out[count++] = static_cast<unsigned char>(group >> 2);
    }
    else if (pending == 2)
        out[count++] = static_cast<unsigned char>(group >> 4);
    if (count > 0)
        Write(out, count);
    return count;
}

long long MStream::CopyTo(MStream& target, long long n)
{
    if (n <= 0)
        return 0;
    const long long pieceSize = 65536;
    MBuffer piece;
    piece.Allocate(std::min(n, pieceSize));
    long long copied = 0;
    while (copied < n)
    {
        long long want = std::min(n - copied, pieceSize);
        long long got = Read(piece.GetData(), want);
        if (got <= 0)
            break;
        target.Write(piece.GetData(), got);
        copied += got;
        if (got < pieceSize)
            break;
    }
    return copied;
}

bool MStream::ReadLine(MStringT<60>& line)
{
    line = MStringT<60>();
    char buffer[256];
    LineResult result;
    do
    {
        result = ReadLineToBuffer(buffer, sizeof buffer);
        line << buffer;
    } while (result == LineContinues);
    return !(result == NoMoreLines && line.IsEmpty());
}

MStringT<60> MStream::ReadLine()
{
    MStringT<60> line;
    if (!ReadLine(line))
        MStreamText::Raise("Could not load a line from stream.", 256);
    return line;
}

MStringT<60> MStream::ReadAllLines(int count)
{
    MStringT<60> result;
    try
    {
        for (int i = 0; i < count; ++i)
        {
            MStringT<60> line = ReadLine();
            result << MStringT<60>("\n") << line;
        }
    }
    catch (MException const&)
    {
    }
    return result;
}
