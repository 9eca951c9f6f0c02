// The one-pass reader of documents in memory against the general scanner:
// for every document, loading from a memory stream (the one-pass reader
// where it takes the document) and from a forward-only stream (always the
// scanner) gives the same tree or the same error, and leaves the target's
// name the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XmlTestSupport.h"
#include "xml/MXmlMemoryReader.h"

using namespace XmlTest;

namespace
{

struct Outcome
{
    std::string error;
    std::string tree;
};

Outcome LoadFrom(MStream& stream)
{
    MXmlItem item(MStringT<60>("Keep"));
    Outcome out;
    out.error = ErrorOf([&] { item.LoadXML(stream); });
    out.tree = Dump(item);
    return out;
}

Outcome LoadFromMemory(const std::string& document)
{
    MMemoryStream stream;
    Fill(stream, document);
    return LoadFrom(stream);
}

Outcome LoadThroughTheScanner(const std::string& document)
{
    ForwardOnlyStream stream(BytesFrom(document));
    return LoadFrom(stream);
}

// Whether the one-pass reader takes the document itself.
// The one-pass reader and the general scanner give the same tree, or the
// same error, for the document.
void ExpectLoadsAsTheScanner(const std::string& document)
{
    const Outcome direct = LoadFromMemory(document);
    const Outcome scanned = LoadThroughTheScanner(document);
    EXPECT_EQ(direct.error, scanned.error) << document;
    EXPECT_EQ(direct.tree, scanned.tree) << document;
}

bool TakenDirectly(const std::string& document)
{
    MXmlItem item(MStringT<60>("Keep"));
    std::size_t consumed = 0;
    const bool taken = MLibraryInternals::ReadXmlInMemory(item, reinterpret_cast<const unsigned char*>(document.data()),
                                                          document.size(), consumed);
    if (!taken)
    {
        // Declined: nothing of the document stays behind.
        EXPECT_EQ(Dump(item), "Keep") << document;
    }
    return taken;
}

struct Case
{
    const char* document;
    bool direct; // the one-pass reader takes it
};

const Case kCases[] = {
    // What this system writes, and plain mark-up like it.
    {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a x=\"1\" y=\"two words\"><b/><c>text</c></a>\n", true},
    {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", true},
    {"<?xml version=\"1.0\"?><a/>", true},
    {"<?xml?><a/>", true},
    {"<a>\r\n\t<b   x = \"1\"  >  several \t\r\n blanks  </b >\r\n</a>", true},
    {"<a>one<b/>two<!-- between -->three</a>", true},
    {"<a t=\"&lt;&gt;&amp;&apos;&quot;&#10;\">&lt;x&gt; &amp;amp; y</a>", true},
    {"<a>&#10;&#10;inner&#10;line&#10;</a>", true},
    {"<a v=\"line one\nline two\r\nthree\"/>", true},
    {"<a v=\"&lt;b&gt;\" w=\"a>b<c\">x > y</a>", true},
    {"\xEF\xBB\xBF<a>caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB9</a>", true},
    {"<\xC3\xA9l \xC3\xA0=\"\xE6\x97\xA5\"/>", true},
    {"<a x=\"1\" x=\"2\" y=\"3\" x=\"4\"/>", true},
    {"<a><!----><!-- - -- ---><b/></a>", true},
    {"<a></a>trailing garbage \xFF", false}, // declined for the invalid byte, read the same
    {"<a/><b/>", true},
    {"<r><a></a><a/></r>", true},
    {"<a?b c?=\"1\"/>", true},
    {"<?pi x=\"1\"?><a/>", true},
    {"<a>&#10;</a>", true},
    {"  \n  <a/>", true},
    // Names are taken as they stand: references are decoded only in texts.
    {"<&amp;a b&#10;=\"&amp;\">&amp;</&amp;a>", true},
    // Declined: the scanner reads (or refuses) these its own way.
    {"<a>t<?xml encoding=\"utf-4\"?></a>", false}, // an unknown encoding: the root keeps its name
    {"<?xml encoding=\"utf8\"?><a/>", false},
    {"<a><![CDATA[ raw <text> ]]></a>", false},
    {"<!DOCTYPE a><a/>", false},
    {"<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><a>caf\xE9</a>", false},
    {"<a x='1'/>", false},
    {"<a x=1/>", false},
    {"<a>&nbsp;</a>", false},
    {"<a>&AMP;</a>", false},
    {"<a>&amp</a>", false},
    {"<a>\xC0\x80</a>", false},
    {"<a>x\xEF\xBB\xBFy</a>", false},
    {"<a>x\ry</a>", false},
    {"<a>x\x01y</a>", true},
    {"<A></a>", false},
    {"<a></b>", false},
    {"<a>", false},
    {"<a x=\"1", false},
    {"<a><!-- open", false},
    {"text<a/>", false},
    {"< a/>", false},
    {"<a ?>", false},
    {"<><a/>", false},
    {"<a/ >", true},
    {"<a x=\"1\"y=\"2\"/>", true},
    // Blanks on either side of the "=" or none, a single blank or a few
    // before the next attribute or the tag's end, and the data ending
    // anywhere in an attribute.
    {"<a x =\"1\" y= \"2\" z\t=\n\"3\"/>", true},
    {"<a x=\"\" y=\" 1 \"/>", true},
    {"<a x=\"1\" />", true},
    {"<a\tx=\"1\"\n/>", true},
    {"<a x=\"1\"y = \"2\"\r\n>t</a>", true},
    {"<a/> ", true},
    {"<a/>\n", true},
    {"<a x==\"1\"/>", false},
    {"<a x=\"1\"\"/>", false},
    {"<a x", false},
    {"<a x=", false},
    {"<a x= ", false},
    {"<a x=\"", false},
    {"<a x=\"1\" ", false},
    {"<a x\"1\"/>", false},
    {"</a>", false},
    {"", false},
    {"<!-- only a comment -->", false},
    {"<a>\xE2\x82</a>", false},
};

} // namespace

TEST(XmlMemoryReader, LoadsEveryDocumentAsTheScannerDoes)
{
    for (const Case& c : kCases)
    {
        const std::string document = c.document;
        ExpectLoadsAsTheScanner(document);
        EXPECT_EQ(TakenDirectly(document), c.direct) << document;
    }
}

// Names, values and texts around the sizes the reader copies in steps (16
// bytes), the strings hold inline (23 and 59 units) and the reader folds a
// text on the stack (64 bytes), with a reference, a
// multi-byte character, a line end or an unknown reference at each place,
// and the document ending right after the root: the reader gives the
// scanner's tree or declines the document.
TEST(XmlMemoryReader, LongRunsWithSpecialsAnywhereLoadAsTheScannerDoes)
{
    const std::string specials[] = {"", "&amp;", "&#10;", "\xC3\xA9", "\n", "\r\n", "&bad;"};
    int takenDirectly = 0;
    for (int length : {1, 15, 16, 17, 22, 23, 24, 31, 32, 33, 58, 59, 60, 63, 64, 65, 70})
        for (const std::string& special : specials)
            for (int at : {0, 1, 15, 16, 17, length})
            {
                if (at > length)
                    continue;
                std::string run(static_cast<std::size_t>(length), 'x');
                run.insert(static_cast<std::size_t>(at), special);
                std::string name(static_cast<std::size_t>(length), 'n');
                if (special == "\xC3\xA9")
                    name.insert(static_cast<std::size_t>(at), special);
                for (const std::string& document :
                     {"<" + name + " v=\"" + run + "\" w=\"" + run + "\"/>", "<a>" + run + "</a>",
                      "<a>" + run + "<b/>" + run + "</a>", "<a><" + name + ">" + run + "</" + name + "></a>"})
                {
                    ExpectLoadsAsTheScanner(document);
                    takenDirectly += TakenDirectly(document) ? 1 : 0;
                }
            }
    // Most of them are the reader's own (only a carriage return without a
    // line feed and an unknown reference are declined).
    EXPECT_GT(takenDirectly, 1000);
}

// Character data whose words are parted by single spaces, which the reader
// copies sixteen bytes at a time, and by other blank runs, which fold to one
// space: a run of each kind at every place across the first two steps, next
// to a reference and a multi-byte character, before the closing tag and
// before the end of the document, where fewer than sixteen bytes are left,
// and in texts on either side of the longest one folded on the stack.
TEST(XmlMemoryReader, BlankRunsAnywhereInTextFoldAsTheScannerFolds)
{
    const std::string blanks[] = {" ", "  ", "\t", "\n", " \n ", "\r\n", " &#10; ", "&#10;"};
    const std::string neighbours[] = {"x", "&amp;", "\xC3\xA9", "&lt;y"};
    int takenDirectly = 0;
    for (int length : {1, 14, 15, 16, 17, 31, 32, 33, 40, 58, 62, 63, 64})
        for (const std::string& blank : blanks)
            for (const std::string& neighbour : neighbours)
                for (int at = 0; at <= length; at += (at < 36 ? 1 : 4))
                {
                    std::string text;
                    for (int i = 0; i < length; ++i)
                        text += (i % 3 == 2) ? ' ' : static_cast<char>('a' + i % 26);
                    text.insert(static_cast<std::size_t>(at), blank + neighbour);
                    for (const std::string& document :
                         {"<a>" + text + "</a>", "<a>" + text + " </a>", "<a> " + text + "\n<b/>" + text + "</a>",
                          "<r><a>" + text + "</a>\n</r>\n"})
                    {
                        ExpectLoadsAsTheScanner(document);
                        takenDirectly += TakenDirectly(document) ? 1 : 0;
                    }
                }
    // Only the carriage return without a line feed after it is declined;
    // "\r\n" is not, so every one of these is the reader's own.
    EXPECT_GT(takenDirectly, 5000);
}

// Attributes around the bounds of those the reader takes from one look at
// the next 32 bytes (a plain name of at most 14 bytes right before "=\"",
// a value of at most sixteen bytes copied as they stand): names and values
// on either side of those lengths, a multi-byte character, a reference, a
// line end or a quote where they could be met, blanks around the "=", and
// the document cut at every byte from a little before the last attribute,
// so that the data ends anywhere in and right after it. Every attribute
// also carries its own name's hash.
TEST(XmlMemoryReader, AttributesNearTheQuickBoundsLoadAsTheScannerDoes)
{
    const std::string nameSpecials[] = {"", "\xC3\xA9", "?"};
    const std::string valueSpecials[] = {"", "&amp;", "\xC3\xA9", "\n", "&bad;", "\"", "'"};
    const std::string equals[] = {"=\"", " = \""};
    int takenDirectly = 0;
    for (int nameLength : {1, 14, 15, 16})
        for (const std::string& nameSpecial : nameSpecials)
            for (int valueLength : {0, 15, 16, 17, 28})
                for (const std::string& valueSpecial : valueSpecials)
                    for (int at : {0, valueLength})
                        for (const std::string& equal : equals)
                        {
                            if (at > 0 && valueSpecial.empty())
                                continue;
                            std::string name(static_cast<std::size_t>(nameLength), 'n');
                            name.replace(name.size() - 1, 1, nameSpecial.empty() ? "n" : nameSpecial);
                            std::string value(static_cast<std::size_t>(valueLength), 'v');
                            value.insert(static_cast<std::size_t>(at), valueSpecial);
                            const std::string document = "<r><e a=\"1\" " + name + equal + value + "\" z=\"2\"/><e " +
                                                         name + equal + value + "\"/></r>";
                            // The data cut anywhere in the second attribute
                            // and after it.
                            for (std::size_t cut = document.size() - name.size() - value.size() - 16;
                                 cut <= document.size(); ++cut)
                                ExpectLoadsAsTheScanner(document.substr(0, cut));
                            if (!TakenDirectly(document))
                                continue;
                            ++takenDirectly;
                            MMemoryStream stream;
                            Fill(stream, document);
                            MXmlItem root;
                            root.LoadXML(stream);
                            for (MXmlItem* e = root.GetFirstSubItem(); e; e = e->GetNext())
                                for (MAttribute* a = e->GetAttributes().GetFirst(); a; a = a->GetNext())
                                    EXPECT_EQ(a->GetName().GetHash(),
                                              MStringAndHashT<24>(a->GetName().GetString()).GetHash())
                                        << document;
                        }
    // The whole documents are the reader's own but for the unknown
    // reference, the name "?" and the quote in the value.
    EXPECT_GT(takenDirectly, 800);
}

// Values that the reader decodes behind a plain name of at most 14 bytes
// read from one look: every length from sixteen bytes less than the 32
// bytes looked at leave after the name to a few more, so that the closing
// quote stands on either side of their end, and values far longer, each
// holding a reference (known, unknown or cut short), a line end or a
// multi-byte character at its start, in its middle or at its end. Each
// document is also cut at every byte from its last attribute on, so that
// the data ends anywhere in or right after it.
TEST(XmlMemoryReader, DecodedValuesBehindShortNamesLoadAsTheScannerDoes)
{
    const std::string specials[] = {"&amp;", "&lt;",     "&#10;", "&quot;&apos;", "\n",
                                    "\r\n",  "\xC3\xA9", "&bad;", "&amp"};
    int takenDirectly = 0;
    int documents = 0;
    for (int nameLength : {1, 5, 14})
    {
        // The value bytes that the 32 bytes hold after the name, "=" and
        // the opening quote.
        const int window = 32 - nameLength - 2;
        std::vector<int> lengths;
        for (int length = window - 16; length <= window + 4; ++length)
            lengths.push_back(length);
        for (int length : {47, 64, 65})
            lengths.push_back(length);
        for (int valueLength : lengths)
            for (const std::string& special : specials)
                for (int place = 0; place < 3; ++place)
                {
                    const int padding = valueLength - static_cast<int>(special.size());
                    if (padding < 0)
                        continue;
                    const int at = place == 0 ? 0 : (place == 1 ? padding / 2 : padding);
                    const std::string name(static_cast<std::size_t>(nameLength), 'n');
                    std::string value(static_cast<std::size_t>(padding), 'v');
                    value.insert(static_cast<std::size_t>(at), special);
                    const std::string document =
                        "<r><e a=\"1\" " + name + "=\"" + value + "\" z=\"2\"/><e " + name + "=\"" + value + "\"/></r>";
                    const std::size_t last = document.rfind("<e ");
                    for (std::size_t cut = last; cut <= document.size(); ++cut)
                        ExpectLoadsAsTheScanner(document.substr(0, cut));
                    const bool known = special != "&bad;" && special != "&amp";
                    EXPECT_EQ(TakenDirectly(document), known) << document;
                    takenDirectly += known ? 1 : 0;
                    ++documents;
                }
    }
    EXPECT_GT(takenDirectly, 1000);
    EXPECT_GT(documents, takenDirectly);
}

// A byte or character that the reader leaves to the scanner (a zero byte,
// a carriage return without a line feed, an invalid or a byte-order mark)
// or takes (a line end, a multi-byte character) at every place of a
// document long enough for its check of the data to take several 64-byte
// steps: it is found wherever it stands, and the tree or the error is the
// scanner's.
TEST(XmlMemoryReader, OddBytesAnywhereInALongDocumentAreFound)
{
    const std::string base = "<r a=\"1\" b=\"two\">\n  <e x=\"0.25\" y=\"some text here\"/>\n  <t>Hall &lt;large&gt; "
                             "of a long text that runs past a few steps</t>\n  <e x=\"2\"/>\n</r>\n";
    const std::string odd[] = {std::string(1, '\0'), "\r", "\r\n", "\xC3\xA9", "\xFF", "\xEF\xBB\xBF"};
    int takenDirectly = 0;
    for (const std::string& o : odd)
        for (std::size_t at = 0; at <= base.size(); ++at)
        {
            std::string document = base;
            document.insert(at, o);
            ExpectLoadsAsTheScanner(document);
            takenDirectly += TakenDirectly(document) ? 1 : 0;
        }
    // A line end or multi-byte character between tags or in a text or
    // value leaves the document the reader's own.
    EXPECT_GT(takenDirectly, 100);
}

// Element names on either side of the sixteen bytes the reader takes from
// one look, plain or with a multi-byte character, closed by an end tag
// that names them exactly, with a blank before its '>', or names a
// prefix, a longer name, another last letter or another case; with more
// or fewer than sixteen bytes after the end tag, and the document cut at
// every byte.
TEST(XmlMemoryReader, ElementNamesAndEndTagsNearTheQuickBoundsLoadAsTheScannerDoes)
{
    const std::string tails[] = {"</r>", "</r>                    ", "<x/>\n</r>\n                "};
    int takenDirectly = 0;
    for (int length : {1, 14, 15, 16, 17})
        for (const char* last : {"n", "\xC3\xA9"})
        {
            const std::string name = std::string(static_cast<std::size_t>(length - 1), 'n') + last;
            const std::string ends[] = {name,
                                        name + " ",
                                        name.substr(0, name.size() - 1),
                                        name + "x",
                                        name.substr(0, name.size() - 1) + "m",
                                        "N" + name.substr(1)};
            for (const std::string& endName : ends)
                for (const std::string& tail : tails)
                {
                    const std::string document = "<r><" + name + " a=\"1\">t</" + endName + ">" + tail;
                    for (std::size_t cut = 0; cut <= document.size(); ++cut)
                        ExpectLoadsAsTheScanner(document.substr(0, cut));
                    takenDirectly += TakenDirectly(document) ? 1 : 0;
                }
        }
    // The exact end tags, with or without the blank, in every tail.
    EXPECT_EQ(takenDirectly, 5 * 2 * 2 * 3);
}

TEST(XmlMemoryReader, ZeroByteEndsTheScannersLineAndIsLeftToIt)
{
    const std::string document("<a>x\0y</a>", 10);
    EXPECT_FALSE(TakenDirectly(document));
    ExpectLoadsAsTheScanner(document);
}

TEST(XmlMemoryReader, TakesWhatTheWriterWrites)
{
    MXmlItem root(MStringT<60>("Settings"));
    MStringT<60> title("Tom's \"big\" <room> & hall ");
    title << MChar(u'\u00E9') << MChar(u'\u20AC');
    root.SetAttribute(MStringAndHashT<24>(MStringT<60>("Title")), MVariant(title));
    MXmlItem* band = root.AddSubItem(MStringT<60>("Band"));
    band->SetAttribute(MStringAndHashT<24>(MStringT<60>("Gain")), MVariant(MStringT<60>("-1.5")));
    band->SetValue(MVariant(MStringT<60>("line one\nline two")));
    root.AddSubItem(MStringT<60>("Empty"));
    root.AddSubItem(MStringT<60>("Outer"))->AddSubItem(MStringT<60>("Inner"))->AddSubItem(MStringT<60>("Leaf"));
    for (char minimal : {0, 1})
    {
        MMemoryStream out;
        root.SaveXML(out, 0, minimal);
        const std::string text = ContentsText(out);
        EXPECT_TRUE(TakenDirectly(text)) << text;
        EXPECT_EQ(LoadFromMemory(text).tree, Dump(root));
        EXPECT_EQ(LoadFromMemory(text).tree, LoadThroughTheScanner(text).tree);
    }
}

TEST(XmlMemoryReader, ReadsFromTheStreamPositionAndStopsAfterTheRoot)
{
    MMemoryStream stream;
    Fill(stream, std::string("junk<a><b/></a><c/>"));
    stream.Seek(4, MStream::FromStart);
    MXmlItem item;
    item.LoadXML(stream);
    EXPECT_EQ(Dump(item), "a{b}");
    EXPECT_EQ(stream.GetPosition(), 15);
}

TEST(XmlMemoryReader, DeepAndLargeDocumentsFailAsTheScannerFails)
{
    std::string deep;
    for (int i = 0; i < MXmlItem::MaxDepth + 1; ++i)
        deep += "<e>";
    for (int i = 0; i < MXmlItem::MaxDepth + 1; ++i)
        deep += "</e>";
    std::string fits;
    for (int i = 0; i < MXmlItem::MaxDepth; ++i)
        fits += "<e>";
    for (int i = 0; i < MXmlItem::MaxDepth; ++i)
        fits += "</e>";
    for (const std::string& document : {deep, fits})
    {
        ExpectLoadsAsTheScanner(document);
    }
    EXPECT_EQ(LoadFromMemory(deep).error, "Invalid file contents. Elements are nested too deeply.");
    EXPECT_TRUE(TakenDirectly(fits));
}

// Attribute names that a reader keeping the hashes of names it has met
// could mix up: hundreds that share their first eight bytes, others of the
// same first bytes at other lengths around sixteen, other case (an equal
// hash), a multi-byte character, each met several times, and the last ones
// near the document's end. Every attribute carries the hash of its own
// name, and lookups by key find it.
TEST(XmlMemoryReader, AttributeNamesMetAgainKeepTheirOwnHashes)
{
    std::vector<std::string> names = {"i", "id", "idx", "Id", "ID", "di", "\xC3\xA9t\xC3\xA9"};
    for (int k = 0; k < 300; ++k)
        names.push_back("abcdefgh" + std::to_string(k));
    for (int length : {15, 16, 17})
        for (char last : {'x', 'y', 'X'})
            names.push_back(std::string(static_cast<std::size_t>(length - 1), 'n') + last);
    std::string document = "<r>";
    for (int round = 0; round < 3; ++round)
    {
        document += "<e";
        for (std::size_t k = 0; k < names.size(); ++k)
            document += " " + names[(k * 7 + static_cast<std::size_t>(round)) % names.size()] + "=\"" +
                        std::to_string(k) + "\"";
        document += "/>";
    }
    document += "<e id=\"x\" i=\"y\"/></r>";
    ASSERT_TRUE(TakenDirectly(document));
    MMemoryStream stream;
    Fill(stream, document);
    MXmlItem root;
    root.LoadXML(stream);
    int checked = 0;
    for (MXmlItem* e = root.GetFirstSubItem(); e; e = e->GetNext())
        for (MAttribute* a = e->GetAttributes().GetFirst(); a; a = a->GetNext())
        {
            const MStringAndHashT<24> key(a->GetName().GetString());
            EXPECT_EQ(a->GetName().GetHash(), key.GetHash()) << Text(a->GetName().GetString());
            ASSERT_TRUE(e->HasAttribute(key)) << Text(a->GetName().GetString());
            ++checked;
        }
    EXPECT_EQ(checked, 3 * static_cast<int>(names.size()) + 2);
}

// A long document made of multi-byte characters of every length, line
// ends with and without a carriage return and references throughout its
// values and texts, and long data after the root, shifted by every count
// of leading blanks up to a few dozen (so its characters stand at every
// place of the check's 8-, 16- and 64-byte steps): it is the reader's own
// and read as the scanner reads it. The same bytes with one the reader does
// not take (an invalid byte, a carriage return before another byte than a
// line feed, a zero byte, a cut character, a byte-order mark) put at places
// all over it, far after the root as well, are always declined.
TEST(XmlMemoryReader, EveryByteOfALongDocumentIsChecked)
{
    std::string body = "<r a=\"\xC3\xA9\">\r\n";
    for (int i = 0; body.size() < 14000; ++i)
        body += "  <e v=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9 &amp; " + std::to_string(i) +
                "\">\xE2\x82\xAC\xE2\x82\xAC \xF0\x9F\x8E\xB9\xC3\xA9\r\n\xC3\xA9 &lt;" + std::to_string(i) + "</e>\n";
    body += "</r>\r\n";
    std::string after;
    while (after.size() < 9000)
        after += "\xC3\xA9\xE2\x82\xAC trailing \xF0\x9F\x8E\xB9\r\n";
    for (int shift = 0; shift <= 40; ++shift)
    {
        const std::string document = std::string(static_cast<std::size_t>(shift), ' ') + body + after;
        EXPECT_TRUE(TakenDirectly(document)) << shift;
        ExpectLoadsAsTheScanner(document);
    }
    const std::string odd[] = {"\xFF", "\rx", std::string(1, '\0'), "\xE2\x82", "\xEF\xBB\xBF"};
    const std::string document = body + after;
    for (const std::string& o : odd)
        for (std::size_t at = 1; at <= document.size(); at += 61)
        {
            std::string changed = document;
            changed.insert(at, o);
            EXPECT_FALSE(TakenDirectly(changed)) << at;
        }
}
