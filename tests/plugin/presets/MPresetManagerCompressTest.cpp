/*
 * Checks how Compress rewrites a preset tree: small texts are read into trees, packed and compared
 * as a compact dump. The dump unpacks the packed values on its way, so an expected string shows
 * the outer element and its content together. A table sets out what is packed, removed, left alone
 * or flattened, with the number returned. Two more tests check that a second pass changes nothing
 * and that a pass stopped half way does not reach the file when a manager loads it.
 */
#include "PresetTestSupport.h"

#include <memory>

#include "streams/MMemoryStream.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MPresetManagerCompressTestFile
{

namespace
{

using namespace PresetTest;

// Writing leaves the stream at its end, so it is set back to the start before Load.
std::unique_ptr<MXmlItem> Parse(std::string const& xml)
{
    MMemoryStream stream;
    stream.Write(xml.data(), (long long)xml.size());
    stream.Seek(0, MStream::FromStart);
    auto item = std::make_unique<MXmlItem>();
    item->Load(stream);
    return item;
}

// name[attributes]{children}, a packed value shown as <its unpacked tree>,
// another value as =text.
std::string Dump(MXmlItem const& item)
{
    // Attributes and children are written in their stored order, so a tree with the right content
    // in the wrong order fails as well.
    std::string out = Text(item.GetName());
    if (item.GetAttributeCount() != 0)
    {
        out += "[";
        for (MAttribute const* a = item.GetAttributes().GetFirst(); a != nullptr; a = a->GetNext())
            out += Text(a->GetName().GetString()) + "=" + Text(a->GetValue().GetString()) + (a->GetNext() ? "," : "");
        out += "]";
    }
    // A buffer value is taken as a packed preset and read as a document of its own, whose dump
    // goes between angle brackets.
    if (item.GetValue().GetType() == MVariant::Buffer)
    {
        MMemoryStream bytes;
        item.GetValue(bytes, 0);
        // Built with an explicit size, because the packed bytes begin with a zero. The literal
        // compared with it needs its length of 4 for the same reason.
        std::string const raw(reinterpret_cast<char const*>(bytes.GetData()), (size_t)bytes.GetSize());
        EXPECT_EQ(raw.substr(0, 4), std::string("\0MBX", 4)) << "a packed value is MBX without zlib";
        MXmlItem content;
        // GetValue has left the position behind the bytes it wrote.
        bytes.Seek(0, MStream::FromStart);
        content.Load(bytes);
        out += "<" + Dump(content) + ">";
    }
    else if (!item.GetValue().IsEmpty())
        out += "=" + Text(item.GetValue().GetString());
    if (item.GetSubItemCount() != 0)
    {
        out += "{";
        for (MXmlItem const* c = item.GetFirstSubItem(); c != nullptr; c = c->GetNext())
            out += Dump(*c) + (c->GetNext() ? "," : "");
        out += "}";
    }
    return out;
}

TEST(PresetCompress, PacksFlattensAndRemovesAsTheTableSays)
{
    struct
    {
        char const* what;
        char const* xml;
        // Zero does not only mean that nothing was changed: a pass stopped by a nameless preset
        // with content also returns 0, although the presets before it stay packed. Removing empty
        // nameless presets adds nothing, and flattening the exchange folder without any preset in
        // it gives 1.
        int result;
        // In the first packed case the inner element keeps all attributes in their old order, with
        // ExchangeIndex 7, while the outer one carries a chosen few and ExchangeIndex 0. In the
        // flattened case the items end as 1, 2, 4, 5, 3: A's children join the end, then B's, and
        // Deep, by then among them, dissolves last.
        char const* expected;
    } const cases[] = {
        {"nothing to pack", "<r><Directory Name=\"F\"/></r>", 0, "r{Directory[Name=F]}"},
        {"a named preset: attributes in their order, the rest inside",
         "<r><preset Hue=\"1\" ExchangeIndex=\"7\" Favourite=\"1\" info=\"i\" name=\"A\" SharedAttribute0=\"s\">"
         "<state X=\"2\"/></preset></r>",
         1,
         "r{preset[name=A,info=i,compressed=1,Favourite=1,ExchangeIndex=0]"
         "<preset[Hue=1,ExchangeIndex=7,Favourite=1,info=i,name=A,SharedAttribute0=s]{state[X=2]}>}"},
        {"an empty info is left out; a name key in capitals is the name", "<r><preset Name=\"B\" info=\"\"/></r>", 1,
         "r{preset[name=B,compressed=1]<preset[Name=B,info=]>}"},
        {"packed presets are left alone", "<r><preset name=\"P\" compressed=\"1\" Extra=\"x\"><keep/></preset></r>", 0,
         "r{preset[name=P,compressed=1,Extra=x]{keep}}"},
        {"an empty nameless preset is removed, counting nothing",
         "<r><preset/><Directory Name=\"F\"><preset/><preset/></Directory></r>", 0, "r{Directory[Name=F]}"},
        {"a nameless preset with content stops the pass; earlier ones stay packed",
         "<r><preset name=\"A\"/><preset Hue=\"1\"/><preset name=\"C\"/></r>", 0,
         "r{preset[name=A,compressed=1]<preset[name=A]>,preset[Hue=1],preset[name=C]}"},
        {"nested at any depth, in document order",
         "<r><Directory Name=\"F\"><Directory Name=\"G\"><preset name=\"D\"/></Directory></Directory></r>", 1,
         "r{Directory[Name=F]{Directory[Name=G]{preset[name=D,compressed=1]<preset[name=D]>}}}"},
        {"the exchange folder is flattened, folders within dissolving in turn",
         "<r><Directory Name=\"ONLINE EXCHANGE\"><x n=\"1\"/><Directory Name=\"A\"><x n=\"2\"/>"
         "<Directory Name=\"Deep\"><x n=\"3\"/></Directory><x n=\"4\"/></Directory>"
         "<Directory Name=\"B\"><x n=\"5\"/></Directory></Directory></r>",
         1, "r{Directory[Name=ONLINE EXCHANGE]{x[n=1],x[n=2],x[n=4],x[n=5],x[n=3]}}"},
        {"only the exchange folder of that exact name directly under the root",
         "<r><Directory Name=\"online exchange\"><Directory Name=\"A\"/></Directory>"
         "<Directory Name=\"F\"><Directory Name=\"ONLINE EXCHANGE\"><Directory Name=\"A\"/></Directory></Directory>"
         "</r>",
         0,
         "r{Directory[Name=online exchange]{Directory[Name=A]},"
         "Directory[Name=F]{Directory[Name=ONLINE EXCHANGE]{Directory[Name=A]}}}"},
    };
    for (auto const& c : cases)
    {
        std::unique_ptr<MXmlItem> root = Parse(c.xml);
        // Must run before the dump below, which shows the tree that this call leaves behind.
        EXPECT_EQ(MPresetManager::Compress(*root), c.result) << c.what;
        EXPECT_EQ(Dump(*root), c.expected) << c.what;
    }
}

// The tree has a preset at the top and one in a folder inside the exchange folder, so packing and
// flattening are both repeated.
TEST(PresetCompress, PackingAgainChangesNothing)
{
    std::unique_ptr<MXmlItem> root =
        Parse("<r><preset name=\"A\" info=\"i\" Favourite=\"1\"><s v=\"1\"/></preset><Directory Name=\"ONLINE "
              "EXCHANGE\"><Directory Name=\"D\"><preset name=\"E\" ExchangeIndex=\"2\"/></Directory></Directory></r>");
    // The first pass must do something, or equal bytes afterwards would prove nothing.
    EXPECT_NE(MPresetManager::Compress(*root), 0);
    MMemoryStream once, twice;
    root->SaveMBX(once, 0);
    // Zero matters beyond this test: a manager that loads an already packed file has no reason to
    // write it back.
    EXPECT_EQ(MPresetManager::Compress(*root), 0);
    root->SaveMBX(twice, 0);
    ASSERT_EQ(once.GetSize(), twice.GetSize());
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(once.GetData()), (size_t)once.GetSize()),
              std::string(reinterpret_cast<char const*>(twice.GetData()), (size_t)twice.GetSize()));
}

class PresetCompressFile : public DataHomeTest
{
};

TEST_F(PresetCompressFile, ANamelessPresetWithContentLeavesTheFileAlone)
{
    std::string const file = Data("mcolor.presets");
    std::string const text = "<mcolorpresets><preset name=\"A\"/><preset Hue=\"1\"/></mcolorpresets>";
    WriteBytes(file, text);
    // The stamp is compared besides the text, since writing the same bytes again would leave the
    // text equal but change the stamp.
    MFileStamp const stamp = MFile::GetFileStamp(M(file));
    Owner owner;
    MPresetManager manager;
    manager.Initialize(owner, MStringT<60>("mcolor"), nullptr, MStringT<60>());
    // Packs A, then stops at the preset that has a Hue but no name. Compress returns 0 for such a
    // pass, and the half packed tree stays in memory only.
    manager.LoadXML();
    EXPECT_EQ(ReadBytes(file), text);
    EXPECT_EQ(MFile::GetFileStamp(M(file)), stamp);
    EXPECT_TRUE(manager.GetDocument().GetFirstSubItem()->HasAttribute(MStringT<60>("compressed")))
        << "packed in memory all the same";
}

} // namespace

} // namespace MPresetManagerCompressTestFile
