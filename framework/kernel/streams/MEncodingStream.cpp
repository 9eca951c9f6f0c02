#include "streams/MEncodingStream.h"

#include "runtime/MException.h"
#include "streams/MBoundedReadStream.h"
#include "streams/MStream.h"
#include "streams/MStreamReader.h"
#include "streams/MStreamWriter.h"
#include "text/MStringFormatter.h"

#include <cstdint>
#include <cstring>

namespace
{

using TextCodec = MEncoding::Codec;

inline void PutBlock(MStreamWriter& writer, const void* bytes, long long n)
{
    if (n > 0)
        writer.WriteBlock(bytes, n);
}

// Gathers the units of one line in blocks of 64 and appends each full block
// at once; carriage returns are dropped, a line feed or a zero ends the line.
class LineCollector
{
public:
    explicit LineCollector(MStringT<60>& target) : line(target) { line.InitializeEmptyString(); }

    // Puts a run of plain ASCII bytes (no zero, CR or LF among them).
    void PutASCII(unsigned char const* bytes, int n)
    {
        if (count + n > 64)
        {
            Flush();
            if (n > 64)
            {
                int old = line.GetLength();
                line.PrepareToModifyAndResize(old + n);
                MChar* units = line.GetBuffer() + old;
                for (int i = 0; i < n; ++i)
                    units[i] = MChar(char16_t(bytes[i]));
                line.SetLength(old + n);
                return;
            }
        }
        for (int i = 0; i < n; ++i)
            block[count + i] = bytes[i];
        count += n;
        // Put stores into the block before it looks: it must never find it full.
        if (count == 64)
            Flush();
    }

    // True when the unit ends the line.
    bool Put(char16_t u)
    {
        if (u == 0x0D)
            return false;
        if (u == 0x0A || u == 0)
        {
            Flush();
            return true;
        }
        block[count++] = u;
        if (count == 64)
            Flush();
        return false;
    }

    void Flush()
    {
        if (count == 0)
            return;
        int old = line.GetLength();
        line.PrepareToModifyAndResize(old + count);
        std::memcpy(line.GetBuffer() + old, block, sizeof(char16_t) * size_t(count));
        line.SetLength(old + count);
        count = 0;
    }

private:
    MStringT<60>& line;
    char16_t block[64];
    int count = 0;
};

// The line rule around a unit source: next(out, collector) stores 0 to 2
// units of the reader's bytes and returns their count (a source may also
// hand runs of plain ASCII to the collector directly); it throws MException
// when the data ends. The end of the data is asked for before each unit
// (one Read of the stream, as the refill inside next would make) and ends
// the line as that exception does, without one: a parser at the end of a
// cut document asks for lines several times before it gives up, and each
// exception cost far more than the line.
template <class Next>
char ReadLineWith(MStringT<60>& line, MStreamReader& reader, Next next)
{
    LineCollector collector(line);
    auto ended = [&]() -> char
    {
        collector.Flush();
        return line.IsEmpty() ? 0 : 1;
    };
    try
    {
        char16_t units[2];
        for (;;)
        {
            if (!reader.HasMore())
                return ended();
            int n = next(units, collector);
            for (int i = 0; i < n; ++i)
                if (collector.Put(units[i]))
                    return 1;
        }
    }
    catch (MStreamLimitExceeded const&)
    {
        throw;
    }
    catch (MException const&)
    {
        return ended();
    }
}

// ---------------------------------------------------------------------------
// Lines per encoding

char ReadASCIILine(MStreamReader& reader, MStringT<60>& line)
{
    return ReadLineWith(line, reader,
                        [&](char16_t* out, LineCollector&)
                        {
                            out[0] = MEncoding::ASCIIUnit(reader.ReadByte());
                            return 1;
                        });
}

char ReadUTF8Line(MStreamReader& reader, MStringT<60>& line)
{
    // Runs of plain ASCII between characters are taken from the reader's
    // buffer in one step: the decoder would hand each of those bytes back as
    // it is.
    MEncoding::UTF8Decoder decoder;
    return ReadLineWith(line, reader,
                        [&](char16_t* out, LineCollector& collector)
                        {
                            if (decoder.expected == 0)
                            {
                                unsigned char const* bytes = nullptr;
                                int const available = reader.Peek(bytes);
                                int run = 0;
                                while (run < available && bytes[run] - 1u < 0x7Fu && bytes[run] != 0x0A &&
                                       bytes[run] != 0x0D)
                                    ++run;
                                if (run > 0)
                                {
                                    collector.PutASCII(bytes, run);
                                    reader.Skip(run);
                                    return 0;
                                }
                            }
                            int n = decoder.Put(reader.ReadByte(), out);
                            if (n < 0)
                            {
                                out[0] = 0;
                                return 1;
                            }
                            return n;
                        });
}

char ReadUTF16Line(MStreamReader& reader, MStringT<60>& line)
{
    return ReadLineWith(line, reader,
                        [&](char16_t* out, LineCollector&)
                        {
                            out[0] = char16_t(reader.ReadUnit());
                            return 1;
                        });
}

char ReadTableLine(MEncoding::EncodingTable const& record, MStreamReader& reader, MStringT<60>& line)
{
    return ReadLineWith(line, reader,
                        [&](char16_t* out, LineCollector&)
                        {
                            out[0] = MEncoding::TableUnit(record, reader.ReadByte());
                            return 1;
                        });
}

// ---------------------------------------------------------------------------
// Text per encoding

void WriteASCIIText(MStreamWriter& writer, MStringT<60> const& text)
{
    MEncoding::ForEachBlock(text,
                            [&](const char16_t* units, int n)
                            {
                                uint8_t block[256];
                                for (int i = 0; i < n;)
                                {
                                    int k = n - i < 256 ? n - i : 256;
                                    for (int j = 0; j < k; ++j)
                                        block[j] = uint8_t(units[i + j]);
                                    PutBlock(writer, block, k);
                                    i += k;
                                }
                            });
}

void WriteUTF8Text(MStreamWriter& writer, MStringT<60> const& text)
{
    // Encoded in blocks; a high surrogate that ends a block waits for the
    // next one so that a pair is never split.
    int n = text.GetLength();
    char16_t block[256];
    uint8_t bytes[3 * 256];
    int k = 0;
    for (int i = 0; i < n; ++i)
    {
        block[k++] = char16_t(text[i]);
        if (k == 256)
        {
            bool hold = block[255] >= 0xD800 && block[255] <= 0xDBFF && i + 1 < n;
            PutBlock(writer, bytes, MEncoding::EncodeUTF8(block, hold ? 255 : 256, bytes));
            k = 0;
            if (hold)
                block[k++] = block[255];
        }
    }
    if (k > 0)
        PutBlock(writer, bytes, MEncoding::EncodeUTF8(block, k, bytes));
}

void WriteUTF16Text(MStreamWriter& writer, MStringT<60> const& text)
{
    MEncoding::ForEachBlock(text,
                            [&](const char16_t* units, int n)
                            {
                                uint8_t block[512];
                                for (int i = 0; i < n;)
                                {
                                    int k = n - i < 256 ? n - i : 256;
                                    for (int j = 0; j < k; ++j)
                                    {
                                        block[2 * j] = uint8_t(units[i + j] & 0xFF);
                                        block[2 * j + 1] = uint8_t(units[i + j] >> 8);
                                    }
                                    PutBlock(writer, block, 2 * k);
                                    i += k;
                                }
                            });
}

void WriteTableText(MEncoding::TableCodec const& codec, MStreamWriter& writer, MStringT<60> const& text)
{
    codec.InitializeTable();
    MEncoding::EncodingTable& record = *codec.record;
    MEncoding::ForEachBlock(text,
                            [&](const char16_t* units, int n)
                            {
                                uint8_t block[256];
                                for (int i = 0; i < n;)
                                {
                                    int k = n - i < 256 ? n - i : 256;
                                    long long written = MEncoding::EncodeTable(record, units + i, k, block);
                                    PutBlock(writer, block, written);
                                    i += k;
                                }
                            });
}

// The codecs are a closed set of final classes, so the stream form of each
// is picked here instead of by a virtual member of the codec (which would
// make the codecs know streams).
[[noreturn]] void ThrowUnknownCodec(TextCodec const& codec)
{
    throw MException(MStringFormatter("Codec {0} cannot be used on streams.").arg(codec.GetName()));
}

} // namespace

namespace MEncodingStream
{

void ReadHeader(TextCodec const& codec, MStream& stream)
{
    if (dynamic_cast<MEncoding::UTF16Codec const*>(&codec) == nullptr)
        return;
    uint8_t first = 0, second = 0;
    if (stream.Read(&first, 1) != 1)
        MStream::ThrowOperatorError();
    if (stream.Read(&second, 1) != 1)
        MStream::ThrowOperatorError();
    if (first != 0xFF || second != 0xFE)
        throw MException("The text does not start with a UTF-16 byte-order mark.");
}

void WriteHeader(TextCodec const& codec, MStream& stream)
{
    if (dynamic_cast<MEncoding::UTF16Codec const*>(&codec) == nullptr)
        return;
    const uint8_t ff = 0xFF, fe = 0xFE;
    stream.Write(&ff, 1);
    stream.Write(&fe, 1);
}

char ReadLine(TextCodec const& codec, MStreamReader& reader, MStringT<60>& line)
{
    if (dynamic_cast<MEncoding::UTF8Codec const*>(&codec))
        return ReadUTF8Line(reader, line);
    if (auto table = dynamic_cast<MEncoding::TableCodec const*>(&codec); table && table->record)
        return ReadTableLine(*table->record, reader, line);
    if (dynamic_cast<MEncoding::UTF16Codec const*>(&codec))
        return ReadUTF16Line(reader, line);
    if (dynamic_cast<MEncoding::ASCIICodec const*>(&codec))
        return ReadASCIILine(reader, line);
    ThrowUnknownCodec(codec);
}

void WriteText(TextCodec const& codec, MStreamWriter& writer, MStringT<60> const& text)
{
    if (dynamic_cast<MEncoding::UTF8Codec const*>(&codec))
        WriteUTF8Text(writer, text);
    else if (auto table = dynamic_cast<MEncoding::TableCodec const*>(&codec); table && table->record)
        WriteTableText(*table, writer, text);
    else if (dynamic_cast<MEncoding::UTF16Codec const*>(&codec))
        WriteUTF16Text(writer, text);
    else if (dynamic_cast<MEncoding::ASCIICodec const*>(&codec))
        WriteASCIIText(writer, text);
    else
        ThrowUnknownCodec(codec);
}

void WriteLine(TextCodec const& codec, MStreamWriter& writer, MStringT<60> const& text)
{
    MStringT<60> line(text);
    line << MChar(char16_t(0x0A));
    WriteText(codec, writer, line);
}

} // namespace MEncodingStream
