/*
 * Tests a value that holds an integer of four widths, a float, a double, a text or a byte buffer,
 * plain or compressed. The first half covers conversions between these kinds, copying and
 * comparison. The second half covers the compact binary form, a tag byte followed by a body, with
 * exact bytes in both directions, round trips and damaged input. Small helpers save a variant to
 * bytes, load one from bytes and read its buffer out, so that most tests are tables of cases run
 * through one loop.
 */
#include "data/MVariant.h"

#include "streams/MCompressionStreamFixtures.h"
#include "streams/MMemoryStream.h"
#include "streams/MStreamTestSupport.h"
#include "streams/MStreamWriter.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// The writer collects bytes before passing them on, so it must be flushed before the stream's
// content is read.
ByteVector Saved(MVariant const& v)
{
    MMemoryStream stream;
    MStreamWriter writer(stream);
    v.Save(writer);
    writer.Flush();
    return Content(stream);
}

// A buffer that owns a copy of the bytes.
MBuffer BufferOf(ByteVector const& bytes)
{
    MBuffer b;
    b.Allocate(static_cast<long long>(bytes.size()));
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(b.GetData(), bytes.data(), bytes.size());
    return b;
}

// Loads from position 0 and optionally reports the position after the value. The source buffer
// ends with this function, so a returned variant that still pointed into it would be left without
// its bytes.
MVariant Loaded(ByteVector const& bytes, long long* end = nullptr)
{
    MBuffer b = BufferOf(bytes);
    MVariant v;
    long long next = v.Load(b, 0);
    if (end)
        *end = next;
    return v;
}

// Also checks that the returned count equals what reached the stream. The default maximum sets no
// practical limit.
ByteVector GetBufferBytes(MVariant const& v, char inflate, char hex, long long max = LLONG_MAX)
{
    MMemoryStream out;
    long long n = v.GetBuffer(out, inflate, hex, max);
    EXPECT_EQ(n, out.GetSize());
    return Content(out);
}

} // namespace

TEST(Variant, NewVariantIsAnEmptyString)
{
    MVariant v;
    EXPECT_EQ(v.GetType(), MVariant::String);
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(Text(v.GetString()), "");
    EXPECT_EQ(v.GetInt32(), 0);
    // Emptiness is not the same as zero: a number 0 counts as a value, while the new variant's
    // empty text does not, though both read as 0.
    EXPECT_FALSE(MVariant(0).IsEmpty());
}

TEST(Variant, SettingAValueSetsItsKind)
{
    // The argument's C++ type picks the kind, so the suffixes and casts matter: 5LL gives Int64
    // and a plain 5 gives Int32.
    struct
    {
        MVariant v;
        MVariant::Type kind;
    } const cases[] = {
        {MVariant(5LL), MVariant::Int64},      {MVariant(5), MVariant::Int32},
        {MVariant(short(5)), MVariant::Int16}, {MVariant(static_cast<signed char>(5)), MVariant::Int8},
        {MVariant(1.5f), MVariant::Float},     {MVariant(1.5), MVariant::Double},
        {MVariant("x"), MVariant::String},     {MVariant(MStringT<60>("y")), MVariant::String},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.v.GetType(), c.kind);
    MVariant v;
    v = 3.25;
    EXPECT_EQ(v.GetType(), MVariant::Double);
    v = "text";
    EXPECT_EQ(Text(v.GetString()), "text");
}

TEST(Variant, IntegerConversionsFollowTheTable)
{
    // The 8-bit column follows a rule of its own: wider integers and floating values read as 1 or
    // 0 for nonzero or zero, so 1000 gives 1, while a text gives the low byte of its number, so
    // "300" gives 300 - 256 = 44. The other columns keep the low bits, so 0x123456789 reads as
    // 0x6789 in 16 bits. Halves round to the even neighbour (2.5 to 2, 3.5 to 4), and 1e-11
    // already counts as zero. Text is read up to the first character that does not fit, and a
    // leading plus or space gives 0.
    struct
    {
        const char* name;
        MVariant v;
        long long i8, i16, i32, i64;
    } const cases[] = {
        {"Int32 1000", MVariant(1000), 1, 1000, 1000, 1000},
        {"Int64 0x123456789", MVariant(0x123456789LL), 1, 0x6789, 0x23456789, 0x123456789LL},
        {"Int16 -2", MVariant(short(-2)), 1, -2, -2, -2},
        {"Int8 -3", MVariant(static_cast<signed char>(-3)), -3, -3, -3, -3},
        {"Int32 0", MVariant(0), 0, 0, 0, 0},
        {"Double 0.5", MVariant(0.5), 1, 0, 0, 0},
        {"Double 1e-11", MVariant(1e-11), 0, 0, 0, 0},
        {"Double 2.5", MVariant(2.5), 1, 2, 2, 2},
        {"Double 3.5", MVariant(3.5), 1, 4, 4, 4},
        {"Double -2.5", MVariant(-2.5), 1, -2, -2, -2},
        {"Float 70000.4", MVariant(70000.4f), 1, 70000 - 65536, 70000, 70000},
        {"Double 1e10", MVariant(1e10), 1, static_cast<short>(10000000000LL & 0xFFFF), 1410065408, 10000000000LL},
        {"String 300", MVariant("300"), 44, 300, 300, 300},
        {"String -12abc", MVariant("-12abc"), -12, -12, -12, -12},
        {"String +5", MVariant("+5"), 0, 0, 0, 0},
        {"String  5", MVariant(" 5"), 0, 0, 0, 0},
        {"String 99999999999", MVariant("99999999999"), static_cast<signed char>(99999999999LL & 0xFF),
         static_cast<short>(99999999999LL & 0xFFFF), static_cast<int>(99999999999LL & 0xFFFFFFFF), 99999999999LL},
    };
    for (auto const& c : cases)
    {
        EXPECT_EQ(c.v.GetInt8(), c.i8) << c.name;
        EXPECT_EQ(c.v.GetInt16(), c.i16) << c.name;
        EXPECT_EQ(c.v.GetInt32(), c.i32) << c.name;
        EXPECT_EQ(c.v.GetInt64(), c.i64) << c.name;
    }
}

TEST(Variant, SixtyFourBitReadsOfFloatingValuesKeepSixtyFourBits)
{
    EXPECT_EQ(MVariant(1e10).GetInt64(), 10000000000LL);
    EXPECT_EQ(MVariant(-1e10f).GetInt64(), -10000000000LL);
    // Values beyond the 64-bit range stop at its nearest end instead of wrapping, and a NaN reads
    // as 0. Narrower reads then cut that result, as the last line shows.
    EXPECT_EQ(MVariant(1e300).GetInt64(), LLONG_MAX);
    EXPECT_EQ(MVariant(-1e300).GetInt64(), LLONG_MIN);
    EXPECT_EQ(MVariant(std::numeric_limits<double>::quiet_NaN()).GetInt64(), 0);
    EXPECT_EQ(MVariant(std::numeric_limits<double>::infinity()).GetInt32(), -1); // low 32 bits of LLONG_MAX
}

TEST(Variant, FloatingConversions)
{
    // A comma works as the decimal separator, and text after the number, such as a unit, is
    // ignored. A byte buffer has no numeric value and reads as 0.
    EXPECT_DOUBLE_EQ(MVariant("1,5").GetDouble(), 1.5);
    EXPECT_FLOAT_EQ(MVariant("2.25 dB").GetFloat(), 2.25f);
    EXPECT_DOUBLE_EQ(MVariant(short(-7)).GetDouble(), -7.0);
    EXPECT_FLOAT_EQ(MVariant(0.1).GetFloat(), 0.1f);
    MVariant bytes;
    bytes.SetBuffer("ab", 2, 0);
    EXPECT_EQ(bytes.GetDouble(), 0.0);
    EXPECT_EQ(bytes.GetInt32(), 0);
}

TEST(Variant, TextForms)
{
    // A float is written with six decimals, so 0.1f gives "0.100000"; a double gets up to twelve
    // significant digits without trailing zeros. A byte buffer becomes "$" followed by its base64
    // text.
    struct
    {
        MVariant v;
        const char* text;
    } const cases[] = {
        {MVariant(-5), "-5"},   {MVariant(LLONG_MIN + 1), "-9223372036854775807"}, {MVariant(0.1f), "0.100000"},
        {MVariant(0.1), "0.1"}, {MVariant(1.0 / 3.0), "0.333333333333"},           {MVariant("plain"), "plain"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Text(c.v.GetString()), c.text);
    MVariant bytes;
    bytes.SetBuffer("abc", 3, 0);
    EXPECT_EQ(Text(bytes.GetString()), "$YWJj");
    MStringT<60> out;
    bytes.Get(out);
    EXPECT_EQ(Text(out), "$YWJj");
}

TEST(Variant, AppendStringTurnsOtherKindsIntoText)
{
    MVariant v("ab");
    v.AppendString("cd");
    EXPECT_EQ(Text(v.GetString()), "abcd");
    // Appending to a number or a buffer drops the old value instead of converting it: 42 followed
    // by "x" gives "x". Only a variant that already holds text is extended.
    MVariant n(42);
    n.AppendString("x");
    EXPECT_EQ(n.GetType(), MVariant::String);
    EXPECT_EQ(Text(n.GetString()), "x");
    MVariant b;
    b.SetBuffer("zz", 2, 0);
    b.AppendString("y");
    EXPECT_EQ(b.GetType(), MVariant::String);
    EXPECT_EQ(b.GetBytes(), nullptr);
}

TEST(Variant, SetBufferStoresPlainOrCompressedBytes)
{
    MVariant empty;
    // With a size of zero the result is an empty text and not an empty buffer, even when
    // compression is asked for.
    empty.SetBuffer("abc", 0, 1);
    EXPECT_EQ(empty.GetType(), MVariant::String);
    EXPECT_TRUE(empty.IsEmpty());

    MVariant one;
    one.SetBuffer("a", 1, 1);
    ASSERT_EQ(one.GetType(), MVariant::Buffer);
    EXPECT_TRUE(one.IsCompressed());
    namespace F = CompressionFixtures;
    EXPECT_EQ(ByteVector(one.GetBytes()->GetData(), one.GetBytes()->GetData() + one.GetBytes()->GetSize()),
              ByteVector(F::ZlibOneByteLevel9, F::ZlibOneByteLevel9 + F::ZlibOneByteLevel9Size));
    // Bytes stored compressed come back inflated even though the inflate argument is 0; that
    // argument matters for text, as the base64 test below shows.
    EXPECT_EQ(GetBufferBytes(one, 0, 0), BytesFrom("a"));

    // The pattern repeats every 251 bytes, so it must shrink to under a tenth of its size. The
    // last check reads with a maximum of 70000, which counts inflated bytes and not stored ones.
    ByteVector big(200000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<unsigned char>(i % 251);
    MVariant large;
    large.SetBuffer(big.data(), static_cast<long long>(big.size()), 1);
    EXPECT_LT(large.GetBytes()->GetSize(), 20000);
    EXPECT_EQ(GetBufferBytes(large, 0, 0), big);
    EXPECT_EQ(GetBufferBytes(large, 0, 0, 70000), ByteVector(big.begin(), big.begin() + 70000));
}

TEST(Variant, GetBufferOfTextDecodesBase64OrHexadecimal)
{
    // With hex set, a leading "$" marks base64 and other text is read as hexadecimal; without it
    // the whole text is base64, so the "$" spoils it and nothing comes out. With inflate set,
    // decoded bytes that form a zlib stream are inflated, and others are returned as decoded.
    struct
    {
        const char* text;
        char inflate, hex;
        ByteVector bytes;
    } const cases[] = {
        {"$YWJj", 0, 1, BytesFrom("abc")},
        {"$YWJj", 1, 1, BytesFrom("abc")}, // not a zlib stream: the decoded bytes
        {"616263", 0, 1, BytesFrom("abc")},
        {"$YWJj", 0, 0, {}}, // "$" is no base64 character
        {"YWJj", 0, 0, BytesFrom("abc")},
        {"$eNpLBAAAYgBi", 1, 1, BytesFrom("a")}, // base64 of the zlib stream of "a"
        {"$eNpLBAAAYgBi", 0, 1, {0x78, 0xDA, 0x4B, 0x04, 0x00, 0x00, 0x62, 0x00, 0x62}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(GetBufferBytes(MVariant(c.text), c.inflate, c.hex), c.bytes) << c.text;
    // The maximum counts decoded bytes, so 2 yields "ab" from four hexadecimal digits.
    EXPECT_EQ(GetBufferBytes(MVariant("616263"), 0, 1, 2), BytesFrom("ab"));
    MMemoryStream out;
    ExpectRaises([&] { MVariant(3).GetBuffer(out, 0, 0, 10); }, "Not a buffer variant.", 0);
    ExpectRaises([&] { MVariant(3.0f).GetBuffer(out, 0, 0, 10); }, "Not a buffer variant.", 0);
}

TEST(Variant, DamagedCompressedBufferRaisesTheStreamsMessage)
{
    // The tag z, a four-byte count of 3 and three bytes that are no zlib stream. Loading does not
    // inspect the content, so the error appears only when the buffer is read. Unlike text that
    // merely might be compressed, these bytes have no fallback.
    MVariant v = Loaded({'z', 3, 0, 0, 0, 'a', 'b', 'c'});
    ASSERT_TRUE(v.IsCompressed());
    MMemoryStream out;
    ExpectRaises([&] { v.GetBuffer(out, 0, 0, 100); }, "Source compressed stream has invalid content.", 256);
}

TEST(Variant, CopiesOwnTheirBytes)
{
    MVariant a;
    a.SetBuffer("xyz", 3, 0);
    MVariant b;
    b.SetBuffer("q", 1, 0);
    b = a;
    EXPECT_NE(a.GetBytes(), b.GetBytes());
    // Replacing the bytes of a after the assignment must leave b with the old ones.
    a.SetBuffer("changed", 7, 0);
    EXPECT_EQ(GetBufferBytes(b, 0, 0), BytesFrom("xyz"));
    MVariant c(b);
    EXPECT_NE(c.GetBytes(), b.GetBytes());
    EXPECT_EQ(GetBufferBytes(c, 0, 0), BytesFrom("xyz"));
    // Assignment to itself must not release the bytes before they have been copied.
    c = c;
    EXPECT_EQ(GetBufferBytes(c, 0, 0), BytesFrom("xyz"));
    MVariant moved(std::move(c));
    EXPECT_EQ(GetBufferBytes(moved, 0, 0), BytesFrom("xyz"));
    // The moved-from variant is read on purpose: it must be back to the text kind and no longer a
    // buffer.
    EXPECT_EQ(c.GetType(), MVariant::String);
}

TEST(Variant, CompareGivesTheSign)
{
    // Several cases fail if the comparison takes a shortcut. INT_MIN - 1 wraps to a positive
    // number in 32 bits, and 2^60 + 1 equals 2^60 once both are doubles. A difference of 1e-11
    // counts as equal, one of 1e-9 does not. A text against a number compares as text, so "10"
    // comes before 9 because "1" sorts before "9".
    struct
    {
        const char* name;
        MVariant a, b;
        int sign;
    } const cases[] = {
        {"Int32 wrap", MVariant(INT_MIN), MVariant(1), -1},
        {"Int32 wrap back", MVariant(INT_MAX), MVariant(-1), 1},
        {"Int64", MVariant(LLONG_MIN), MVariant(LLONG_MAX), -1},
        {"Int16", MVariant(short(-30000)), MVariant(short(30000)), -1},
        {"Int8 equal", MVariant(static_cast<signed char>(7)), MVariant(static_cast<signed char>(7)), 0},
        {"Int64 against Int8", MVariant(5LL), MVariant(static_cast<signed char>(5)), 0},
        {"large Int64 against Int32", MVariant((1LL << 60) + 1), MVariant(1 << 30), 1},
        {"Int64 near each other", MVariant((1LL << 60) + 1), MVariant(1LL << 60), 1},
        {"Int32 against Double", MVariant(2), MVariant(2.00000000001), 0},
        {"Double tolerance", MVariant(1.0), MVariant(1.0 + 1e-9), -1},
        {"Float", MVariant(1.5f), MVariant(1.25f), 1},
        {"text 10 against Int32 9", MVariant("10"), MVariant(9), -1},
        {"texts case-sensitive", MVariant("Gain"), MVariant("gain"), -1},
        {"texts without diacritics", MVariant(FromUnits(u"\u00E9")), MVariant("e"), 0},
        {"shorter text first", MVariant("ab"), MVariant("abc"), -1},
    };
    for (auto const& c : cases)
    {
        int r = c.a.Compare(c.b);
        // Only the sign is compared, since the size of the result is not promised; the reversed
        // call must give the opposite sign, or sorting by Compare would be inconsistent.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.name;
        int back = c.b.Compare(c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.name << " (reversed)";
    }
}

TEST(Variant, BuffersCompareBySizeThenBytes)
{
    MVariant shorter, longer, other, empty1, empty2;
    shorter.SetBuffer("zz", 2, 0);
    longer.SetBuffer("aaa", 3, 0);
    other.SetBuffer("zy", 2, 0);
    // These are loaded from a tag and a zero count because SetBuffer with size zero would give a
    // text instead.
    empty1 = Loaded({'b', 0, 0, 0, 0});
    empty2 = Loaded({'b', 0, 0, 0, 0});
    // Size decides before content: "zz" comes before "aaa" although z is the greater byte.
    EXPECT_LT(shorter.Compare(longer), 0);
    EXPECT_GT(shorter.Compare(other), 0);
    EXPECT_EQ(empty1.Compare(empty2), 0);
    EXPECT_TRUE(empty1.IsEmpty());
    MVariant text("$eno=");
    EXPECT_EQ(shorter.Compare(text), 0); // a buffer against a text compares base64 texts
}

// ---------------------------------------------------------------------------
// Compact binary form

TEST(VariantForm, SavesTheseBytes)
{
    MVariant bufferAB;
    unsigned char ab[] = {0xAB, 0xCD};
    bufferAB.SetBuffer(ab, 2, 0);
    MVariant compressed;
    compressed.SetBuffer("a", 1, 1);
    // Integers take the narrowest width that holds the value, whatever their kind: 127 fits one
    // byte, 128 needs two. The tag is the digit 1, 2, 4 or 8 for the width, and the body is
    // little-endian, so 300 (0x012C) is saved as 32 2C 01. Plain ASCII text gets the tag s and a
    // closing zero; other text gets u and a four-byte count of UTF-8 bytes, not characters, which
    // makes it 5 for the four letters with an accent.
    struct
    {
        const char* name;
        MVariant v;
        ByteVector bytes;
    } const cases[] = {
        {"Int32 300", MVariant(300), {0x32, 0x2C, 0x01}},
        {"Int64 2^40", MVariant(1099511627776LL), {0x38, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}},
        {"Int16 127", MVariant(short(127)), {0x31, 0x7F}},
        {"Int16 128", MVariant(short(128)), {0x32, 0x80, 0x00}},
        {"Int32 -128", MVariant(-128), {0x31, 0x80}},
        {"Int32 -129", MVariant(-129), {0x32, 0x7F, 0xFF}},
        {"Int64 -2^31", MVariant(-2147483648LL), {0x34, 0x00, 0x00, 0x00, 0x80}},
        {"Int64 -2^31-1", MVariant(-2147483649LL), {0x38, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"Int8 -1", MVariant(static_cast<signed char>(-1)), {0x31, 0xFF}},
        {"Float 1", MVariant(1.0f), {0x66, 0x00, 0x00, 0x80, 0x3F}},
        {"Double -2", MVariant(-2.0), {0x64, 0, 0, 0, 0, 0, 0, 0x00, 0xC0}},
        {"literal abc", MVariant("abc"), {0x73, 0x61, 0x62, 0x63, 0x00}},
        {"16-bit abc", MVariant(FromUnits(u"abc")), {0x73, 0x61, 0x62, 0x63, 0x00}},
        {"empty text", MVariant(), {0x73, 0x00}},
        {"euro sign", MVariant(FromUnits(u"\u20AC")), {0x75, 0x03, 0x00, 0x00, 0x00, 0xE2, 0x82, 0xAC}},
        {"accented text below 256",
         MVariant(FromUnits(u"Caf\u00E9")),
         {0x75, 0x05, 0x00, 0x00, 0x00, 0x43, 0x61, 0x66, 0xC3, 0xA9}},
        {"degree sign", MVariant(FromUnits(u"\u00B0")), {0x75, 0x02, 0x00, 0x00, 0x00, 0xC2, 0xB0}},
        {"surrogate pair", MVariant(FromUnits(u"\U0001F600")), {0x75, 0x04, 0x00, 0x00, 0x00, 0xF0, 0x9F, 0x98, 0x80}},
        {"buffer AB CD", bufferAB, {0x62, 0x02, 0x00, 0x00, 0x00, 0xAB, 0xCD}},
        {"compressed a",
         compressed,
         {0x7A, 0x09, 0x00, 0x00, 0x00, 0x78, 0xDA, 0x4B, 0x04, 0x00, 0x00, 0x62, 0x00, 0x62}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Saved(c.v), c.bytes) << c.name;
}

TEST(VariantForm, LoadsTheseBytes)
{
    // An s text with a byte above 127 is still accepted, each byte becoming the character of the
    // same number, so E9 reads as U+00E9, although saving now uses the u form for it. A byte-order
    // mark is left out of the text but still counts as consumed, so the end position covers it.
    struct
    {
        const char* name;
        ByteVector bytes;
        MVariant::Type kind;
        long long integer;
        std::u16string text;
    } const cases[] = {
        {"Int8", {0x31, 0xFB}, MVariant::Int8, -5, u""},
        {"Int16", {0x32, 0x2C, 0x01}, MVariant::Int16, 300, u""},
        {"Int32", {0x34, 0x00, 0x00, 0x00, 0x80}, MVariant::Int32, INT_MIN, u""},
        {"Int64", {0x38, 0, 0, 0, 0, 0, 1, 0, 0}, MVariant::Int64, 1099511627776LL, u""},
        {"ASCII text", {0x73, 'a', 'b', 0x00}, MVariant::String, 0, u"ab"},
        {"old 8-bit text", {0x73, 'C', 'a', 'f', 0xE9, 0x00}, MVariant::String, 0, u"Caf\u00E9"},
        {"UTF-8 text", {0x75, 0x05, 0, 0, 0, 'C', 'a', 'f', 0xC3, 0xA9}, MVariant::String, 0, u"Caf\u00E9"},
        {"UTF-8 byte-order mark dropped", {0x75, 0x04, 0, 0, 0, 0xEF, 0xBB, 0xBF, 'x'}, MVariant::String, 0, u"x"},
        {"empty UTF-8 text", {0x75, 0, 0, 0, 0}, MVariant::String, 0, u""},
    };
    for (auto const& c : cases)
    {
        long long end = 0;
        MVariant v = Loaded(c.bytes, &end);
        EXPECT_EQ(end, static_cast<long long>(c.bytes.size())) << c.name;
        EXPECT_EQ(v.GetType(), c.kind) << c.name;
        if (c.kind == MVariant::String)
            EXPECT_EQ(Units(v.GetString()), c.text) << c.name;
        else
            EXPECT_EQ(v.GetInt64(), c.integer) << c.name;
    }
    MVariant f = Loaded({0x66, 0x00, 0x00, 0xC0, 0x3F});
    EXPECT_EQ(f.GetType(), MVariant::Float);
    EXPECT_EQ(f.GetFloat(), 1.5f);
    MVariant d = Loaded({0x64, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F});
    EXPECT_EQ(d.GetType(), MVariant::Double);
    EXPECT_EQ(d.GetDouble(), 1.5);
}

TEST(VariantForm, LoadsBuffersOfEveryWidth)
{
    // The capital tags carry an eight-byte count where the small ones have four. The data starts
    // at position 9 instead of 5.
    struct
    {
        ByteVector bytes;
        bool compressed;
    } const cases[] = {
        {{'b', 2, 0, 0, 0, 0xAB, 0xCD}, false},
        {{'z', 2, 0, 0, 0, 0xAB, 0xCD}, true},
        {{'B', 2, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0xCD}, false},
        {{'Z', 2, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0xCD}, true},
    };
    for (auto const& c : cases)
    {
        long long end = 0;
        MVariant v = Loaded(c.bytes, &end);
        EXPECT_EQ(end, static_cast<long long>(c.bytes.size()));
        ASSERT_EQ(v.GetType(), MVariant::Buffer);
        EXPECT_EQ(v.IsCompressed(), c.compressed);
        // The variant must hold its own copy here, because the buffer it was loaded from is
        // already gone.
        EXPECT_FALSE(v.GetBytes()->IsAttached());
        EXPECT_EQ(ByteVector(v.GetBytes()->GetData(), v.GetBytes()->GetData() + 2), (ByteVector{0xAB, 0xCD}));
    }
}

TEST(VariantForm, SaveThenLoadKeepsTheValue)
{
    MVariant big;
    ByteVector bytes(5000, 0x5A);
    big.SetBuffer(bytes.data(), 5000, 0);
    MVariant values[] = {MVariant(0),
                         MVariant(LLONG_MIN),
                         MVariant(LLONG_MAX),
                         MVariant(-32769),
                         MVariant(3.14159f),
                         MVariant(-1e300),
                         MVariant(FromUnits(u"Stra\u00DFe \u00FCber \u20AC")),
                         MVariant(FromUnits(std::u16string(300, u'\u00E4'))),
                         big};
    // The values are written back to back without separators, so each Load must return exactly
    // where the next value starts; one wrong position would spoil all that follow.
    MMemoryStream stream;
    MStreamWriter writer(stream, 64); // small, so that the writer flushes on the way
    for (auto const& v : values)
        v.Save(writer);
    writer.Flush();
    MBuffer all = stream.GetMBufferAndDetach();
    long long pos = 0;
    for (auto const& v : values)
    {
        MVariant back;
        pos = back.Load(all, pos);
        // Compared by value and text and not by kind, because the narrowest width is saved:
        // MVariant(0) goes in as Int32 and comes back as Int8.
        EXPECT_EQ(back.Compare(v), 0) << Text(v.GetString());
        EXPECT_EQ(Units(back.GetString()), Units(v.GetString()));
    }
    EXPECT_EQ(pos, all.GetSize());
}

TEST(VariantForm, NarrowestWidthComesBack)
{
    // The original width is not part of the saved form, so code that needs a certain integer kind
    // after loading must ask for that width and not rely on GetType.
    MVariant v = Loaded(Saved(MVariant(5LL)));
    EXPECT_EQ(v.GetType(), MVariant::Int8);
    EXPECT_EQ(v.GetInt64(), 5);
    EXPECT_EQ(Loaded(Saved(MVariant(short(128)))).GetType(), MVariant::Int16);
    EXPECT_EQ(Loaded(Saved(MVariant(-2147483648LL))).GetType(), MVariant::Int32);
}

TEST(VariantForm, TruncatedOrHostileBytesRaise)
{
    // Each body is cut short, has an impossible count or has an unknown tag. The wide count
    // 0x7FFFFFFFFFFFFFF8 is chosen so that adding it to the data's start at 9 overflows 64 bits. A
    // count of FF FF FF FF is read as -1 and refused like one that is too large.
    struct
    {
        const char* name;
        ByteVector bytes;
        const char* message;
    } const cases[] = {
        {"nothing", {}, "Data range not available."},
        {"Int8 body missing", {'1'}, "Data range not available."},
        {"Int16 body short", {'2', 0x01}, "Data range not available."},
        {"Int32 body short", {'4', 1, 2, 3}, "Data range not available."},
        {"Int64 body short", {'8', 1, 2, 3, 4, 5, 6, 7}, "Data range not available."},
        {"Float body short", {'f', 0, 0}, "Data range not available."},
        {"Double body short", {'d', 0, 0, 0, 0, 0, 0, 0}, "Data range not available."},
        {"text without terminator", {'s', 'a', 'b'}, "Not a terminated string for GetStringLength."},
        {"text tag alone", {'s'}, "Not a terminated string for GetStringLength."},
        {"UTF-8 count missing", {'u', 1, 0}, "Data range not available."},
        {"UTF-8 count past the end", {'u', 5, 0, 0, 0, 'a'}, "Data range not available."},
        {"UTF-8 negative count", {'u', 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, "Data range not available."},
        {"UTF-8 huge count", {'u', 0xFF, 0xFF, 0xFF, 0x7F}, "Data range not available."},
        {"buffer count missing", {'b', 1, 0, 0}, "Data range not available."},
        {"buffer negative count", {'b', 0xFE, 0xFF, 0xFF, 0xFF, 1, 2}, "Data range not available."},
        {"buffer count past the end", {'z', 3, 0, 0, 0, 1, 2}, "Data range not available."},
        {"wide buffer count missing", {'B', 1, 0, 0, 0, 0, 0, 0}, "Data range not available."},
        {"wide buffer huge count",
         {'B', 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1},
         "Data range not available."},
        {"wide buffer negative count", {'Z', 0, 0, 0, 0, 0, 0, 0, 0x80, 1}, "Data range not available."},
        {"unknown tag", {'x', 0, 0, 0, 0}, "Unknown variant type."},
        {"zero tag", {0}, "Unknown variant type."},
    };
    for (auto const& c : cases)
    {
        MBuffer b = BufferOf(c.bytes);
        // The variant starts with a known value, so the checks after the failure can show that a
        // failed Load leaves both kind and value untouched.
        MVariant v(77);
        ExpectRaises([&] { v.Load(b, 0); }, c.message, 0);
        EXPECT_EQ(v.GetType(), MVariant::Int32) << c.name << ": the variant was changed";
        EXPECT_EQ(v.GetInt32(), 77) << c.name;
    }
}

TEST(VariantForm, PositionsOutsideTheBufferRaise)
{
    MBuffer b = BufferOf({'1', 5});
    MVariant v;
    // Position 2 equals the size and must fail too, since even the tag needs one byte.
    for (long long pos : {-1LL, 2LL, 3LL, LLONG_MAX, LLONG_MIN})
        ExpectRaises([&] { v.Load(b, pos); }, "Data range not available.", 0);
    EXPECT_EQ(v.Load(b, 0), 2);
    // A buffer that claims to be huge (borrowed view): the checks, not the
    // size, keep the reads inside.
    unsigned char bytes[] = {'4', 1, 2};
    MBuffer view;
    view.Attach(bytes, 3);
    // The tag asks for four bytes and only two follow it.
    ExpectRaises([&] { v.Load(view, 0); }, "Data range not available.", 0);
}
