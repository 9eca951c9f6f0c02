/*
 * Checks how a resource library is loaded, searched, read and saved, using library files built in
 * memory: a header of three 4-byte words, a compressed definition tree, then one block of data
 * that the items point into. A test typically attaches a memory stream to such bytes, loads a
 * library from it and compares item contents or exception messages. Loading goes down two paths,
 * one that borrows the caller's bytes and one that copies them from a general stream. On the
 * borrowing path the byte buffer has to outlive the library, so tests declare the buffer first.
 */
#include "resources/MResourceLibrary.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "resources/MResourceTestSupport.h"
#include "streams/MMemoryStream.h"

using namespace ResourceTest;

namespace
{
std::string const Hello = "hello hello hello hello";

// zlib bytes of text, as the library's compressed resources hold them.
std::string Deflate(std::string const& text)
{
    // Declared before the compressor that writes into it, so it is destroyed after it. Finalize
    // comes before Close and before the bytes are copied out, because deflate holds back output
    // until it is told that the input has ended.
    MMemoryStream out;
    MZLibStream zlib;
    zlib.Reset(&out, 1, 100);
    zlib.Write(text.data(), static_cast<long long>(text.size()));
    zlib.Finalize();
    zlib.Close();
    return std::string(reinterpret_cast<char const*>(out.GetData()), static_cast<std::size_t>(out.GetSize()));
}

std::string ReadAll(MStream& stream)
{
    std::string out;
    char block[7]; // small blocks: several reads per item
    for (;;)
    {
        // Zero or a negative count ends the loop, so an empty item gives "". The 23 bytes of Hello
        // take reads of 7, 7, 7 and 2 when each read fills what it can, which makes an inflating
        // stream resume in the middle of its output.
        long long got = stream.Read(block, sizeof block);
        if (got <= 0)
            break;
        out.append(block, static_cast<std::size_t>(got));
    }
    return out;
}

// Three resources: plain "Alpha", compressed "Beta", empty "Gamma".
struct Fixture
{
    // Members are initialised in declaration order and each uses the ones above it, so they can't
    // be reordered. Alpha takes data bytes 0 to 4 and Beta starts at 5. Gamma also starts at 5 but
    // has size 0, so it overlaps nothing. Alpha has no "compressed" attribute while Gamma has one
    // set to 0, which covers both ways of being plain.
    std::string compressed = Deflate(Hello);
    std::string data = "ALPHA" + compressed;
    Bytes definition =
        Definition({{"Alpha", 0, 5, -1}, {"Beta", 5, static_cast<int>(compressed.size()), 1}, {"Gamma", 5, 0, 0}});
    Bytes bytes = Library(definition, data);
};

// A memory stream read through the generic stream interface (owned copy).
void LoadAsStream(MResourceLibrary& library, MMemoryStream& memory)
{
    // The cast picks the overload for general streams. Passing the memory stream as it is would
    // pick the borrowing one.
    library.Load(static_cast<MStream&>(memory));
}

// Returns the message of the exception that loading throws, or "" when it succeeds. The local
// stream is gone on return, but after a borrowing load the library may still point into bytes, so
// the caller keeps those alive.
std::string LibraryErrorOf(MResourceLibrary& library, Bytes const& bytes, bool borrowed)
{
    MMemoryStream memory;
    memory.Attach(const_cast<unsigned char*>(bytes.data()), static_cast<long long>(bytes.size()));
    try
    {
        if (borrowed)
            library.Load(memory);
        else
            LoadAsStream(library, memory);
    }
    catch (MException const& e)
    {
        return Message(e);
    }
    return "";
}
} // namespace

TEST(ResourceLibrary, MemoryLoadBorrowsDataAndStopsAtItsFirstByte)
{
    Fixture f;
    MMemoryStream memory;
    memory.Attach(f.bytes.data(), static_cast<long long>(f.bytes.size()));
    MResourceLibrary library;
    library.Load(memory);

    EXPECT_TRUE(library.GetData().IsAttached());
    // The header takes 12 bytes, so the data starts at 12 plus the definition's size. Equal
    // pointers prove that nothing was copied.
    EXPECT_EQ(f.bytes.data() + 12 + f.definition.size(), library.GetData().GetData());
    // The load leaves the stream at the first data byte instead of moving past the data it
    // borrowed.
    EXPECT_EQ(static_cast<long long>(12 + f.definition.size()), memory.GetPosition());
    EXPECT_TRUE(library.HasResources());
    ASSERT_EQ(3, library.GetItemCount());
    EXPECT_EQ("ALPHA", ReadAll(library.Get(MStringT<60>("Alpha")).GetStream()));
    EXPECT_EQ(Hello, ReadAll(library.Get(MStringT<60>("Beta")).GetStream()));
    EXPECT_EQ("", ReadAll(library.Get(MStringT<60>("Gamma")).GetStream()));
}

TEST(ResourceLibrary, StreamAndFileLoadsOwnTheirBytes)
{
    Fixture f;
    MMemoryStream memory;
    memory.Attach(f.bytes.data(), static_cast<long long>(f.bytes.size()));
    MResourceLibrary library;
    LoadAsStream(library, memory);
    EXPECT_FALSE(library.GetData().IsAttached());
    EXPECT_EQ(Hello, ReadAll(library.Get(MStringT<60>("beta")).GetStream()));

    // The process id keeps test processes that run at the same time from sharing one file.
    std::string path =
        (std::filesystem::temp_directory_path() / ("drift-resource-" + std::to_string(getpid()) + ".mrf")).string();
    {
        // The inner block closes the file, which flushes it, before the library opens it.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<char const*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
    }
    MResourceLibrary fromFile;
    fromFile.Load(MStringT<60>(path.c_str()));
    // The path is gone before the item is read, so the contents can't come from opening the file
    // again.
    std::remove(path.c_str());
    EXPECT_FALSE(fromFile.GetData().IsAttached());
    EXPECT_EQ("ALPHA", ReadAll(fromFile.Get(MStringT<60>("ALPHA")).GetStream()));
}

TEST(ResourceLibrary, SavedLibraryReloadsToTheSameBytes)
{
    Fixture f;
    MMemoryStream memory;
    memory.Attach(f.bytes.data(), static_cast<long long>(f.bytes.size()));
    MResourceLibrary library;
    library.Load(memory);

    MMemoryStream saved;
    library.Save(saved);
    Bytes first = StreamBytes(saved);
    // Whole files are compared, so the saved definition must compress to exactly the bytes it was
    // loaded from.
    EXPECT_EQ(f.bytes, first);

    // Saved from a library whose header word was not 0: written as 0.
    Bytes marked = Library(f.definition, f.data, 0xdeadbeef);
    MMemoryStream markedStream;
    markedStream.Attach(marked.data(), static_cast<long long>(marked.size()));
    MResourceLibrary reloaded;
    LoadAsStream(reloaded, markedStream);
    MMemoryStream again;
    reloaded.Save(again);
    // The input differed from the first library only in its first word, so equal output shows that
    // the word is not carried over.
    EXPECT_EQ(first, StreamBytes(again));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Plain(library.GetItem(i).GetName()), Plain(reloaded.GetItem(i).GetName()));
        EXPECT_EQ(library.GetItem(i).GetStoredSize(), reloaded.GetItem(i).GetStoredSize());
        EXPECT_EQ(library.GetItem(i).IsCompressed(), reloaded.GetItem(i).IsCompressed());
    }
}

TEST(ResourceLibrary, LookupIgnoresCaseAndTakesTheFirstOfEqualNames)
{
    std::string data = "firstsecond";
    // Both names are equal when case is ignored, but their data differs: "first" is bytes 0 to 4
    // and "second" is bytes 5 to 10. The text read back tells which item was found.
    Bytes bytes = Library(Definition({{"Knob", 0, 5, -1}, {"KNOB", 5, 6, -1}}), data);
    MMemoryStream memory;
    memory.Attach(bytes.data(), static_cast<long long>(bytes.size()));
    MResourceLibrary library;
    library.Load(memory);

    EXPECT_TRUE(library.Exists(MStringT<60>("knob")));
    // A lookup needs the whole name; a leading part of it doesn't match.
    EXPECT_FALSE(library.Exists(MStringT<60>("kno")));
    EXPECT_EQ("first", ReadAll(library.Get(MStringT<60>("kNoB")).GetStream()));
    try
    {
        library.Get(MStringT<60>("Nope"));
        // Reached only when nothing was thrown. FAIL records the failure and returns from the
        // test.
        FAIL() << "no exception";
    }
    catch (MException const& e)
    {
        EXPECT_EQ("Cannot find requested resource (Nope).", Message(e));
    }
}

TEST(ResourceLibrary, ElementsCountByTheirNamePrefix)
{
    MXmlItem root(MStringT<60>("Library"));
    MXmlItem* list = root.AddSubItem(MStringT<60>("Resources"));
    // The first four begin with "resource" when case is ignored and become items; "res" is too
    // short and "other" is different.
    char const* names[] = {"resource", "Resource", "resources2", "RESOURCEX", "res", "other"};
    int offset = 0;
    for (char const* name : names)
    {
        MXmlItem* e = list->AddSubItem(MStringT<60>(name));
        e->SetAttribute(MStringT<60>("id"), MVariant(MStringT<60>(name)));
        // Each element gets one byte at its own position, so "RESOURCEX", the fourth, has offset 3
        // and reads "d" from "abcdef".
        e->SetAttribute(MStringT<60>("offset"), MVariant(offset++));
        e->SetAttribute(MStringT<60>("size"), MVariant(1));
    }
    MMemoryStream definition;
    root.SaveMBX(definition, 1);
    Bytes bytes = Library(StreamBytes(definition), "abcdef");
    MMemoryStream memory;
    memory.Attach(bytes.data(), static_cast<long long>(bytes.size()));
    MResourceLibrary library;
    library.Load(memory);

    ASSERT_EQ(4, library.GetItemCount());
    EXPECT_EQ("RESOURCEX", Plain(library.GetItem(3).GetName()));
    EXPECT_FALSE(library.Exists(MStringT<60>("res")));
    EXPECT_EQ("d", ReadAll(library.Get(MStringT<60>("resourcex")).GetStream()));
}

TEST(ResourceLibrary, DefinitionWithoutResourcesGainsAnEmptyList)
{
    // The element for X is valid but sits under a list named "other", so it must not be counted.
    Bytes bytes = Library(Definition({{"X", 0, 1, -1}}, "other"), "x");
    MMemoryStream memory;
    memory.Attach(bytes.data(), static_cast<long long>(bytes.size()));
    MResourceLibrary library;
    library.Load(memory);
    EXPECT_EQ(0, library.GetItemCount());
    EXPECT_TRUE(library.HasSubItem(MStringT<60>("resources")));
}

TEST(ResourceLibrary, ItemStreamsRestartAndCompressedOnesRefuseDirectAccess)
{
    Fixture f;
    MMemoryStream memory;
    memory.Attach(f.bytes.data(), static_cast<long long>(f.bytes.size()));
    MResourceLibrary library;
    library.Load(memory);

    MResourceLibrary::Item& beta = library.Get(MStringT<60>("Beta"));
    MStream& stream = beta.GetStream();
    char part[4];
    // Moves the stream into the middle of the item, so the full text below shows that GetStream
    // starts again from the beginning.
    EXPECT_EQ(4, stream.Read(part, 4));
    EXPECT_EQ(Hello, ReadAll(beta.GetStream()));
    EXPECT_EQ(Hello, ReadAll(beta.GetStream()));
    try
    {
        // A memory stream gives direct access to the stored bytes, which for this item are
        // deflated and not its contents.
        beta.GetMemoryStream();
        FAIL() << "no exception";
    }
    catch (MException const& e)
    {
        EXPECT_EQ("Attempt to attach compressed resource using memory-stream.", Message(e));
    }
    MMemoryStream& alpha = library.Get(MStringT<60>("Alpha")).GetMemoryStream();
    // Alpha has offset 0, so its stream points at the first data byte of the caller's buffer.
    EXPECT_EQ(f.bytes.data() + 12 + f.definition.size(), alpha.GetData());
    // An empty item is at its end before anything has been read.
    EXPECT_TRUE(library.Get(MStringT<60>("Gamma")).GetStream().Eof());
}

TEST(ResourceLibrary, DamagedCompressedItemFailsOnReading)
{
    std::string junk = "this is no zlib stream";
    Bytes bytes = Library(Definition({{"Bad", 0, static_cast<int>(junk.size()), 1}}), junk);
    MMemoryStream memory;
    memory.Attach(bytes.data(), static_cast<long long>(bytes.size()));
    MResourceLibrary library;
    // Stands outside the try block because loading has to succeed: the item's range is valid, and
    // its contents are first inflated when read.
    library.Load(memory);
    try
    {
        ReadAll(library.Get(MStringT<60>("Bad")).GetStream());
        FAIL() << "no exception";
    }
    catch (MException const& e)
    {
        EXPECT_EQ("Source compressed stream has invalid content.", Message(e));
    }
}

// Sizes and offsets come from files: whatever they claim, nothing is read
// outside the bytes, and the library is left without items.
TEST(ResourceLibrary, HeadersAndPlacesOutsideTheBytesAreRefused)
{
    Fixture f;
    std::string const shortRead = "Could not read the required data from stream.";
    // Copies the good library and overwrites one header word, lowest byte first. Position 4 holds
    // the definition size and 8 the data size. For example, patched(4, 0xfffffff0u) stores f0 ff
    // ff ff, which is -16 as a signed 32-bit number.
    auto patched = [&](int at, std::uint32_t value)
    {
        Bytes b = f.bytes;
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<unsigned char>(value >> (8 * i));
        return b;
    };
    std::string const outside = "Resource (Alpha) lies outside of the resource library data.";
    // The first six cases break the header and the last five break an item's range in 5 bytes of
    // data. Offset 6 is refused even with size 0, and 3 + 3 = 6 passes the end by one. In the last
    // case 4 + 0x7fffffff doesn't fit in a signed 32-bit int, so a plain int sum could not be
    // relied on to catch it.
    struct Case
    {
        char const* what;
        Bytes bytes;
        std::string message;
    } const cases[] = {
        {"header of 8 bytes", Bytes(f.bytes.begin(), f.bytes.begin() + 8), shortRead},
        {"negative definition size", patched(4, 0xfffffff0u), shortRead},
        {"negative data size", patched(8, 0x80000000u), shortRead},
        {"definition past the end", patched(4, static_cast<std::uint32_t>(f.bytes.size())), shortRead},
        {"data past the end", patched(8, static_cast<std::uint32_t>(f.data.size() + 1)), shortRead},
        {"largest sizes", patched(8, 0x7fffffffu), shortRead},
        {"offset past the data", Library(Definition({{"Alpha", 6, 0, -1}}), "12345"), outside},
        {"negative offset", Library(Definition({{"Alpha", -1, 2, -1}}), "12345"), outside},
        {"negative size", Library(Definition({{"Alpha", 0, -5, -1}}), "12345"), outside},
        {"size past the data", Library(Definition({{"Alpha", 3, 3, -1}}), "12345"), outside},
        {"size near the integer limit", Library(Definition({{"Alpha", 4, 0x7fffffff, -1}}), "12345"), outside},
    };
    for (Case const& c : cases)
        for (bool borrowed : {true, false})
        {
            SCOPED_TRACE(std::string(c.what) + (borrowed ? " (memory)" : " (stream)"));
            // A new library for every load, so the item count below can't come from an earlier
            // case.
            MResourceLibrary library;
            EXPECT_EQ(c.message, LibraryErrorOf(library, c.bytes, borrowed));
            EXPECT_EQ(0, library.GetItemCount());
        }
}

TEST(ResourceLibrary, MissingAttributeNamesIt)
{
    MXmlItem root(MStringT<60>("Library"));
    MXmlItem* list = root.AddSubItem(MStringT<60>("resources"));
    MXmlItem* ok = list->AddSubItem(MStringT<60>("resource"));
    ok->SetAttribute(MStringT<60>("id"), MVariant(MStringT<60>("Ok")));
    ok->SetAttribute(MStringT<60>("offset"), MVariant(0));
    ok->SetAttribute(MStringT<60>("size"), MVariant(1));
    // Has no size attribute. It follows a complete element, so the load fails after one item has
    // been made.
    MXmlItem* bad = list->AddSubItem(MStringT<60>("resource"));
    bad->SetAttribute(MStringT<60>("id"), MVariant(MStringT<60>("Bad")));
    bad->SetAttribute(MStringT<60>("offset"), MVariant(0));
    MMemoryStream definition;
    root.SaveMBX(definition, 1);
    Bytes bytes = Library(StreamBytes(definition), "x");

    MResourceLibrary library;
    EXPECT_EQ("Could not find required attribute (size).", LibraryErrorOf(library, bytes, true));
    // Items made before the failing element stay.
    EXPECT_EQ(1, library.GetItemCount());
}

// A stream that cannot tell its size (here an inflating one): a header that
// claims more than the stream holds is refused without reserving that much.
TEST(ResourceLibrary, StreamOfUnknownSizeRefusesAShortBlock)
{
    Fixture f;
    Bytes claimed = f.bytes;
    // Bytes 8 to 11 are the data size, lowest byte first, so these four make it 0x7fffffff.
    claimed[8] = 0xff;
    claimed[9] = 0xff;
    claimed[10] = 0xff;
    claimed[11] = 0x7f;
    for (bool damaged : {false, true})
    {
        std::string packed =
            Deflate(std::string(reinterpret_cast<char const*>((damaged ? claimed : f.bytes).data()), f.bytes.size()));
        MMemoryStream memory;
        memory.Attach(packed.data(), static_cast<long long>(packed.size()));
        MZLibStream inflate;
        // Reset takes 0 here, where the stream inflates from memory, and 1 in Deflate, where it
        // compresses into its target.
        inflate.Reset(&memory, 0, 100);
        MResourceLibrary library;
        try
        {
            library.Load(static_cast<MStream&>(inflate));
            // Reached only when the load didn't throw, which is right for the intact bytes alone.
            // The handler below checks the opposite.
            EXPECT_FALSE(damaged);
            EXPECT_EQ(Hello, ReadAll(library.Get(MStringT<60>("Beta")).GetStream()));
        }
        catch (MException const& e)
        {
            EXPECT_TRUE(damaged) << Message(e);
            EXPECT_EQ("Could not read the required data from stream.", Message(e));
        }
    }
}

// A compressed item inflates to at most the document bound; what goes on
// past it fails the read instead of taking the memory.
TEST(ResourceLibrary, CompressedItemStopsAtTheDocumentBound)
{
    // Sets the bound to 1 MiB until the end of the test, when the destructor puts the old value
    // back. The 4 MiB of zeros below are four times the bound, yet deflate to a small block.
    LoweredDocumentBound bound(1 << 20);
    Bytes const bomb = Bomb(4 << 20, false);
    std::string const data(bomb.begin(), bomb.end());
    Bytes bytes = Library(Definition({{"Bomb", 0, static_cast<int>(data.size()), 1}}), data);
    MMemoryStream memory;
    memory.Attach(bytes.data(), static_cast<long long>(bytes.size()));
    MResourceLibrary library;
    // Loading succeeds because the stored size is small and in range; the bound takes effect once
    // reading inflates the item.
    library.Load(memory);
    EXPECT_EQ("The resource is too large to load.",
              ErrorText([&] { ReadAll(library.Get(MStringT<60>("Bomb")).GetStream()); }));
}
