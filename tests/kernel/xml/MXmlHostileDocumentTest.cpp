// Documents that a host's stored state or a downloaded preset could hold and
// that once made the readers slow, greedy or lossy. Each document is built
// here; none is kept in the repository.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "streams/MCompressionStream.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlLoadBounds.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "xml/XmlTestSupport.h"
#include "text/MStringAndHash.h"

using namespace XmlTest;

namespace
{

void LoadText(MXmlItem& item, const std::string& text)
{
    MMemoryStream stream;
    Fill(stream, text);
    item.Load(stream);
}

std::string Repeat(const std::string& piece, int count)
{
    std::string out;
    out.reserve(piece.size() * size_t(count));
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

// A zlib stream of head, then filler bytes of one value, then tail:
// a small blob that inflates to head + count + tail bytes.
std::vector<unsigned char> Deflated(const std::string& head, char filler, long long count, const std::string& tail)
{
    MMemoryStream out;
    {
        MZLibStream zlib;
        zlib.Reset(&out, 1, 20);
        zlib.Write(head.data(), (long long)head.size());
        std::vector<char> block(1 << 20, filler);
        for (long long left = count; left > 0; left -= (long long)block.size())
            zlib.Write(block.data(), left < (long long)block.size() ? left : (long long)block.size());
        zlib.Write(tail.data(), (long long)tail.size());
        zlib.Finalize();
        zlib.Close();
    }
    return Contents(out);
}

const std::string MBXMagic("\0MBX", 4);

using Bounds = MLibraryInternals::MXmlLoadBounds;

// Lowers the load bounds for one test, so that documents past them stay
// small enough to build quickly; the behaviour past a bound is the same at
// any size.
class LoweredBounds
{
public:
    LoweredBounds(long long document, long long tree)
        : document(Bounds::documentBytes.exchange(document)), tree(Bounds::treeBytes.exchange(tree))
    {
    }
    ~LoweredBounds()
    {
        Bounds::documentBytes = document;
        Bounds::treeBytes = tree;
    }

private:
    long long document;
    long long tree;
};

} // namespace

// Each of these shapes once took seconds to minutes to read (the time grew
// with the square of the count); read in one pass they take milliseconds.
// The counts are chosen so that a quadratic reader would stand out in the
// suite's time even without a timing assertion.
TEST(XmlHostileDocument, EntityRunsCommentsAndSectionsReadInOnePass)
{
    {
        MXmlItem item;
        LoadText(item, "<r>" + Repeat("&amp;", 300000) + "</r>");
        const MStringT<60> value = item.GetValue().GetString();
        ASSERT_EQ(value.GetLength(), 300000);
        EXPECT_EQ(value[0], MChar('&'));
        EXPECT_EQ(value[299999], MChar('&'));
    }
    {
        // References are decoded once: the '&' that one gives starts nothing.
        MXmlItem item;
        LoadText(item, "<r>&amp;lt;&lt;&unknown;&amp</r>");
        EXPECT_EQ(Text(item.GetValue().GetString()), "&lt;<&unknown;&");
    }
    {
        MXmlItem item;
        LoadText(item, "<r>" + Repeat("<!--x-->", 40000) + "<c/></r>");
        EXPECT_EQ(item.GetSubItemCount(), 1);
        EXPECT_TRUE(item.GetValue().IsEmpty());
    }
    {
        MXmlItem item;
        LoadText(item, "<r>" + Repeat("<![CDATA[x]]>", 160000) + "</r>");
        const MStringT<60> value = item.GetValue().GetString();
        // The sections' texts join with one blank between them.
        ASSERT_EQ(value.GetLength(), 2 * 160000 - 1);
        EXPECT_EQ(value[0], MChar('x'));
        EXPECT_EQ(value[1], MChar(' '));
    }
}

TEST(XmlHostileDocument, AnAttributeOfManyQuotesReadsBackAfterSaving)
{
    const std::string quotes = Repeat("\"", 300000);
    MXmlItem item("r");
    item.SetAttribute(Key("q"), MVariant(MStringT<60>(quotes.c_str())));
    MMemoryStream stream;
    item.SaveXML(stream, 0, 0);
    stream.Seek(0, MStream::FromStart);
    MXmlItem back;
    back.Load(stream);
    EXPECT_EQ(back.CompareTheEntireXML(item), 0);
}

// Every failure of an oversized document is the loader's MException, raised
// once the stated bound is passed and before the document's own size of
// memory is taken.
TEST(XmlHostileDocument, TheStatedBoundsAreInForce)
{
    EXPECT_EQ(MXmlItem::MaxDocumentBytes, 256ll << 20);
    EXPECT_EQ(MXmlItem::MaxTreeBytes, 512ll << 20);
    EXPECT_EQ(Bounds::documentBytes.load(), MXmlItem::MaxDocumentBytes);
    EXPECT_EQ(Bounds::treeBytes.load(), MXmlItem::MaxTreeBytes);
}

TEST(XmlHostileDocument, OversizedDocumentsFailWithTheLoadersMessage)
{
    const LoweredBounds lowered(8 << 20, 32 << 20);
    const std::string tooLarge = "The document is too large to load.";
    const long long over = (8 << 20) + (1 << 20);

    // A small zlib MBX blob inflating past the bound: a buffer
    // value announcing its size, and a name that never ends.
    std::string bufferHead = MBXMagic + "Xr" + std::string(1, '\0') + "VB";
    const long long announced = 1500000000ll;
    bufferHead.append(reinterpret_cast<const char*>(&announced), 8);
    EXPECT_EQ(LoadError(Deflated(bufferHead, '\0', over, "")), tooLarge);
    EXPECT_EQ(LoadError(Deflated(MBXMagic + "X", 'a', over, "")), tooLarge);

    // zlib text XML with one text past the bound.
    EXPECT_EQ(LoadError(Deflated("<r>", 'a', over, "</r>")), tooLarge);

    // Two million empty children in little data: the tree, not the document,
    // passes its bound.
    EXPECT_EQ(LoadError(Deflated(MBXMagic + "Xr" + std::string(1, '\0'), 'Y', 0,
                                 Repeat(std::string("X\0/", 3), 2000000) + "~")),
              tooLarge);
}

TEST(XmlHostileDocument, DocumentsWithinTheBoundsStillLoad)
{
    const LoweredBounds lowered(16 << 20, 64 << 20);
    // A buffer of some megabytes in compressed MBX, and a text of as many
    // characters in compressed text XML.
    MXmlItem item("r");
    std::vector<unsigned char> bytes(8 << 20, 7);
    item.GetValue().SetBuffer(bytes.data(), (long long)bytes.size(), 0);
    MMemoryStream stream;
    item.SaveMBX(stream, 1);
    stream.Seek(0, MStream::FromStart);
    MXmlItem back;
    back.Load(stream);
    EXPECT_EQ(back.CompareTheEntireXML(item), 0);

    MXmlItem text;
    EXPECT_EQ(ErrorOf(
                  [&]
                  {
                      MMemoryStream s;
                      Fill(s, Deflated("<r>", 'a', 8 << 20, "</r>"));
                      text.Load(s);
                  }),
              "<no exception>");
    EXPECT_EQ(text.GetValue().GetString().GetLength(), 8 << 20);
}

// A text holding the unit U+0000 is saved in the counted UTF-8 form, which
// keeps it; the 8-bit form it used to take ends texts at a zero, so the
// saved state no longer loaded.
TEST(XmlHostileDocument, TextsHoldingAZeroUnitSaveInAFormThatKeepsIt)
{
    MStringT<60> zeroInside("x");
    zeroInside << MChar(0) << "y";
    MStringT<60> accentedZero;
    accentedZero << MChar(0xE9) << MChar(0) << MChar(0xE9);

    MXmlItem item("r");
    item.SetAttribute(Key("x"), MVariant(zeroInside));
    item.SetAttribute(Key("e"), MVariant(accentedZero));
    MMemoryStream stream;
    item.SaveMBX(stream, 0);

    // 'A' "x" 0, then 'u', the count 3 and the bytes x 00 y.
    const std::string saved = ContentsText(stream);
    const std::string expected = std::string("Ax\0u\3\0\0\0x\0y", 11);
    EXPECT_NE(saved.find(expected), std::string::npos);

    stream.Seek(0, MStream::FromStart);
    MXmlItem back;
    back.Load(stream);
    EXPECT_EQ(back.CompareTheEntireXML(item), 0);
    EXPECT_EQ(back.GetAttributes().GetFirst()->GetValue().GetString().GetLength(), 3);
}

// Both stored forms end names at a zero: a name holding U+0000 is refused
// when saving instead of producing a document that does not load.
TEST(XmlHostileDocument, NamesHoldingAZeroUnitAreRefusedWhenSaved)
{
    MStringT<60> name("a");
    name << MChar(0) << "b";
    struct Case
    {
        bool elementName;
        const char* message;
    };
    const Case cases[] = {{true, "XML entity name cannot hold a zero character."},
                          {false, "XML attribute name cannot hold a zero character."}};
    for (const Case& c : cases)
    {
        MXmlItem root("r");
        MXmlItem* child = root.AddSubItem("c");
        if (c.elementName)
            child->SetName(name);
        else
            child->SetAttribute(MStringAndHashT<24>(name), MVariant(1));
        MMemoryStream mbx;
        EXPECT_EQ(ErrorOf([&] { root.SaveMBX(mbx, 0); }), c.message);
        MMemoryStream xml;
        EXPECT_EQ(ErrorOf([&] { root.SaveXML(xml, 0, 0); }), c.message);
    }
}

// A compressed value of a loaded document inflates to at most the document
// bound: past it, reading the value fails instead of taking the memory.
TEST(XmlHostileDocument, CompressedValueStopsAtTheDocumentBound)
{
    std::vector<unsigned char> zeros(2 << 20, 0);
    MXmlItem item("v");
    item.SetValue(zeros.data(), (long long)zeros.size(), 1);
    {
        LoweredBounds lowered(1 << 20, 1 << 20);
        MMemoryStream out;
        EXPECT_EQ(ErrorOf([&] { item.GetValue(out, 1); }), "The document is too large to load.");
    }
    MMemoryStream out;
    item.GetValue(out, 1);
    EXPECT_EQ(out.GetSize(), (long long)zeros.size());
}
