/*
 * Drives the word parser over UTF-8 text held in memory and checks the tokens it hands back, where
 * it stops, its line count and its end-of-input flag. A helper ties stream, reader, source and
 * parser together and sets the character classes. Reads carry on where the one before stopped, so
 * the expectations inside a test depend on their order. The last test puts text straight into the
 * line and runs without a source.
 */
#include "text/MWordParser.h"

#include "text/MEncoding.h"
#include "runtime/MException.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "streams/MStreamReader.h"
#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using S = MStringT<60>;

// A parser over UTF-8 text with the classes the XML reader gives it.
class Parser
{
public:
    explicit Parser(std::string const& text)
    {
        if (!text.empty())
            stream.Write(text.data(), (long long)text.size());
        // Writing left the stream at its end; the reader has to start from the first byte.
        stream.Seek(0, MStream::FromStart);
        reader = std::make_unique<MStreamReader>(stream, 16);
        source.reader = reader.get();
        source.codec = MEncoding::GetCodec("utf-8");
        // The parser now points into this object, so it must stay where it was built.
        parser.source = &source;
        // Codes 0 to 32 take in tab, carriage return, line feed and space, and also the zero unit.
        for (int c = 0; c <= 32; ++c)
            parser.classes[c] = MWordParser::Separator;
        for (char c : std::string("!\"/<=>"))
            parser.classes[uint8_t(c)] = MWordParser::SpecialCharacter;
    }

    MWordParser* operator->() { return &parser; }
    MWordParser parser;

private:
    // Declared before the reader, so it is destroyed after the reader that works on it.
    MMemoryStream stream;
    std::unique_ptr<MStreamReader> reader;
    MWordParser::Source source;
};

} // namespace

TEST(WordParser, ReadsMarkupTokens)
{
    Parser p("name=\"x\"/>");
    EXPECT_EQ(Text(p->Read()), "name");
    EXPECT_EQ(p->line[p->position], u'=');
    EXPECT_EQ(p->ReadSpecChar(), u'=');
    EXPECT_EQ(p->ReadSpecChar(), u'"');
    // The closing quote is consumed but not returned: the next read already sees the slash.
    EXPECT_EQ(Text(p->ReadToCharacter(MChar(u'"'), 1)), "x");
    EXPECT_EQ(Text(p->Read()), "/");
    EXPECT_EQ(p->ReadSpecChar(), u'/');
    EXPECT_EQ(p->ReadSpecChar(), u'>');
    // Taking the last character does not raise the flag yet; the next read, which finds nothing,
    // does.
    EXPECT_EQ(p->endOfInput, 0);
    EXPECT_EQ(p->ReadSpecChar(), u'\0');
    EXPECT_EQ(p->endOfInput, 1);
    EXPECT_TRUE(p->Read().IsEmpty());
}

TEST(WordParser, CountsTheLinesItRead)
{
    // The count goes up as lines are fetched: 1 for "one", 2 for the empty line, 3 for "two", 4
    // for "three". The pair \r\n counts as one break, and the read that fails at the end adds
    // nothing.
    Parser p("one\r\n\ntwo\nthree");
    EXPECT_EQ(p->lineNumber, 0);
    EXPECT_EQ(Text(p->Read()), "one");
    EXPECT_EQ(p->lineNumber, 1);
    EXPECT_EQ(Text(p->Read()), "two");
    EXPECT_EQ(p->lineNumber, 3);
    EXPECT_EQ(Text(p->Read()), "three");
    EXPECT_TRUE(p->Read().IsEmpty());
    EXPECT_EQ(p->lineNumber, 4);
}

TEST(WordParser, WordsAcrossLinesAndSpecialCharacters)
{
    Parser p("  <item\n\n   value  \r\n\u00e9t\u00e9>");
    EXPECT_EQ(p->ReadSpecChar(), u'<');
    // A zero result alone therefore does not mean that the input has ended.
    EXPECT_EQ(p->ReadSpecChar(), u'\0'); // a word follows; it stays unread
    EXPECT_EQ(Text(p->Read()), "item");
    EXPECT_EQ(Text(p->Read()), "value");
    // Compared by 16-bit units: the accented letter must arrive as one decoded unit, not as its
    // separate UTF-8 bytes.
    EXPECT_EQ(Units(p->Read()), u"\u00E9t\u00E9");
    EXPECT_EQ(Text(p->Read()), ">");
    EXPECT_EQ(Text(p->Read()), ">"); // Read leaves a special character unread
    EXPECT_EQ(p->ReadSpecChar(), u'>');
    EXPECT_TRUE(p->Read().IsEmpty());
    EXPECT_EQ(p->endOfInput, 1);
}

TEST(WordParser, CollapsingReadUpToAStop)
{
    Parser p("  Hello\n  world  <b>");
    // Each run of blanks shrinks to one space, also at both ends, and the line break with the
    // indentation after it counts as one run. The stop itself is consumed, which leaves the
    // position on 'b'.
    EXPECT_EQ(Text(p->ReadToCharacterNoException(MChar(u'<'))), " Hello world ");
    EXPECT_EQ(p->line[p->position], u'b');

    Parser q("  a  b  <");
    EXPECT_EQ(Text(q->ReadToCharacterNoException(MChar(u'<'))), " a b ");
    Parser r("ab<cd");
    EXPECT_EQ(Text(r->ReadToCharacterNoException(MChar(u'<'))), "ab");
    // With no further stop this variant returns the rest of the input instead of throwing.
    EXPECT_EQ(Text(r->ReadToCharacterNoException(MChar(u'<'))), "cd");
    EXPECT_EQ(r->endOfInput, 1);
    EXPECT_TRUE(r->ReadToCharacterNoException(MChar(u'<')).IsEmpty());
}

TEST(WordParser, RawReadJoinsLines)
{
    Parser p("a b\nc\"rest");
    // The raw read drops the line break and puts nothing in its place, so "b" and "c" meet as
    // "bc".
    EXPECT_EQ(Text(p->ReadToCharacter(MChar(u'"'), 0)), "a bc");
    EXPECT_EQ(Text(p->Read()), "rest");
}

TEST(WordParser, ReadToSequence)
{
    Parser p(" some  comment -->");
    // Unlike the collapsing read up to a character, this one also drops the blanks at both ends.
    EXPECT_EQ(Text(p->ReadToSequence("-->")), "some comment");
    Parser q("x-->y");
    EXPECT_EQ(Text(q->ReadToSequence("-->")), "x");
    EXPECT_EQ(Text(q->Read()), "y");
    Parser r("a\n b ]]>tail");
    EXPECT_EQ(Text(r->ReadToSequence("]]>")), "a b");
    EXPECT_EQ(Text(r->Read()), "tail");
    Parser upper("text END");
    // The sequence is given in lower case and still matches "END" in the text.
    EXPECT_EQ(Text(upper->ReadToSequence("end")), "text");
}

TEST(WordParser, MissingDelimitersThrow)
{
    // Runs a read that has to fail and checks message and code; returning normally is recorded as
    // a failure.
    auto expectThrow = [](auto&& read)
    {
        try
        {
            read();
            ADD_FAILURE() << "no exception";
        }
        catch (MException const& e)
        {
            EXPECT_EQ(Text(e.GetMessage()), "Invalid file contents. No ending delimiter found.");
            EXPECT_EQ(e.GetCode(), 256);
        }
    };
    Parser p("no end here");
    expectThrow([&] { p->ReadToSequence("-->"); });
    EXPECT_EQ(p->endOfInput, 1);
    Parser q("\"open");
    // The opening quote has to be taken first, or the search would stop at it.
    EXPECT_EQ(q->ReadSpecChar(), u'"');
    expectThrow([&] { q->ReadToCharacter(MChar(u'"'), 1); });
    Parser r("open");
    expectThrow([&] { r->ReadToCharacter(MChar(u'"'), 0); });
    // At the very end of the input nothing is thrown.
    Parser empty("");
    EXPECT_TRUE(empty->ReadToCharacter(MChar(u'"'), 0).IsEmpty());
    EXPECT_TRUE(empty->ReadToSequence("-->").IsEmpty());
    EXPECT_EQ(empty->endOfInput, 1);
}

TEST(WordParser, WithoutSourceTheLineIsAllThereIs)
{
    MWordParser p;
    p.classes[0] = MWordParser::Separator;
    p.classes[' '] = MWordParser::Separator;
    p.line = "one two";
    EXPECT_EQ(Text(p.Read()), "one");
    EXPECT_EQ(Text(p.Read()), "two");
    EXPECT_TRUE(p.Read().IsEmpty());
    // With no source to fetch another line from, the end of the line is the end of the input.
    EXPECT_EQ(p.endOfInput, 1);
    // A zero given the word class still does not run a word past the line.
    MWordParser z;
    z.line = "abc";
    EXPECT_EQ(Text(z.Read()), "abc");
}
