/*
 * Fixes the exact behaviour of the text encodings, from the raw conversion functions up to the
 * codecs picked by name. The first tests call the functions on plain arrays and record how they
 * treat broken, truncated or zero-containing input. The table tests then compare the code pages
 * with a fixture and check the reverse direction. The codec tests go through the name lookup and
 * whole buffers, and the last one lets several threads use the codecs right after a Clear, which
 * discards the reverse maps.
 */
#include "text/MEncoding.h"

#include "runtime/MException.h"
#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <atomic>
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

// One unit per input byte is room enough, since even a four-byte sequence yields only two units.
// The extra element gives empty input a real output pointer, and the returned count then trims the
// vector.
UnitVec DecodeUTF8(Bytes const& b)
{
    UnitVec u(b.size() + 1);
    u.resize(size_t(MEncoding::DecodeUTF8(b.data(), int64_t(b.size()), u.data())));
    return u;
}

// A unit needs at most three bytes, and a surrogate pair needs four for its two units, so three
// per unit covers the worst case.
Bytes EncodeUTF8(UnitVec const& u)
{
    Bytes b(3 * u.size() + 1);
    b.resize(size_t(MEncoding::EncodeUTF8(u.data(), int64_t(u.size()), b.data())));
    return b;
}

// Looks at the first name of each record only, so an alias such as latin2 gives -1.
int TableIndex(const char* firstName)
{
    for (int i = 0; i < MEncoding::TableCount; ++i)
        if (std::string(MEncoding::EncodingTables[i].names[0]) == firstName)
            return i;
    return -1;
}

MBuffer Buffer(Bytes const& bytes)
{
    MBuffer b;
    b.Allocate(static_cast<long long>(bytes.size()));
    // An empty vector may hand out a null pointer, which memcpy must not get even for zero bytes.
    if (!bytes.empty())
        std::memcpy(b.GetData(), bytes.data(), bytes.size());
    return b;
}

Bytes ToBytes(MBuffer const& b)
{
    return Bytes(b.GetData(), b.GetData() + b.GetSize());
}

} // namespace

TEST(EncodingUTF8, DecodesTheQuirkRows)
{
    // A broken sequence gives the single unit 0x0001, and the byte that broke it is used up: C3 41
    // loses its 0x41. That also holds for a zero byte, which ends the text only where a new
    // sequence could start. For the row above U+10FFFF, F7 BF BF BF spells 0x1FFFFF; less 0x10000
    // that is 0x1EFFFF, whose upper part 0x7BF gives 0xD800 + 0x7BF = 0xDFBF and whose low ten
    // bits give 0xDFFF.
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
        // Names the input bytes in a failure message, as the rows have no titles of their own.
        SCOPED_TRACE(::testing::PrintToString(c.in));
        EXPECT_EQ(DecodeUTF8(c.in), c.out);
    }
}

TEST(EncodingUTF8, EncodesTheQuirkRows)
{
    // Unpaired surrogates produce no bytes. The pair DBFF DF41 is 0x10000 + (0x3FF << 10) + 0x341
    // = 0x10FF41, just past 0x10FF00, the highest of these rows that still gets its four bytes.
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
    // Three bytes for each of the two units; the length 2 passed below leaves out the terminating
    // zero.
    uint8_t out[6];
    int64_t n = MEncoding::EncodeUTF8(text, 2, out);
    EXPECT_EQ(Bytes(out, out + n), (Bytes{0x61, 0xEF, 0xBF, 0xA9}));
}

TEST(EncodingUTF8, RoundTripsEveryScalarValue)
{
    UnitVec all;
    for (uint32_t cp = 1; cp < 0x110000; ++cp)
    {
        // These values don't survive the trip: surrogates aren't characters by themselves, U+FEFF
        // is dropped as a byte-order mark, and code points above U+10FF00 aren't written in four
        // bytes. Zero is left out by starting at 1, because it would end the text.
        if ((cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFEFF || (cp > 0x10FF00))
            continue;
        if (cp < 0x10000)
        {
            all.push_back(char16_t(cp));
        }
        else
        {
            all.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
            // Taking off 0x10000 isn't needed for the low half, since its lowest ten bits are
            // zero.
            all.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        }
    }
    EXPECT_EQ(DecodeUTF8(EncodeUTF8(all)), all);
}

TEST(EncodingASCII, UpperBytesBecomeSignedUnits)
{
    // The zero ends the text, so 0x42 is never reached and two units come back.
    const uint8_t in[] = {0x41, 0xE9, 0x00, 0x42};
    char16_t out[4];
    int64_t n = MEncoding::DecodeASCII(in, 4, out);
    EXPECT_EQ(UnitVec(out, out + n), (UnitVec{0x0041, 0xFFE9}));
}

TEST(EncodingUTF16, DecodesWholeUnitsUpToZero)
{
    // The bytes are little-endian: 3D D8 is the unit 0xD83D, which passes although no low
    // surrogate follows. The odd fifth byte is half a unit and is ignored.
    const uint8_t five[] = {0x41, 0x00, 0x3D, 0xD8, 0x42};
    char16_t out[3];
    EXPECT_EQ(MEncoding::DecodeUTF16(five, 5, out), 2);
    EXPECT_EQ(UnitVec(out, out + 2), (UnitVec{0x0041, 0xD83D}));
    const uint8_t zero[] = {0x41, 0x00, 0x00, 0x00, 0x42, 0x00};
    EXPECT_EQ(MEncoding::DecodeUTF16(zero, 6, out), 1);
    // A single byte holds no whole unit, so nothing is decoded.
    EXPECT_EQ(MEncoding::DecodeUTF16(zero, 1, out), 0);
}

// Every upper-half byte of every code page against what Python's codecs give
// (tests/kernel/fixtures/codepages_python.txt), with our documented
// deviations checked on their own.
TEST(EncodingTables, MatchPythonCodecsExceptTheListedDeviations)
{
    // The key is the record index and the byte, the value is the unit our table holds there.
    std::map<std::pair<int, int>, char16_t> deviations = {
        {{7, 0xA4}, 0xFFFD}, {{7, 0xA5}, 0xFFFD}, {{7, 0xAA}, 0xFFFD},
        {{8, 0xAF}, 0x203E}, {{8, 0xFD}, 0xFFFD}, {{8, 0xFE}, 0xFFFD},
    };
    // Record 27 leaves this whole range undefined.
    for (int b = 0x80; b < 0xA0; ++b)
        deviations[{27, b}] = 0xFFFD;

    std::ifstream fixture("fixtures/codepages_python.txt");
    // The path is relative, so the test depends on the working directory. Stopping here gives that
    // hint in place of a row count of 0.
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
            // An entry that agrees with the fixture is no longer a deviation and has to leave the
            // list, or it would hide nothing and mislead the reader.
            EXPECT_NE(expected, dev->second) << "deviation no longer differs: " << line;
            expected = dev->second;
        }
        // The record number comes from the fixture and indexes the table below, so a bad one must
        // stop the test first.
        ASSERT_GE(record, 0);
        ASSERT_LT(record, MEncoding::TableCount);
        EXPECT_EQ(MEncoding::TableUnit(MEncoding::EncodingTables[record], uint8_t(byte)), expected)
            << codec << " byte " << byteText;
        ++rows;
    }
    // 128 upper-half bytes for each record. Without this count, a shortened or empty fixture would
    // pass.
    EXPECT_EQ(rows, MEncoding::TableCount * 128);
}

TEST(EncodingTables, RecordsCarryTheirNamesInOrder)
{
    // Other tests address the records by number, so their positions are fixed here.
    EXPECT_EQ(TableIndex("KOI8-R"), 0);
    EXPECT_EQ(TableIndex("ISO-8859-2"), 2);
    EXPECT_EQ(TableIndex("windows-1252"), 19);
    EXPECT_EQ(TableIndex("Apple Roman"), 26);
    EXPECT_EQ(TableIndex("roman8"), 27);
    EXPECT_STREQ(MEncoding::EncodingTables[19].names[2], "ISO-8859-1");
    EXPECT_STREQ(MEncoding::EncodingTables[6].names[5], "iso-ir-127");
    // The seventh name is null in every record, so a walk over the names can end there.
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
    // Starting one unit later passes the euro sign alone. This code page has no byte for it, so
    // it's left out and the count is 0.
    EXPECT_EQ(MEncoding::EncodeTable(latin2, euro + 1, 1, out), 0);

    // Every defined byte of every code page encodes back to itself.
    for (auto& record : MEncoding::EncodingTables)
    {
        for (int b = 0x80; b < 0x100; ++b)
        {
            // Undefined bytes all decode to 0xFFFD and can't be told apart on the way back, so
            // they're skipped. The others must map to distinct units, or two bytes would share one
            // reverse entry and one of them would fail.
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
    // In this record 0xA4, 0xA5 and 0xAA are among the bytes that decode to 0xFFFD; the reverse
    // map keeps the lowest.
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
    // Names match in any letter case, and aliases lead to the record's first name, which is what
    // GetName returns. The empty name selects ASCII.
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
    // Codecs are shared objects, not made per call, so the addresses can be compared. The codec at
    // index 2 belongs to the record at index 2.
    EXPECT_EQ(MEncoding::GetCodec(""), &MEncoding::ASCIICodec::Instance);
    EXPECT_EQ(MEncoding::GetCodec("latin2"), &MEncoding::TableCodecs[2]);
}

TEST(EncodingCodec, EveryRecordNameFindsItsCodec)
{
    for (int i = 0; i < MEncoding::TableCount; ++i)
    {
        for (const char* name : MEncoding::EncodingTables[i].names)
        {
            // Unused name places hold null. As each name must lead to its own record's codec, no
            // name may appear in two records.
            if (name)
            {
                EXPECT_EQ(MEncoding::GetCodec(name), &MEncoding::TableCodecs[i]) << name;
            }
        }
    }
}

TEST(EncodingCodec, UnknownNamesThrowWithTheName)
{
    // The name has to match as a whole: latin is only the start of one, and the blank after latin2
    // isn't trimmed. Even ascii is unknown here, although it's what the ASCII codec calls itself.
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
    // Encoding needs the reverse map, so this call makes sure there's one for Clear to drop.
    EXPECT_EQ(ToBytes(cp1252->Encode(FromUnits(u"\u20AC"), 0)), Bytes{0x80});
    MEncoding::Clear();
    EXPECT_FALSE(MEncoding::EncodingTables[19].reverseMap.IsBuilt());
    EXPECT_EQ(Text(MEncoding::GetCodec("latin2")->GetName()), "ISO-8859-2");
    // The pointer obtained before Clear stays valid, and encoding through it builds the map again.
    EXPECT_EQ(ToBytes(cp1252->Encode(FromUnits(u"\u20AC"), 0)), Bytes{0x80});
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

    // The second argument of Encode, 0 or 1 in these checks, decides whether a terminating zero is
    // added. It's one byte for the 8-bit encodings and two for UTF-16, so the two bytes of U+00E9
    // become a size of 3. Characters the encoding can't hold are left out without an error, and
    // the terminator is still written after them.
    EXPECT_EQ(Units(ascii->Decode(Buffer({0xE9}))), u"\uFFE9");
    EXPECT_EQ(Units(utf8->Decode(Buffer({0xC3, 0xA9, 0x00, 0x41}))), u"\u00E9");
    EXPECT_EQ(Units(utf16->Decode(Buffer({0x41, 0x00, 0x00, 0x00, 0x42, 0x00}))), u"A");
    EXPECT_EQ(Units(utf16->Decode(Buffer({0x41, 0x00, 0x42, 0x00, 0x43}))), u"AB");
    EXPECT_EQ(Units(greek->Decode(Buffer({0xA4, 0xC1}))), u"\uFFFD\u0391");
    EXPECT_TRUE(utf8->Decode(MBuffer()).IsEmpty());

    EXPECT_EQ(ToBytes(cp1252->Encode(FromUnits(u"\u20AC"), 0)), Bytes{0x80});
    EXPECT_EQ(latin2->Encode(FromUnits(u"\u20AC"), 0).GetSize(), 0);
    EXPECT_EQ(ToBytes(latin2->Encode(FromUnits(u"\u20ACa"), 1)), (Bytes{0x61, 0x00}));
    EXPECT_EQ(ToBytes(utf8->Encode(FromUnits(u"\U0001F600A"), 0)), (Bytes{0xF0, 0x9F, 0x98, 0x80, 0x41}));
    EXPECT_EQ(ToBytes(utf8->Encode("ab", 1)), (Bytes{0x61, 0x62, 0x00}));
    EXPECT_EQ(utf8->Encode(FromUnits(u"\u00E9"), 1).GetSize(), 3);
    EXPECT_EQ(ToBytes(utf16->Encode(FromUnits(u"A\u20AC"), 1)), (Bytes{0x41, 0x00, 0xAC, 0x20, 0x00, 0x00}));
    EXPECT_EQ(ToBytes(utf16->Encode("A", 0)), (Bytes{0x41, 0x00}));
    // ASCII Encode folds diacritics (the 8-bit form of the text type).
    EXPECT_EQ(ToBytes(ascii->Encode(FromUnits(u"caf\u00E9"), 1)), (Bytes{'c', 'a', 'f', 'e', 0}));
    EXPECT_EQ(ascii->Encode(MStringT<60>(), 0).GetSize(), 0);
}

TEST(EncodingCodec, UTF8StaticFormsNeedNoCodecObject)
{
    MBuffer bytes = MEncoding::UTF8Codec::EncodeText(FromUnits(u"\u00E9t\u00E9"), 0);
    EXPECT_EQ(ToBytes(bytes), (Bytes{0xC3, 0xA9, 0x74, 0xC3, 0xA9}));
    EXPECT_EQ(Units(MEncoding::UTF8Codec::DecodeText(bytes)), u"\u00E9t\u00E9");
    // Long texts land on the heap and come back whole.
    std::u16string longText;
    // The units run through 0x400 to 0x4C7, which take two bytes each, so the encoded form is 2000
    // bytes long.
    for (int i = 0; i < 1000; ++i)
        longText.push_back(char16_t(0x400 + i % 200));
    EXPECT_EQ(Units(MEncoding::UTF8Codec::DecodeText(MEncoding::UTF8Codec::EncodeText(FromUnits(longText), 0))),
              longText);
}

// The registry and the reverse maps are built on first use; two threads
// getting there together must both see complete tables.
TEST(EncodingThreads, FirstUseFromSeveralThreadsSeesCompleteTables)
{
    for (int round = 0; round < 20; ++round)
    {
        // Drops what the last round built, so each round tests a first use again. It runs while no
        // worker exists: the earlier ones have been joined and the new ones haven't started.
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
                    // Holds every worker until all four have arrived, so that their lookups
                    // overlap.
                    start.arrive_and_wait();
                    const char* names[] = {"latin2", "CP1252", "KOI8-R", "greek"};
                    MEncoding::Codec* codec = MEncoding::GetCodec(names[t % 4]);
                    MStringT<60> text = codec->Decode(Buffer({0xC1, 0xE9, 0x41}));
                    // An unfinished reverse map would leave characters out while encoding, and the
                    // text decoded from that would differ from the first one.
                    if (Units(codec->Decode(codec->Encode(text, 0))) != Units(text))
                        ++failures;
                });
        }
        for (auto& w : workers)
            w.join();
        EXPECT_EQ(failures.load(), 0);
    }
}
