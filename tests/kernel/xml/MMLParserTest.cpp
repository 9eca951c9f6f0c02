/*
 * Feeds small documents to the text reader of MXmlItem and compares the resulting tree, or the
 * message of the MException, as a plain string. Read does the whole round for table-driven tests:
 * it fills a memory stream, loads it and dumps the tree. In a dump, attributes stand in square
 * brackets, text in parentheses and children in braces, as in a[b=1]{c(x)}. Tests that look at
 * more than this string, such as the line of an error or the name left in the target, build the
 * stream and item themselves.
 */
#include <gtest/gtest.h>

#include "streams/MCompressionStream.h"
#include "streams/MMemoryStream.h"
#include "xml/MXmlItem.h"
#include "xml/XmlTestSupport.h"

using namespace XmlTest;

namespace
{

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// Loads text XML; returns the tree's dump or the error message.
std::string Read(const std::string& text)
{
    MMemoryStream stream;
    Fill(stream, text);
    MXmlItem item;
    try
    {
        item.LoadXML(stream);
    }
    catch (const MException& e)
    {
        // The prefix keeps a message from being mistaken for a dump, so one string can carry
        // either outcome.
        return "ERROR " + Text(e.GetMessage());
    }
    return Dump(item);
}

} // namespace

TEST(XmlReader, LenientRulesOfTheFormat)
{
    // Some rows only make sense side by side. A literal line feed inside a quoted value is dropped
    // (x, feed, y gives xy), while &#10; puts a real one there. &#10; is decoded but &#65; stays
    // as written. Decoded output isn't scanned again, so &amp;lt; ends as &lt; and not as a
    // bracket.
    const struct
    {
        const char* name;
        std::string text;
        const char* tree;
    } cases[] = {
        {"declaration and self-closed element", std::string(kDeclaration) + "<Root a=\"1\"/>\n", "Root[a=1]"},
        {"CR LF and byte-order mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<Root a=\"1\"/>\r\n", "Root[a=1]"},
        {"whitespace folded and trimmed", "<r>\n\t one  \t two\r\n   three \n</r>", "r(one two three)"},
        {"text around a child joined by one space", "<a>x<b/>y</a>", "a(x y){b}"},
        {"CDATA kept literally and trimmed", "<a>before<![CDATA[  <t> &amp;  ]]>after</a>",
         "a(before <t> &amp; after)"},
        {"line feed entity in an attribute", "<a v=\"x&#10;y\"/>", "a[v=x\ny]"},
        {"line feeds at the ends of text are trimmed", "<a>&#10;mid&#10;</a>", "a(mid)"},
        {"whitespace anywhere inside tags", "< a\n x = \"1\"y=\"2\" / >", "a[x=1,y=2]"},
        {"whitespace in end tags", "<a>< / a >", "a"},
        {"single quotes are part of the value", "<a v='x'/>", "a[v='x']"},
        {"unquoted value ends at a special character", "<a v=abc/>", "a[v=abc]"},
        {"attributes of one name are all kept, in order", "<a k=\"1\" j=\"3\" K=\"2\"/>", "a[k=1,j=3,K=2]"},
        {"end tag differing in case", "<Band></BAND>", "Band"},
        {"only the first of two roots", "<a/><b/>", "a"},
        {"whitespace before the root", "  \n <a/>", "a"},
        {"entities without regard to case", "<a v=\"&AMP;&lt;&Quot;\"/>", "a[v=&<\"]"},
        {"unknown entities stay as written", "<a>a & b &#65; &nbsp;</a>", "a(a & b &#65; &nbsp;)"},
        {"a decoded ampersand starts no entity", "<a>&amp;lt;</a>", "a(&lt;)"},
        {"document type between elements is skipped", "<!DOCTYPE x><a><!-- c --><b/></a>", "a{b}"},
        {"quoted value spanning lines", "<a v=\"x\ny\"/>", "a[v=xy]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.text), c.tree) << c.name;
}

TEST(XmlReader, ErrorsOfTheScannerAndTheTreeBuilder)
{
    // Not every message carries this prefix: empty input, a document without elements, stray text
    // and an unknown encoding have wordings of their own. Stray text is quoted up to 32
    // characters, which is why the row with 40 digits expects only 32 of them back.
    const std::string prefix = "ERROR Invalid file contents. ";
    const struct
    {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "ERROR Error parsing a XML file."},
        {" \n\t ", "ERROR Error parsing a XML file."},
        {"<!-- only -->", "ERROR The XML does not contain any elements."},
        {"<a></b>", prefix + "Invalid closing element name."},
        {"</a>", prefix + "Invalid closing element name."},
        {"hello<a/>", "ERROR Text outside of any element. 'hello'"},
        {"0123456789012345678901234567890123456789<a/>",
         "ERROR Text outside of any element. '01234567890123456789012345678901'"},
        {"<a v=\"open", prefix + "No ending delimiter found."},
        {"<a></a x>", prefix + "Invalid closing element syntax. 'a'"},
        {"<a /x>", prefix + "Invalid element finishing sequence. ' '"},
        {"<a = >", prefix + "Special character found where attribute was expected. '='"},
        {"<?xml ? x>", prefix + "Invalid special element sequence. ' '"},
        {"<a b c>", prefix + "Invalid character found where attribute was expected. ' '"},
        {"<", prefix + "No element name found. ' '"},
        {"<?xml encoding=\"nonsense\"?><a/>", "ERROR No codec found for encoding nonsense."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.text), c.error) << c.text;
}

TEST(XmlReader, AFailedReadTellsTheLineWhereItStopped)
{
    // Lines count from 1, and 0 stands for empty input or a load that succeeded. CR LF counts as
    // one line end, and a feed that ends the data opens no further line: the second row has two
    // line ends and still reports 2.
    const struct
    {
        std::string text;
        int line;
    } cases[] = {
        {"<a>\n  <b>\n  </c>\n</a>\n", 3},
        {"<a>\r\n<b/>\r\n", 2},
        {"<a v=\"1\">\n<b v=\"open\n\n", 3},
        {"\n\n\n<a = >", 4},
        {"", 0},
        {"<a>\n<b/>\n</a>\n", 0},
    };
    for (const auto& c : cases)
    {
        MMemoryStream stream;
        Fill(stream, c.text);
        MXmlItem item;
        // A value no row expects, so the rows with 0 show that LoadXML sets the line even when
        // nothing is wrong.
        int line = -1;
        try
        {
            item.LoadXML(stream, line);
        }
        catch (const MException&)
        {
        }
        EXPECT_EQ(line, c.line) << c.text;
    }
}

// The message names the innermost element still open: in the last row b is already closed and both
// a and c are open, so c is reported.
TEST(XmlReader, TruncatedDocumentsFailInsteadOfLoadingPartOfTheTree)
{
    EXPECT_EQ(Read("<a><b>"), "ERROR Invalid file contents. Missing closing element 'b'.");
    EXPECT_EQ(Read("<root>"), "ERROR Invalid file contents. Missing closing element 'root'.");
    EXPECT_EQ(Read("<a x=\"1\"><b/><c>text"), "ERROR Invalid file contents. Missing closing element 'c'.");
}

TEST(XmlReader, NestingDepthIsBounded)
{
    auto nested = [](int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<n>";
        for (int i = 0; i < depth; ++i)
            text += "</n>";
        return text;
    };
    // Three characters are enough to tell a tree from a message, which would start with ERR.
    EXPECT_EQ(Read(nested(MXmlItem::MaxDepth)).substr(0, 3), "n{n");
    EXPECT_EQ(Read(nested(MXmlItem::MaxDepth + 1)), "ERROR Invalid file contents. Elements are nested too deeply.");
    // Far beyond the limit the error must be the same, so the reader has to stop at the bound
    // instead of descending as deep as the input goes.
    EXPECT_EQ(Read(nested(100000)), "ERROR Invalid file contents. Elements are nested too deeply.");
}

TEST(XmlReader, CommentOnlyDocumentKeepsTheTargetName)
{
    MMemoryStream stream;
    Fill(stream, "<!-- nothing -->");
    MXmlItem item("Named");
    // The load fails only after the whole comment has been read, and the item must still have the
    // name it was given.
    EXPECT_EQ(ErrorOf([&] { item.LoadXML(stream); }), "The XML does not contain any elements.");
    EXPECT_EQ(Text(item.GetName()), "Named");
}

TEST(XmlReader, CompressedReaderFallsBackToPlainText)
{
    const std::string text = "<a b=\"1\"><c>x</c></a>";
    MMemoryStream plain;
    Fill(plain, text);
    MXmlItem item;
    item.LoadXMLCompressed(plain);
    EXPECT_EQ(Dump(item), "a[b=1]{c(x)}");

    MMemoryStream packed;
    {
        MZLibStream zlib;
        zlib.Reset(&packed, 1, 100);
        zlib.Write(text.data(), (long long)text.size());
        // The zlib data must be ended before packed is read; a stream without its end would be
        // truncated input.
        zlib.Finalize();
        zlib.Close();
    }
    // Loading has to begin at the first packed byte, not where writing stopped.
    packed.Seek(0, MStream::FromStart);
    MXmlItem other;
    other.LoadXMLCompressed(packed);
    EXPECT_EQ(Dump(other), "a[b=1]{c(x)}");
}

// The reader takes the document in blocks of 1024 bytes: a character of
// several bytes, a CR LF pair or a reference that straddles a block's end
// reads as if it did not, and so do values far longer than a block.
TEST(XmlReader, BlockBoundariesInsideCharactersLineEndsAndLongValues)
{
    const std::string euro = "\xE2\x82\xAC";
    const std::string eAcute = "\xC3\xA9";
    // The range moves the tested characters across offset 1024 one byte at a time. With pad 1020
    // the head is 1023 bytes long, so the first byte of the two-byte letter, or the CR, is the
    // last byte of the block and its partner opens the next. With pad 1017 the same happens inside
    // the three-byte character: two of its bytes end the block and one follows.
    for (int pad = 1012; pad <= 1024; ++pad)
    {
        const std::string head = "<a>" + std::string(static_cast<std::size_t>(pad), 'p');
        EXPECT_EQ(Read(head + eAcute + euro + "</a>"), "a(" + std::string(pad, 'p') + eAcute + euro + ")") << pad;
        EXPECT_EQ(Read(head + "\r\nq</a>"), "a(" + std::string(pad, 'p') + " q)") << pad;
        EXPECT_EQ(Read(head + "&amp;&lt;</a>"), "a(" + std::string(pad, 'p') + "&<)") << pad;
        const std::string attribute = "<a v=\"" + std::string(static_cast<std::size_t>(pad), 'v');
        // Inside a quoted value the CR LF vanishes, whereas in the text case above it becomes one
        // space.
        EXPECT_EQ(Read(attribute + "\r\n" + euro + "\"/>"), "a[v=" + std::string(pad, 'v') + euro + "]") << pad;
    }
    // Both lengths span several blocks, and the reference between them checks that decoding in the
    // middle of a long value loses neither half.
    const std::string x(5000, 'x');
    const std::string y(3000, 'y');
    EXPECT_EQ(Read("<a v=\"" + x + "&quot;" + y + "\" w=\"" + y + "\">" + x + " " + y + "</a>"),
              "a[v=" + x + "\"" + y + ",w=" + y + "](" + x + " " + y + ")");
}
