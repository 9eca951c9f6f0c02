#include "text/MEncoding.h"

#include "runtime/MException.h"
#include "streams/MStream.h"
#include "streams/MStreamReader.h"
#include "streams/MStreamWriter.h"
#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <atomic>
#include <functional>
#include <latch>
#include <thread>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;
using UnitVec = std::vector<char16_t>;

UnitVec DecodeUTF8(Bytes const& b)
{
    UnitVec u(b.size() + 1);
    u.resize(size_t(MEncoding::DecodeUTF8(b.data(), int64_t(b.size()), u.data())));
    return u;
}

Bytes EncodeUTF8(UnitVec const& u)
{
    Bytes b(3 * u.size() + 1);
    b.resize(size_t(MEncoding::EncodeUTF8(u.data(), int64_t(u.size()), b.data())));
    return b;
}

int TableIndex(const char* firstName)
{
    for (int i = 0; i < MEncoding::TableCount; ++i)
        if (std::string(MEncoding::EncodingTables[i].names[0]) == firstName)
            return i;
    return -1;
}

MStringT<60> Make(std::u16string const& units)
{
    MStringT<60> text;
    for (char16_t u : units)
        text << MChar(u);
    return text;
}

MBuffer Buffer(Bytes const& bytes)
{
    MBuffer b;
    b.Allocate(static_cast<long long>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(b.GetData(), bytes.data(), bytes.size());
    return b;
}

Bytes ToBytes(MBuffer const& b)
{
    return Bytes(b.GetData(), b.GetData() + b.GetSize());
}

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
    while (codec.ReadLine(reader, line))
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

TEST(EncodingUTF8, DecodesTheQuirkRows)
{
    struct Case
    {
        Bytes in;
        UnitVec out;
    } cases[] = {
        {{0xC3, 0xA9}, {0x00E9}},
        {{0xEF, 0xBB, 0xBF, 0x61}, {0x0061}},           // byte-order mark dropped
        {{0x61, 0xEF, 0xBB, 0xBF, 0x62}, {0x61, 0x62}}, // also in the middle
        {{0xC3, 0x41}, {0x0001}},                       // breaking byte consumed
        {{0x61, 0x00, 0x62}, {0x0061}},                 // zero ends the text
        {{0xF0, 0x9F, 0x98, 0x80}, {0xD83D, 0xDE00}},
        {{0x80, 0x61}, {0x0061}},       // stray continuation skipped
        {{0xF8, 0x61}, {0x0061}},       // 11111xxx skipped
        {{0x61, 0xE2, 0x82}, {0x0061}}, // truncated at the end: dropped
        // Overlong forms are invalid: the replacement of a broken sequence,
        // never the unit they spell (C0 80 would smuggle in a U+0000).
        {{0xC0, 0x80}, {0x0001}},
        {{0x61, 0xC0, 0x80, 0x62}, {0x61, 0x0001, 0x62}},
        {{0xC1, 0xBF}, {0x0001}},
        {{0xE0, 0x80, 0x80}, {0x0001}},
        {{0xE0, 0x9F, 0xBF}, {0x0001}},
        {{0xF0, 0x80, 0x80, 0x80}, {0x0001}},
        {{0xF0, 0x8F, 0xBF, 0xBF}, {0x0001}},
        {{0xC2, 0x80}, {0x0080}}, // the shortest forms at each length
        {{0xE0, 0xA0, 0x80}, {0x0800}},
        {{0xF0, 0x90, 0x80, 0x80}, {0xD800, 0xDC00}},
        {{0xED, 0xA0, 0x80}, {0xD800}},               // encoded surrogate passes
        {{0xC3, 0x00, 0x61}, {0x0001, 0x0061}},       // a zero inside a sequence breaks it
        {{0xF7, 0xBF, 0xBF, 0xBF}, {0xDFBF, 0xDFFF}}, // above U+10FFFF: same formula
        {{}, {}},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.in));
        EXPECT_EQ(DecodeUTF8(c.in), c.out);
    }
}

TEST(EncodingUTF8, EncodesTheQuirkRows)
{
    struct Case
    {
        UnitVec in;
        Bytes out;
    } cases[] = {
        {{0xD83D, 0xDE00, 0x0041}, {0xF0, 0x9F, 0x98, 0x80, 0x41}},
        {{0xDC00}, {}},                               // lone low surrogate
        {{0xD800, 0x0041}, {}},                       // high surrogate takes the next unit with it
        {{0xD800}, {}},                               // high surrogate at the end
        {{0xDBFF, 0xDF41}, {0x41}},                   // U+10FF41 written as its low byte
        {{0xDBFF, 0xDF00}, {0xF4, 0x8F, 0xBC, 0x80}}, // U+10FF00 still four bytes
        {{0x00E9, 0x20AC}, {0xC3, 0xA9, 0xE2, 0x82, 0xAC}},
        {{0x07FF, 0x0800}, {0xDF, 0xBF, 0xE0, 0xA0, 0x80}},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.in));
        EXPECT_EQ(EncodeUTF8(c.in), c.out);
    }
}

TEST(EncodingUTF8, LiteralBytesAreSignedUnits)
{
    // A literal byte 0xE9 stands for the unit 0xFFE9.
    const char text[] = "a\xE9";
    uint8_t out[6];
    int64_t n = MEncoding::EncodeUTF8(text, 2, out);
    EXPECT_EQ(Bytes(out, out + n), (Bytes{0x61, 0xEF, 0xBF, 0xA9}));
}

TEST(EncodingUTF8, RoundTripsEveryScalarValue)
{
    UnitVec all;
    for (uint32_t cp = 1; cp < 0x110000; ++cp)
    {
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFEFF || (cp > 0x10FF00))
            continue;
        if (cp < 0x10000)
        {
            all.push_back(char16_t(cp));
        }
        else
        {
            all.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            all.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        }
    }
    EXPECT_EQ(DecodeUTF8(EncodeUTF8(all)), all);
}

TEST(EncodingASCII, UpperBytesBecomeSignedUnits)
{
    const uint8_t in[] = {0x41, 0xE9, 0x00, 0x42};
    char16_t out[4];
    int64_t n = MEncoding::DecodeASCII(in, 4, out);
    EXPECT_EQ(UnitVec(out, out + n), (UnitVec{0x0041, 0xFFE9}));
}

TEST(EncodingUTF16, DecodesWholeUnitsUpToZero)
{
    const uint8_t five[] = {0x41, 0x00, 0x3D, 0xD8, 0x42};
    char16_t out[3];
    EXPECT_EQ(MEncoding::DecodeUTF16(five, 5, out), 2);
    EXPECT_EQ(UnitVec(out, out + 2), (UnitVec{0x0041, 0xD83D}));
    const uint8_t zero[] = {0x41, 0x00, 0x00, 0x00, 0x42, 0x00};
    EXPECT_EQ(MEncoding::DecodeUTF16(zero, 6, out), 1);
    EXPECT_EQ(MEncoding::DecodeUTF16(zero, 1, out), 0);
}

// Every upper-half byte of every code page against what Python's codecs give
// (tests/kernel/fixtures/codepages_python.txt), with our documented
// deviations checked on their own.
TEST(EncodingTables, MatchPythonCodecsExceptTheListedDeviations)
{
    std::map<std::pair<int, int>, char16_t> deviations = {
        {{7, 0xA4}, 0xFFFD}, {{7, 0xA5}, 0xFFFD}, {{7, 0xAA}, 0xFFFD},
        {{8, 0xAF}, 0x203E}, {{8, 0xFD}, 0xFFFD}, {{8, 0xFE}, 0xFFFD},
    };
    for (int b = 0x80; b < 0xA0; ++b)
        deviations[{27, b}] = 0xFFFD;

    std::ifstream fixture("fixtures/codepages_python.txt");
    ASSERT_TRUE(fixture) << "run from tests/kernel";
    std::string line;
    int rows = 0;
    while (std::getline(fixture, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        int record;
        std::string codec, byteText, unitText;
        in >> record >> codec >> byteText >> unitText;
        int byte = std::stoi(byteText, nullptr, 16);
        auto expected = char16_t(std::stoi(unitText, nullptr, 16));
        auto dev = deviations.find({record, byte});
        if (dev != deviations.end())
        {
            EXPECT_NE(expected, dev->second) << "deviation no longer differs: " << line;
            expected = dev->second;
        }
        ASSERT_GE(record, 0);
        ASSERT_LT(record, MEncoding::TableCount);
        EXPECT_EQ(MEncoding::TableUnit(MEncoding::EncodingTables[record], uint8_t(byte)), expected)
            << codec << " byte " << byteText;
        ++rows;
    }
    EXPECT_EQ(rows, MEncoding::TableCount * 128);
}

TEST(EncodingTables, RecordsCarryTheirNamesInOrder)
{
    EXPECT_EQ(TableIndex("KOI8-R"), 0);
    EXPECT_EQ(TableIndex("ISO-8859-2"), 2);
    EXPECT_EQ(TableIndex("windows-1252"), 19);
    EXPECT_EQ(TableIndex("Apple Roman"), 26);
    EXPECT_EQ(TableIndex("roman8"), 27);
    EXPECT_STREQ(MEncoding::EncodingTables[19].names[2], "ISO-8859-1");
    EXPECT_STREQ(MEncoding::EncodingTables[6].names[5], "iso-ir-127");
    for (auto const& t : MEncoding::EncodingTables)
        EXPECT_EQ(t.names[6], nullptr);
    // Mac OS Roman with the euro sign, Windows 874 with it at 0x80.
    EXPECT_EQ(MEncoding::TableUnit(MEncoding::EncodingTables[26], 0xDB), 0x20AC);
    EXPECT_EQ(MEncoding::TableUnit(MEncoding::EncodingTables[15], 0x80), 0x20AC);
}

TEST(EncodingTables, EncodeLooksUpTheReverseMap)
{
    auto& cp1252 = MEncoding::EncodingTables[19];
    auto& latin2 = MEncoding::EncodingTables[2];
    const char16_t euro[] = {0x0041, 0x20AC, 0x0416};
    uint8_t out[3];
    int64_t n = MEncoding::EncodeTable(cp1252, euro, 3, out);
    EXPECT_EQ(Bytes(out, out + n), (Bytes{0x41, 0x80})); // U+0416 left out
    EXPECT_EQ(MEncoding::EncodeTable(latin2, euro + 1, 1, out), 0);

    // Every defined byte of every code page encodes back to itself.
    for (auto& record : MEncoding::EncodingTables)
    {
        for (int b = 0x80; b < 0x100; ++b)
        {
            char16_t unit = MEncoding::TableUnit(record, uint8_t(b));
            if (unit == 0xFFFD)
                continue;
            ASSERT_EQ(MEncoding::EncodeTable(record, &unit, 1, out), 1) << record.names[0];
            EXPECT_EQ(out[0], b) << record.names[0];
        }
    }
}

TEST(EncodingTables, ReplacementEncodesToTheFirstUndefinedByte)
{
    auto& greek = MEncoding::EncodingTables[7];
    const char16_t fffd = 0xFFFD;
    uint8_t out[1];
    ASSERT_EQ(MEncoding::EncodeTable(greek, &fffd, 1, out), 1);
    EXPECT_EQ(out[0], 0xA4);
    ASSERT_EQ(MEncoding::EncodeTable(MEncoding::EncodingTables[0], &fffd, 1, out), 0); // KOI8-R is full
}

// ---------------------------------------------------------------------------
// Codec selection

TEST(EncodingCodec, GetCodecPicksByName)
{
    struct Case
    {
        const char* name;
        const char* codecName;
    } cases[] = {
        {"", "ascii"},
        {"UTF-8", "utf8"},
        {"utf8", "utf8"},
        {"Utf16", "utf16"},
        {"UTF-16", "utf16"},
        {"latin2", "ISO-8859-2"},
        {"ISO-8859-1", "windows-1252"},
        {"koi8-ru", "KOI8-U"},
        {"iso 8859-8-i", "ISO-8859-8"},
        {"APPLE ROMAN", "Apple Roman"},
        {"hp-roman8", "roman8"},
        {"iso-ir-127", "ISO-8859-6"},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.name);
        MEncoding::Codec* codec = MEncoding::GetCodec(c.name);
        ASSERT_NE(codec, nullptr);
        EXPECT_EQ(Text(codec->GetName()), c.codecName);
    }
    EXPECT_EQ(MEncoding::GetCodec(""), &MEncoding::ASCIICodec::Instance);
    EXPECT_EQ(MEncoding::GetCodec("latin2"), &MEncoding::TableCodecs[2]);
}

TEST(EncodingCodec, EveryRecordNameFindsItsCodec)
{
    for (int i = 0; i < MEncoding::TableCount; ++i)
    {
        for (const char* name : MEncoding::EncodingTables[i].names)
        {
            if (name)
            {
                EXPECT_EQ(MEncoding::GetCodec(name), &MEncoding::TableCodecs[i]) << name;
            }
        }
    }
}

TEST(EncodingCodec, UnknownNamesThrowWithTheName)
{
    for (const char* name : {"ascii", "ISO-8859-15", "latin", "utf-32", "latin2 "})
    {
        try
        {
            MEncoding::GetCodec(name);
            ADD_FAILURE() << name << " did not throw";
        }
        catch (MException const& e)
        {
            EXPECT_EQ(Text(e.GetMessage()), std::string("No codec found for encoding ") + name + ".");
        }
    }
}

TEST(EncodingCodec, ClearKeepsCodecsUsable)
{
    MEncoding::Codec* cp1252 = MEncoding::GetCodec("CP1252");
    EXPECT_EQ(ToBytes(cp1252->Encode(Make(u"\u20AC"), 0)), Bytes{0x80});
    MEncoding::Clear();
    EXPECT_FALSE(MEncoding::EncodingTables[19].reverseMap.IsBuilt());
    EXPECT_EQ(Text(MEncoding::GetCodec("latin2")->GetName()), "ISO-8859-2");
    EXPECT_EQ(ToBytes(cp1252->Encode(Make(u"\u20AC"), 0)), Bytes{0x80});
}

// ---------------------------------------------------------------------------
// Whole buffers

TEST(EncodingCodec, DecodeAndEncodeBuffers)
{
    auto* ascii = MEncoding::GetCodec("");
    auto* utf8 = MEncoding::GetCodec("utf-8");
    auto* utf16 = MEncoding::GetCodec("utf-16");
    auto* greek = MEncoding::GetCodec("ISO-8859-7");
    auto* cp1252 = MEncoding::GetCodec("windows-1252");
    auto* latin2 = MEncoding::GetCodec("latin2");

    EXPECT_EQ(Units(ascii->Decode(Buffer({0xE9}))), u"\uFFE9");
    EXPECT_EQ(Units(utf8->Decode(Buffer({0xC3, 0xA9, 0x00, 0x41}))), u"\u00E9");
    EXPECT_EQ(Units(utf16->Decode(Buffer({0x41, 0x00, 0x00, 0x00, 0x42, 0x00}))), u"A");
    EXPECT_EQ(Units(utf16->Decode(Buffer({0x41, 0x00, 0x42, 0x00, 0x43}))), u"AB");
    EXPECT_EQ(Units(greek->Decode(Buffer({0xA4, 0xC1}))), u"\uFFFD\u0391");
    EXPECT_TRUE(utf8->Decode(MBuffer()).IsEmpty());

    EXPECT_EQ(ToBytes(cp1252->Encode(Make(u"\u20AC"), 0)), Bytes{0x80});
    EXPECT_EQ(latin2->Encode(Make(u"\u20AC"), 0).GetSize(), 0);
    EXPECT_EQ(ToBytes(latin2->Encode(Make(u"\u20ACa"), 1)), (Bytes{0x61, 0x00}));
    EXPECT_EQ(ToBytes(utf8->Encode(Make(u"\U0001F600A"), 0)), (Bytes{0xF0, 0x9F, 0x98, 0x80, 0x41}));
    EXPECT_EQ(ToBytes(utf8->Encode("ab", 1)), (Bytes{0x61, 0x62, 0x00}));
    EXPECT_EQ(utf8->Encode(Make(u"\u00E9"), 1).GetSize(), 3);
    EXPECT_EQ(ToBytes(utf16->Encode(Make(u"A\u20AC"), 1)), (Bytes{0x41, 0x00, 0xAC, 0x20, 0x00, 0x00}));
    EXPECT_EQ(ToBytes(utf16->Encode("A", 0)), (Bytes{0x41, 0x00}));
    // ASCII Encode folds diacritics (the 8-bit form of the text type).
    EXPECT_EQ(ToBytes(ascii->Encode(Make(u"caf\u00E9"), 1)), (Bytes{'c', 'a', 'f', 'e', 0}));
    EXPECT_EQ(ascii->Encode(MStringT<60>(), 0).GetSize(), 0);
}

TEST(EncodingCodec, UTF8StaticFormsNeedNoCodecObject)
{
    MBuffer bytes = MEncoding::UTF8Codec::EncodeText(Make(u"\u00E9t\u00E9"), 0);
    EXPECT_EQ(ToBytes(bytes), (Bytes{0xC3, 0xA9, 0x74, 0xC3, 0xA9}));
    EXPECT_EQ(Units(MEncoding::UTF8Codec::DecodeText(bytes)), u"\u00E9t\u00E9");
    // Long texts land on the heap and come back whole.
    std::u16string longText;
    for (int i = 0; i < 1000; ++i)
        longText.push_back(char16_t(0x400 + i % 200));
    EXPECT_EQ(Units(MEncoding::UTF8Codec::DecodeText(MEncoding::UTF8Codec::EncodeText(Make(longText), 0))), longText);
}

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
                    codec->WriteLine(w, text);
                }
                else
                {
                    codec->WriteText(w, text);
                }
            });
    };
    EXPECT_EQ(bytes("", Make(u"\uFFE9A"), false), (Bytes{0xE9, 0x41}));
    EXPECT_EQ(bytes("", Make(u"\u00E9"), false), (Bytes{0xE9}));
    EXPECT_EQ(bytes("utf8", Make(u"\u00E9"), true), (Bytes{0xC3, 0xA9, 0x0A}));
    EXPECT_EQ(bytes("utf8", "ab", true), (Bytes{0x61, 0x62, 0x0A}));
    EXPECT_EQ(bytes("cp1252", Make(u"\u20AC\u0416x"), true), (Bytes{0x80, 'x', 0x0A}));
    EXPECT_EQ(bytes("utf16", "A", true), (Bytes{0x41, 0x00, 0x0A, 0x00}));

    // A pair that straddles the UTF-8 writer's internal blocks stays whole.
    std::u16string text(255, u'a');
    text += u"\U0001F600";
    Bytes expected(255, 'a');
    for (uint8_t b : {0xF0, 0x9F, 0x98, 0x80})
        expected.push_back(b);
    EXPECT_EQ(bytes("utf8", Make(text), false), expected);
}

TEST(EncodingHeader, UTF16HeaderIsFFFE)
{
    auto* utf16 = MEncoding::GetCodec("utf16");
    Bytes out = Written(
        [&](MStream& s, MStreamWriter& w)
        {
            utf16->WriteHeader(s);
            utf16->WriteLine(w, "A");
        });
    EXPECT_EQ(out, (Bytes{0xFF, 0xFE, 0x41, 0x00, 0x0A, 0x00}));
    // UTF-8 writes no header.
    EXPECT_TRUE(Written([&](MStream& s, MStreamWriter&) { MEncoding::GetCodec("utf8")->WriteHeader(s); }).empty());

    auto read = [&](Bytes const& bytes)
    {
        MMemoryStream s;
        s.Write(bytes.data(), static_cast<long long>(bytes.size()));
        s.Seek(0, MStream::FromStart);
        utf16->ReadHeader(s);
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

// The registry and the reverse maps are built on first use; two threads
// getting there together must both see complete tables.
TEST(EncodingThreads, FirstUseFromSeveralThreadsSeesCompleteTables)
{
    for (int round = 0; round < 20; ++round)
    {
        MEncoding::Clear();
        constexpr int threads = 4;
        std::latch start(threads);
        std::vector<std::thread> workers;
        std::atomic<int> failures{0};
        for (int t = 0; t < threads; ++t)
        {
            workers.emplace_back(
                [&, t]
                {
                    start.arrive_and_wait();
                    const char* names[] = {"latin2", "CP1252", "KOI8-R", "greek"};
                    MEncoding::Codec* codec = MEncoding::GetCodec(names[t % 4]);
                    MStringT<60> text = codec->Decode(Buffer({0xC1, 0xE9, 0x41}));
                    if (Units(codec->Decode(codec->Encode(text, 0))) != Units(text))
                        ++failures;
                });
        }
        for (auto& w : workers)
            w.join();
        EXPECT_EQ(failures.load(), 0);
    }
}
