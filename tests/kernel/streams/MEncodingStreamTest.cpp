#include "streams/MEncodingStream.h"

#include "runtime/MException.h"
#include "streams/MBoundedReadStream.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "streams/MStreamReader.h"
#include "streams/MStreamWriter.h"
#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

// Every line ReadLine gives over the bytes, then the result of the call
// after the last one (which must be 0 with an empty text).
std::vector<std::u16string> ReadLines(MEncoding::Codec const& codec, Bytes const& bytes, int readerSize = 64)
{
    MMemoryStream stream;
    if (!bytes.empty())
        stream.Write(bytes.data(), static_cast<long long>(bytes.size()));
    stream.Seek(0, MStream::FromStart);
    MStreamReader reader(stream, readerSize);
    std::vector<std::u16string> lines;
    MStringT<60> line("stale");
    while (MEncodingStream::ReadLine(codec, reader, line))
    {
        lines.push_back(Units(line));
        if (lines.size() > 100)
            break;
    }
    EXPECT_TRUE(line.IsEmpty());
    return lines;
}

Bytes Written(std::function<void(MStream&, MStreamWriter&)> const& write)
{
    MMemoryStream stream;
    {
        MStreamWriter writer(stream, 64);
        write(stream, writer);
        writer.Flush();
    }
    return Bytes(stream.GetData(), stream.GetData() + stream.GetSize());
}

} // namespace

// ---------------------------------------------------------------------------
// Lines

TEST(EncodingReadLine, LineFeedAndZeroEndLinesCarriageReturnsDrop)
{
    struct Case
    {
        Bytes in;
        std::vector<std::u16string> lines;
    } cases[] = {
        {{0x61, 0x0D, 0x0A, 0x62, 0x0A}, {u"a", u"b"}},
        {{0x61, 0x0D, 0x62}, {u"ab"}},
        {{0x0A, 0x0A}, {u"", u""}},
        {{0x61, 0x00, 0x62, 0x0A}, {u"a", u"b"}},
        {{0x0D}, {}},
        {{}, {}},
    };
    for (const char* name : {"", "utf-8", "latin2"})
    {
        auto* codec = MEncoding::GetCodec(name);
        for (auto const& c : cases)
        {
            SCOPED_TRACE(std::string(name) + " " + ::testing::PrintToString(c.in));
            EXPECT_EQ(ReadLines(*codec, c.in), c.lines);
        }
    }
}

TEST(EncodingReadLine, UTF8BreakingLineFeedIsConsumed)
{
    auto* utf8 = MEncoding::GetCodec("utf8");
    EXPECT_EQ(ReadLines(*utf8, {0x61, 0xE2, 0x0A, 0x62, 0x0A}), (std::vector<std::u16string>{u"a\u0001b"}));
    EXPECT_EQ(ReadLines(*utf8, {0xEF, 0xBB, 0xBF, 0x61, 0x0A, 0xC3, 0xA9}),
              (std::vector<std::u16string>{u"a", u"\u00E9"}));
    // Unfinished at the end: dropped.
    EXPECT_EQ(ReadLines(*utf8, {0x61, 0xF0, 0x9F}), (std::vector<std::u16string>{u"a"}));
}

// Plain ASCII bytes take a short way past the sequence decoder; inside an
// unfinished sequence they must still break it (and go with it).
TEST(EncodingReadLine, UTF8PlainBytesInsideASequenceBreakIt)
{
    auto* utf8 = MEncoding::GetCodec("utf8");
    struct Case
    {
        Bytes in;
        std::vector<std::u16string> lines;
    } const cases[] = {
        {{0x61, 0xE2, 0x62, 0x63, 0x0A}, {u"a\u0001c"}}, {{0xE2, 0x82, 0x41, 0x42, 0x0A}, {u"\u0001B"}},
        {{0xC3, 0x7F, 0x7F, 0x0A}, {u"\u0001\u007F"}},   {{0xE2, 0x82, 0xAC, 0x41, 0x0A}, {u"\u20ACA"}},
        {{0x7F, 0x01, 0x0A}, {u"\u007F\u0001"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadLines(*utf8, c.in), c.lines);
}

// A run of plain bytes that fills the line's gathering block to the last
// unit, then a character: the block must have been emptied first.
TEST(EncodingReadLine, UTF8PlainRunThatFillsABlockThenACharacter)
{
    for (int run : {63, 64, 65, 128})
    {
        SCOPED_TRACE(run);
        Bytes bytes(static_cast<std::size_t>(run), 'a');
        bytes.insert(bytes.end(), {0xC3, 0xA9, 0x62, 0x0A});
        std::u16string expected(static_cast<std::size_t>(run), u'a');
        expected += u"\u00E9b";
        EXPECT_EQ(ReadLines(*MEncoding::GetCodec("utf8"), bytes, 256), (std::vector<std::u16string>{expected}));
    }
}

TEST(EncodingReadLine, LongLinesCrossBlocksAndReaderRefills)
{
    std::u16string expected;
    Bytes bytes;
    for (int i = 0; i < 1000; ++i)
    {
        expected.push_back(u'\u00E9');
        bytes.push_back(0xC3);
        bytes.push_back(0xA9);
    }
    bytes.push_back(0x0A);
    bytes.push_back('z');
    // A reader of 7 bytes splits sequences between refills.
    EXPECT_EQ(ReadLines(*MEncoding::GetCodec("utf8"), bytes, 7), (std::vector<std::u16string>{expected, u"z"}));
}

TEST(EncodingReadLine, TableAndASCIILinesDecodeEachByte)
{
    EXPECT_EQ(ReadLines(*MEncoding::GetCodec("ISO-8859-7"), {0xA4, 0xC1, 0x0A}),
              (std::vector<std::u16string>{u"\uFFFD\u0391"}));
    EXPECT_EQ(ReadLines(*MEncoding::GetCodec(""), {0xE9, 0x0A}), (std::vector<std::u16string>{u"\uFFE9"}));
}

TEST(EncodingReadLine, UTF16TakesWholeUnits)
{
    auto* utf16 = MEncoding::GetCodec("utf16");
    Bytes bytes = {0x41, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0x00, 0x42, 0x00, 0x43};
    // The odd byte at the end is no unit.
    EXPECT_EQ(ReadLines(*utf16, bytes, 3), (std::vector<std::u16string>{u"A", u"\U0001F600", u"B"}));
}

TEST(EncodingWriteText, EachCodecWritesItsBytes)
{
    auto bytes = [](const char* name, MStringT<60> const& text, bool line)
    {
        auto* codec = MEncoding::GetCodec(name);
        return Written(
            [&](MStream&, MStreamWriter& w)
            {
                if (line)
                {
                    MEncodingStream::WriteLine(*codec, w, text);
                }
                else
                {
                    MEncodingStream::WriteText(*codec, w, text);
                }
            });
    };
    EXPECT_EQ(bytes("", FromUnits(u"\uFFE9A"), false), (Bytes{0xE9, 0x41}));
    EXPECT_EQ(bytes("", FromUnits(u"\u00E9"), false), (Bytes{0xE9}));
    EXPECT_EQ(bytes("utf8", FromUnits(u"\u00E9"), true), (Bytes{0xC3, 0xA9, 0x0A}));
    EXPECT_EQ(bytes("utf8", "ab", true), (Bytes{0x61, 0x62, 0x0A}));
    EXPECT_EQ(bytes("cp1252", FromUnits(u"\u20AC\u0416x"), true), (Bytes{0x80, 'x', 0x0A}));
    EXPECT_EQ(bytes("utf16", "A", true), (Bytes{0x41, 0x00, 0x0A, 0x00}));

    // A pair that straddles the UTF-8 writer's internal blocks stays whole.
    std::u16string text(255, u'a');
    text += u"\U0001F600";
    Bytes expected(255, 'a');
    for (uint8_t b : {0xF0, 0x9F, 0x98, 0x80})
        expected.push_back(b);
    EXPECT_EQ(bytes("utf8", FromUnits(text), false), expected);
}

TEST(EncodingHeader, UTF16HeaderIsFFFE)
{
    auto* utf16 = MEncoding::GetCodec("utf16");
    Bytes out = Written(
        [&](MStream& s, MStreamWriter& w)
        {
            MEncodingStream::WriteHeader(*utf16, s);
            MEncodingStream::WriteLine(*utf16, w, "A");
        });
    EXPECT_EQ(out, (Bytes{0xFF, 0xFE, 0x41, 0x00, 0x0A, 0x00}));
    // UTF-8 writes no header.
    EXPECT_TRUE(
        Written([&](MStream& s, MStreamWriter&) { MEncodingStream::WriteHeader(*MEncoding::GetCodec("utf8"), s); })
            .empty());

    auto read = [&](Bytes const& bytes)
    {
        MMemoryStream s;
        s.Write(bytes.data(), static_cast<long long>(bytes.size()));
        s.Seek(0, MStream::FromStart);
        MEncodingStream::ReadHeader(*utf16, s);
        return s.GetPosition();
    };
    EXPECT_EQ(read({0xFF, 0xFE, 0x41}), 2);
    EXPECT_THROW(read({0xFE, 0xFF}), MException);
    try
    {
        read({0xFF});
        ADD_FAILURE();
    }
    catch (MException const& e)
    {
        EXPECT_EQ(e.GetCode(), 256);
    }
}

// A line reader under a bound: the bound's failure is no end of the data.
TEST(EncodingReadLine, BoundFailurePassesThrough)
{
    MMemoryStream stream;
    stream.Write("abc\ndefgh\n", 10);
    for (const char* name : {"utf8", "", "latin2", "utf16"})
    {
        SCOPED_TRACE(name);
        stream.Seek(0, MStream::FromStart);
        MBoundedReadStream bounded(stream, 5, "too long");
        MStreamReader reader(bounded, 4);
        MStringT<60> line;
        EXPECT_THROW(while (MEncodingStream::ReadLine(*MEncoding::GetCodec(name), reader, line)){},
                     MStreamLimitExceeded);
    }
}

namespace MEncodingStreamTestFile
{

// A stream that counts its reads, can be handed more bytes after it ran
// dry, and can be made to fail its next read.
class GrowingStream : public MStream
{
public:
    long long Read(void* p, long long n) override
    {
        ++reads;
        if (failNext)
        {
            failNext = false;
            throw MException(MStringT<60>("the device went away"));
        }
        long long const count = std::min<long long>(n, static_cast<long long>(bytes.size() - at));
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), count, static_cast<uint8_t*>(p));
        at += static_cast<std::size_t>(count);
        return count;
    }
    void Append(Bytes const& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

    int reads = 0;
    bool failNext = false;

private:
    Bytes bytes;
    std::size_t at = 0;
};

// The bytes of plain ASCII text in the codec's form (UTF-16: little-endian
// units).
Bytes InCodec(char const* text, bool wide)
{
    Bytes out;
    for (char const* c = text; *c != 0; ++c)
    {
        out.push_back(static_cast<uint8_t>(*c));
        if (wide)
            out.push_back(0);
    }
    return out;
}

} // namespace MEncodingStreamTestFile

// At the end of the data every further line asks the stream once, as a
// refill does, and gives no line; bytes the stream gets later are read,
// and a read that fails there ends the data as the end does.
TEST(EncodingReadLine, AtTheEndEveryCallAsksTheStreamOnceAndFindsLaterBytes)
{
    using MEncodingStreamTestFile::GrowingStream;
    using MEncodingStreamTestFile::InCodec;
    for (const char* name : {"utf8", "", "latin2", "utf16"})
    {
        SCOPED_TRACE(name);
        MEncoding::Codec const& codec = *MEncoding::GetCodec(name);
        bool const wide = std::string(name) == "utf16";
        GrowingStream stream;
        stream.Append(InCodec("ab\n", wide));
        MStreamReader reader(stream, 16);
        MStringT<60> line("stale");
        ASSERT_EQ(MEncodingStream::ReadLine(codec, reader, line), 1);
        EXPECT_EQ(Units(line), u"ab");
        for (int call = 0; call < 3; ++call)
        {
            int const before = stream.reads;
            line = MStringT<60>("stale");
            EXPECT_EQ(MEncodingStream::ReadLine(codec, reader, line), 0) << call;
            EXPECT_TRUE(line.IsEmpty()) << call;
            EXPECT_EQ(stream.reads - before, 1) << call;
        }
        stream.Append(InCodec("cd", wide));
        EXPECT_EQ(MEncodingStream::ReadLine(codec, reader, line), 1);
        EXPECT_EQ(Units(line), u"cd");
        stream.failNext = true;
        line = MStringT<60>("stale");
        EXPECT_EQ(MEncodingStream::ReadLine(codec, reader, line), 0);
        EXPECT_TRUE(line.IsEmpty());
        EXPECT_FALSE(stream.failNext);
    }
}

// A bound met right at the start of a line is no end of the data either.
TEST(EncodingReadLine, BoundMetAtALinesStartPassesThrough)
{
    MMemoryStream stream;
    stream.Write("abc\ndefgh\n", 10);
    for (const char* name : {"utf8", "", "latin2"})
    {
        SCOPED_TRACE(name);
        stream.Seek(0, MStream::FromStart);
        MBoundedReadStream bounded(stream, 4, "too long");
        MStreamReader reader(bounded, 4);
        MStringT<60> line;
        ASSERT_EQ(MEncodingStream::ReadLine(*MEncoding::GetCodec(name), reader, line), 1);
        EXPECT_EQ(Units(line), u"abc");
        EXPECT_THROW(MEncodingStream::ReadLine(*MEncoding::GetCodec(name), reader, line), MStreamLimitExceeded);
    }
}

// A codec of no known form is refused with its name, never misread.
TEST(EncodingReadLine, UnknownCodecIsRefused)
{
    class Reversed final : public MEncoding::Codec
    {
    public:
        MStringT<60> GetName() const override { return "reversed"; }
        MStringT<60> Decode(MBuffer const&) const override { return MStringT<60>(); }
        MBuffer Encode(MStringT<60> const&, char) const override { return MBuffer(); }
    } reversed;
    MMemoryStream stream;
    stream.Write("a\n", 2);
    stream.Seek(0, MStream::FromStart);
    MStreamReader reader(stream, 4);
    MStreamWriter writer(stream, 16);
    MStringT<60> line;
    auto expectRefused = [](auto&& body)
    {
        try
        {
            body();
            ADD_FAILURE() << "no exception";
        }
        catch (MException const& e)
        {
            EXPECT_EQ(Text(e.GetMessage()), "Codec reversed cannot be used on streams.");
        }
    };
    expectRefused([&] { MEncodingStream::ReadLine(reversed, reader, line); });
    expectRefused([&] { MEncodingStream::WriteText(reversed, writer, "a"); });
}
