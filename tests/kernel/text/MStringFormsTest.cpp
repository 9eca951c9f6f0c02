// The byte and stream forms of the text type.

#include "text/MString.h"

#include "streams/MStreamTestSupport.h"
#include "streams/MStreamWriter.h"
#include "data/MVariant.h"
#include "streams/MMemoryStream.h"

namespace
{

template <typename Body>
ByteVector Written(Body&& body)
{
    MMemoryStream stream;
    MStreamWriter writer(stream);
    body(writer);
    // Flush has to come before Content, so that bytes the writer may still hold are in the stream
    // when it is read.
    writer.Flush();
    return Content(stream);
}

ByteVector BytesOf(MBuffer const& b)
{
    return ByteVector(b.GetData(), b.GetData() + b.GetSize());
}

} // namespace

TEST(StringForms, SaveWithSizeWritesCountThenBytes)
{
    EXPECT_EQ(Written([](MStreamWriter& w) { MStringT<60>("abc").SaveWithSize<int, MStreamWriter>(w); }),
              (ByteVector{0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63}));
    EXPECT_EQ(Written([](MStreamWriter& w) { FromUnits(u"abc").SaveWithSize<int, MStreamWriter>(w); }),
              (ByteVector{0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63}));
    EXPECT_EQ(Written([](MStreamWriter& w) { FromUnits(u"\u00E9").SaveWithSize<int, MStreamWriter>(w); }),
              (ByteVector{0x02, 0x00, 0x00, 0x00, 0xC3, 0xA9}));
    EXPECT_EQ(Written([](MStreamWriter& w) { MStringT<60>().SaveWithSize<int, MStreamWriter>(w); }),
              (ByteVector{0x00, 0x00, 0x00, 0x00}));
}

// The second argument decides on a closing zero byte. U+1F600 is held as two units, a surrogate
// pair, which must be joined into one four-byte sequence.
TEST(StringForms, SaveWritesLiteralBytesOrUTF8)
{
    EXPECT_EQ(Written([](MStreamWriter& w) { MStringT<60>("ab").Save(w, 1); }), (ByteVector{'a', 'b', 0}));
    EXPECT_EQ(Written([](MStreamWriter& w) { FromUnits(u"a\u20AC").Save(w, 0); }), (ByteVector{'a', 0xE2, 0x82, 0xAC}));
    EXPECT_EQ(Written([](MStreamWriter& w) { FromUnits(u"\U0001F600").Save(w, 1); }),
              (ByteVector{0xF0, 0x9F, 0x98, 0x80, 0}));
}

TEST(StringForms, SaveASCIIRemovesDiacritics)
{
    EXPECT_EQ(Written([](MStreamWriter& w) { FromUnits(u"caf\u00E9\u0416").SaveASCII(w, 1); }),
              (ByteVector{'c', 'a', 'f', 'e', 0x16, 0}));
}

TEST(StringForms, ASCIIOfALiteralLendsItsBytes)
{
    static char const literal[] = "plain";
    MStringT<60> text(literal);
    // The buffer points at the literal itself, so size 6 can take in the literal's own closing
    // zero.
    MBuffer withZero = text.GetASCII(1);
    EXPECT_TRUE(withZero.IsAttached());
    EXPECT_EQ(reinterpret_cast<char const*>(withZero.GetData()), literal);
    EXPECT_EQ(withZero.GetSize(), 6);
    EXPECT_EQ(text.GetASCII(0).GetSize(), 5);
    MBuffer empty = MStringT<60>().GetASCII(1);
    EXPECT_EQ(BytesOf(empty), ByteVector{0});
}

TEST(StringForms, ASCIIOfUnitsIsANewBuffer)
{
    // The text is a temporary, gone after this statement, so the buffer must hold its own bytes.
    MBuffer b = FromUnits(u"\u00C5ngstr\u00F6m").GetASCII(0);
    EXPECT_FALSE(b.IsAttached());
    EXPECT_EQ(BytesOf(b), BytesFrom("Angstrom"));
    EXPECT_EQ(BytesOf(FromUnits(u"x").GetASCII(1)), (ByteVector{'x', 0}));
}

TEST(StringForms, UTF16LendsUnitsOrWidensALiteral)
{
    MStringT<60> units = FromUnits(u"A\u20AC");
    // `lent` refers to the storage of `units`, so use it while `units` exists and is unchanged.
    // Sizes are in bytes: two units are 4.
    MBuffer lent = units.GetUTF16(1);
    EXPECT_TRUE(lent.IsAttached());
    EXPECT_EQ(BytesOf(lent), (ByteVector{0x41, 0x00, 0xAC, 0x20, 0x00, 0x00}));
    EXPECT_EQ(units.GetUTF16(0).GetSize(), 4);
    MBuffer widened = MStringT<60>("hi").GetUTF16(0);
    EXPECT_FALSE(widened.IsAttached());
    EXPECT_EQ(BytesOf(widened), (ByteVector{'h', 0, 'i', 0}));
    EXPECT_EQ(MStringT<60>().GetUTF16(0).GetSize(), 0);
}

TEST(StringForms, SetUTF8DecodesTheBytes)
{
    // The first three bytes are a UTF-8 byte order mark, which decoding drops.
    unsigned char bytes[] = {0xEF, 0xBB, 0xBF, 'C', 'a', 'f', 0xC3, 0xA9};
    MBuffer b;
    b.Attach(bytes, sizeof bytes);
    MStringT<24> text;
    text.SetUTF8(b);
    EXPECT_EQ(Units(text), u"Caf\u00E9");
}

TEST(StringForms, AssigningAVariantTakesItsTextForm)
{
    MStringT<60> text;
    text = MVariant(-42);
    EXPECT_EQ(Text(text), "-42");
    MStringT<4> small;
    small = MVariant(0.5);
    EXPECT_EQ(Text(small), "0.5");
}
