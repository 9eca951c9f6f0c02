/*
 * Checks the exact text that SaveXML produces, the names it refuses and that written documents
 * load back as the same tree. Trees are written to a memory stream or a file, then compared with
 * stored golden files, with literal strings or, after loading, through Dump. The layout,
 * compression and read-back tests share one sample tree, so a change to BuildSample also calls for
 * new golden files. Those are opened by a relative path, so the tests depend on the working
 * directory.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "streams/MCompressionStream.h"
#include "xml/MXmlItem.h"
#include "xml/XmlTestSupport.h"
#include "text/MStringAndHash.h"
#include "streams/MMemoryStream.h"

using namespace XmlTest;

namespace
{

// Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty string,
// so it shows up as a text mismatch and not as an open error.
std::string Golden(const char* name)
{
    std::ifstream file(std::string("data/") + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Returns the whole buffer whatever the stream's position, so no rewind is needed after writing.
std::string Write(const MXmlItem& item, char compressed, char minimal)
{
    MMemoryStream stream;
    item.SaveXML(stream, compressed, minimal);
    return ContentsText(stream);
}

// The sample tree of the golden text files.
void BuildSample(MXmlItem& root)
{
    root.SetName("Settings");
    root.SetAttribute(Key("Version"), MVariant(3));
    // Quotes, an apostrophe, angle brackets and an ampersand in one value exercise the escaping.
    root.SetAttribute(Key("Title"), MVariant(MStringT<60>("Tom's \"big\" <room> & hall")));
    MXmlItem* band = root.AddSubItem("Band");
    band->SetAttribute(Key("Gain"), MVariant(-1.5));
    band->SetValue(MVariant(MStringT<60>("line one\nline two")));
    root.AddSubItem("Empty");
    // A numeric zero stands beside an element with no value, so a writer that confused the two
    // would be noticed.
    root.AddSubItem("Zero")->SetValue(MVariant(0));
    MXmlItem* nested = root.AddSubItem("Outer")->AddSubItem("Inner");
    nested->SetAttribute(Key("a"), MVariant(MStringT<60>("1")));
    nested->AddSubItem("Leaf");
}

} // namespace

TEST(XmlWriter, IndentedLayoutMatchesTheGoldenFile)
{
    MXmlItem root;
    BuildSample(root);
    EXPECT_EQ(Write(root, 0, 0), Golden("xml_indented.xml"));
}

TEST(XmlWriter, MinimalLayoutMatchesTheGoldenFile)
{
    MXmlItem root;
    BuildSample(root);
    EXPECT_EQ(Write(root, 0, 1), Golden("xml_minimal.xml"));
}

TEST(XmlWriter, LongValuesWrapAtTheFirstSpaceFrom60Characters)
{
    std::string value(150, 'x');
    // The space at 30 comes too early to break at. The one at 70 is the first from 60 on and is
    // replaced by the line break. The rest starts at 71, which puts the space at 120 only 49
    // characters in, so the remaining 79 characters stay on one line.
    value[30] = value[70] = value[120] = ' ';
    MXmlItem item("v");
    item.SetValue(MVariant(MStringT<60>(value.c_str())));
    EXPECT_EQ(Write(item, 0, 0), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<v>\n\t" + value.substr(0, 70) + "\n\t" +
                                     value.substr(71) + "\n</v>\n");

    std::string sixtyOne(61, 'y');
    // A space at index 59 is one short of the limit, so the 61 characters are not wrapped.
    sixtyOne[59] = ' ';
    item.SetValue(MVariant(MStringT<60>(sixtyOne.c_str())));
    EXPECT_EQ(Write(item, 0, 0), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<v>\n\t" + sixtyOne + "\n</v>\n");
}

TEST(XmlWriter, IndentationStopsGrowingAt32Tabs)
{
    MXmlItem root("n");
    MXmlItem* item = &root;
    // Makes 40 nested elements, more than the indentation follows. The innermost tag stays at 32
    // tabs and its value at 33, one deeper than the tag, so 34 tabs in a row must not occur.
    for (int i = 0; i < 39; ++i)
        item = item->AddSubItem("n");
    item->SetValue(MVariant(MStringT<60>("deep")));
    std::string text = Write(root, 0, 0);
    EXPECT_NE(text.find(std::string(32, '\t') + "<n>\n" + std::string(33, '\t') + "deep\n"), std::string::npos);
    EXPECT_EQ(text.find(std::string(34, '\t')), std::string::npos);
}

TEST(XmlWriter, EmptyNamesAreRefusedInBothLayouts)
{
    MXmlItem root("root");
    root.AddSubItem("");
    EXPECT_EQ(ErrorOf([&] { Write(root, 0, 0); }), "XML entity cannot have empty name.");
    EXPECT_EQ(ErrorOf([&] { Write(root, 0, 1); }), "XML entity cannot have empty name.");
    EXPECT_EQ(ErrorOf([&] { Write(root, 1, 0); }), "XML entity cannot have empty name.");
    MXmlItem attribute("a");
    attribute.SetAttribute(Key(""), MVariant(1));
    EXPECT_EQ(ErrorOf([&] { Write(attribute, 0, 0); }), "XML attribute cannot have empty name.");

    // Writing to a file builds the document first: a failure leaves an
    // existing file as it was.
    const MStringT<60> path("xml_writer_refused.xml");
    MXmlItem good("good");
    // Puts a valid document in place first; the refused save to the same path must leave it
    // loadable.
    good.SaveXML(path, 0);
    EXPECT_NE(ErrorOf([&] { root.SaveXML(path, 0); }), "<no exception>");
    MXmlItem back;
    back.Load(path);
    EXPECT_EQ(Dump(back), "good");
    std::remove("xml_writer_refused.xml");
}

// A document read from the binary form may carry names the text form
// cannot hold: written, "<!irs" would read back as a declaration and the
// children after it as another document. Such names are refused; a name
// that is written reads back as it stood.
TEST(XmlWriter, NamesTheTextReaderWouldMisreadAreRefused)
{
    // Each name has a character that would end or split a name in text, a control character, or a
    // leading "!" or "?". Elements are tried in the indented layout and attributes in the minimal
    // one.
    for (const char* name : {"!irs*ettings", "a b", "tab\tname", "a/b", "a<b", "a=b", "a>b", "q\"uote", "?pi", "x\x01"})
    {
        MXmlItem element("root");
        element.AddSubItem(name);
        EXPECT_EQ(ErrorOf([&] { Write(element, 0, 0); }), "XML entity name cannot be written as text.") << name;
        MXmlItem attribute("root");
        attribute.SetAttribute(Key(name), MVariant(1));
        EXPECT_EQ(ErrorOf([&] { Write(attribute, 0, 1); }), "XML attribute name cannot be written as text.") << name;
    }
    // A "?" is refused only at the front, so "a?b" passes, as do "&", punctuation and UTF-8
    // letters. The slash barred from names is allowed in a value.
    MXmlItem fine("a?b&c.d-e_f:g\xc3\xa9");
    fine.SetAttribute(Key("x?y&z"), MVariant(1));
    fine.AddSubItem("Path")->SetValue(MVariant(MStringT<60>("/fuzz/added")));
    const MStringT<60> path("xml_writer_names.xml");
    fine.SaveXML(path, 0);
    MXmlItem back;
    back.Load(path);
    EXPECT_EQ(Dump(back), Dump(fine));
    std::remove("xml_writer_names.xml");
}

TEST(XmlWriter, CompressedDocumentIsTheMinimalLayoutInZlib)
{
    MXmlItem root;
    BuildSample(root);
    MMemoryStream packed;
    // The minimal flag is 0 here, yet the unpacked text must be the minimal layout: compression
    // implies it.
    root.SaveXML(packed, 1, 0);
    // Stops the test before the two header bytes are read from a shorter buffer.
    ASSERT_GE(packed.GetSize(), 2);
    // 0x78 0xDA is the zlib header for deflate with a 32 KB window at the highest compression
    // level.
    EXPECT_EQ(packed.GetData()[0], 0x78);
    EXPECT_EQ(packed.GetData()[1], 0xDA);
    // Writing leaves the position at the end, so the stream is rewound before it is unpacked.
    packed.Seek(0, MStream::FromStart);
    MZLibStream zlib;
    zlib.Reset(&packed, 0, 100);
    std::string text;
    char block[256];
    for (long long n; (n = zlib.Read(block, sizeof(block))) > 0;)
        text.append(block, (size_t)n);
    EXPECT_EQ(text, Golden("xml_minimal.xml"));
}

TEST(XmlWriter, WrittenDocumentsReadBackEqual)
{
    MXmlItem root;
    BuildSample(root);
    // Both layouts must load back to the same tree, so the added line breaks and tabs must not end
    // up in the values.
    for (char minimal : {0, 1})
    {
        MMemoryStream stream;
        root.SaveXML(stream, 0, minimal);
        stream.Seek(0, MStream::FromStart);
        MXmlItem back;
        back.LoadXML(stream);
        // Numbers come back as text; compare through the text forms.
        EXPECT_EQ(Dump(back), Dump(root)) << (int)minimal;
    }
}
