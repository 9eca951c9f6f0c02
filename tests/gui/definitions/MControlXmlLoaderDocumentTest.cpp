/*
 * Feeds whole documents to MControlXmlLoader::ReadDocument and compares what comes out as one
 * string. Read copies the bytes into a memory stream, rewinds it and returns either the element
 * names, gathered by Names, or the text of the exception. Success and failure can therefore stand
 * in the same table of expected results.
 */
#include "definitions/MControlXmlLoader.h"

#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace MControlXmlLoaderDocumentTest
{
std::string Ascii(MStringT<60> const& text)
{
    // The extra byte leaves room for the terminating zero, as the buffer is returned as a C
    // string.
    std::vector<char> bytes(static_cast<std::size_t>(text.GetLength()) + 1);
    text.GetASCII(bytes.data(), 1);
    return bytes.data();
}

// A stream that reads forward only, as a file may.
class ForwardStream : public MStream
{
public:
    explicit ForwardStream(std::string theBytes) : bytes(std::move(theBytes)) {}
    long long Read(void* p, long long n) override
    {
        // The count is cut to what remains, so a read at the end copies nothing and returns 0.
        long long const count = std::min(n, static_cast<long long>(bytes.size()) - at);
        std::memcpy(p, bytes.data() + at, static_cast<std::size_t>(count));
        at += count;
        return count;
    }

private:
    std::string bytes;
    long long at = 0;
};

std::string Names(MXmlItem& root)
{
    std::string names;
    MXmlItem::IteratorRecursive it;
    it.Reset(root);
    while (++it)
        names += Ascii(it->GetName()) + " ";
    return names;
}

// The tree's element names in document order, or "ERROR " and the message.
std::string Read(std::string const& bytes)
{
    MMemoryStream stream;
    stream.Write(bytes.data(), static_cast<long long>(bytes.size()));
    stream.Seek(0, MStream::FromStart);
    MXmlItem root;
    try
    {
        MControlXmlLoader::ReadDocument(stream, root);
    }
    catch (MException const& e)
    {
        return "ERROR " + Ascii(e.GetMessage());
    }
    return Names(root);
}

TEST(MControlXmlLoaderDocument, DamagedTextNamesTheLineWhereReadingStopped)
{
    struct Case
    {
        std::string bytes;
        std::string result;
    } const cases[] = {
        {"<window>\n  <panel>\n  </knob>\n</window>\n",
         "ERROR Invalid file contents. Invalid closing element name. (line 3)"},
        {"\xEF\xBB\xBF\r\n<window>\r\n<panel/>\r\n",
         "ERROR Invalid file contents. Missing closing element 'window'. (line 3)"},
        {"  <window caption=\"open\n\n", "ERROR Invalid file contents. No ending delimiter found. (line 2)"},
        {"<window>\n<panel/>\n</window>\n", "window panel "},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Read(c.bytes), c.result) << c.bytes;
}

// Whatever is no text mark-up goes to the reader of every stored form,
// whose messages have no line to tell.
TEST(MControlXmlLoaderDocument, OtherStoredFormsAreReadAsTheTreeLoaderReadsThem)
{
    MXmlItem tree(MStringT<60>("window"));
    tree.AddSubItem(MStringT<60>("panel"))->AddSubItem(MStringT<60>("knob"));
    MMemoryStream mbx;
    tree.SaveMBX(mbx, 0);
    std::string const bytes(reinterpret_cast<char const*>(mbx.GetData()), static_cast<std::size_t>(mbx.GetSize()));
    EXPECT_EQ(Read(bytes), "window panel knob ");
    EXPECT_EQ(Read(Ascii(tree.SaveBASE64()) + "\n"), "window panel knob ");
    ForwardStream forward(bytes);
    MXmlItem fromFile;
    MControlXmlLoader::ReadDocument(forward, fromFile);
    EXPECT_EQ(Names(fromFile), "window panel knob ");

    // Losing three bytes at the end leaves the beginning of the stored form as it was, so reading
    // starts normally and has to fail later.
    std::string const cut = bytes.substr(0, bytes.size() - 3);
    std::string const damaged = Read(cut);
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test.
    EXPECT_EQ(damaged.rfind("ERROR ", 0), 0u) << damaged;
    EXPECT_EQ(damaged.find("(line"), std::string::npos) << damaged;
}
} // namespace MControlXmlLoaderDocumentTest
