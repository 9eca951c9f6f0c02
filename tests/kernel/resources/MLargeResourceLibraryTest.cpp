/*
 * Builds large resource libraries from small sample files and checks both the bytes written and
 * what a loader gives back. Most tests take one path: Prepare writes the files and their
 * definition tree, Compile packs them into a stream and fills the positions into that tree, and
 * Load with Extract reads the entries again. A container is the entries, the definition part and a
 * 28-byte tail of digest, size and flags; WithTail forges such tails by hand so that damaged or
 * oversized definitions can be fed to Load. Compile must run before positions are read from a
 * definition, and expected files are paired with elements by index, so tree order has to match
 * file order.
 */
#include "resources/MLargeResourceLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "streams/MHashStream.h"
#include "streams/MMD5Stream.h"
#include "streams/MMemoryStream.h"
#include "resources/MResourceTestSupport.h"
#include "text/MStringList.h"

using namespace ResourceTest;

namespace
{
// Deterministic bytes that compress poorly.
std::string NoiseText(std::size_t n, unsigned seed)
{
    std::string out(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
    {
        // Unsigned arithmetic wraps at 32 bits, so a seed gives the same bytes on each platform
        // with a 32-bit unsigned.
        seed = seed * 1103515245u + 12345u;
        // Bits 23 to 30 are kept because the low bits of such a generator repeat after short
        // periods and would make the noise compressible.
        out[i] = static_cast<char>(seed >> 23);
    }
    return out;
}

struct SourceFile
{
    std::string name;
    std::string content;
};

std::vector<SourceFile> SampleFiles()
{
    // The mix covers an entry of no bytes, one of a single byte, a long run that compresses well,
    // noise that does not, and a file in a subfolder.
    return {{"empty.bin", ""},
            {"one.txt", "x"},
            {"text.presets", std::string(3000, 'a') + "tail"},
            {"noise.bin", NoiseText(70000, 7)}, // more than one copy block
            {"sub/nested.txt", "in a folder"}};
}

// A definition with "file" elements for the files (nested one below a
// "dir"), written below folder.
void Prepare(TempFolder const& folder, std::vector<SourceFile> const& files, MXmlItem& definition)
{
    // Elements are added in the order of the files, which lets the tests match
    // FileElements(...)[i] with files[i].
    for (SourceFile const& f : files)
    {
        folder.Write(f.name, f.content);
        MXmlItem* parent = &definition;
        if (f.name.find('/') != std::string::npos)
        {
            // The "file" element below still gets the whole name, so "sub/nested.txt" is found
            // from the base folder and the path of the "dir" is not put in front of it. The folder
            // name is fixed, so a sample in any other folder would get a "dir" with the wrong
            // path.
            parent = definition.AddSubItem(MStringT<60>("dir"));
            parent->SetAttribute(MStringT<60>("path"), MVariant(MStringT<60>("sub")));
        }
        MXmlItem* e = parent->AddSubItem(MStringT<60>("file"));
        e->SetAttribute(MStringT<60>("path"), MVariant(MPathText::Decode(f.name)));
    }
}

std::string Extract(MLargeResourceLibrary& library, MXmlItem& element)
{
    // The caller owns the loader, and its stream is used only while the loader lives.
    std::unique_ptr<MLargeResourceLibrary::MLoader> loader(library.GetFile(element));
    MMemoryStream out;
    // The limit is the largest 64-bit value, so the copy ends only where the loader's own stream
    // ends. That is what shows whether an entry stops at its size.
    loader->GetStream().CopyTo(out, 0x7fffffffffffffffLL);
    return std::string(reinterpret_cast<char const*>(out.GetData()), static_cast<std::size_t>(out.GetSize()));
}

// The "file" elements of a tree, in document order.
std::vector<MXmlItem*> FileElements(MXmlItem& root)
{
    // The pointers lead into the tree of root and are valid only as long as it lives and keeps
    // these elements. The name is compared exactly, so an element called "FILE" is not listed
    // although the resolver accepts it.
    std::vector<MXmlItem*> out;
    MXmlItem::IteratorRecursive walk;
    walk.Reset(root);
    while (++walk)
        if (Plain(walk->GetName()) == "file")
            out.push_back(&*walk);
    return out;
}

long long Attribute(MXmlItem& e, char const* name)
{
    return e.GetExistingAttribute(MStringT<60>(name)).GetInt64();
}

std::string Error(auto&& body)
{
    // An empty result means that nothing was thrown, so comparing with a message also fails when
    // the expected error does not occur. Exceptions of other types pass through and fail the test
    // by themselves.
    try
    {
        body();
    }
    catch (MException const& e)
    {
        return Message(e);
    }
    return "";
}

// A source that fails after its first block.
class FailingStream : public MStream
{
public:
    long long Read(void* p, long long n) override
    {
        // The first call fills the whole request and the second throws, so the failure comes after
        // data has already been delivered.
        if (served)
            throw MException(MStringT<60>("The disk went away."));
        served = true;
        std::memset(p, 'q', static_cast<std::size_t>(n));
        return n;
    }
    // A megabyte is announced so that a reader working in smaller blocks has to come back for the
    // read that throws.
    long long GetSize() const override { return 1 << 20; }
    bool served = false;
};

// Resolves every "file" element to a failing stream when its path says so.
class FailingResolver : public MLargeResourceLibrary::MItemResolver
{
public:
    MStream* IsFile(MStringT<60> const& base, MXmlItem& element) override
    {
        // The base class decides first whether the element is a file at all; its null is passed on
        // unchanged.
        MStream* stream = MItemResolver::IsFile(base, element);
        if (stream != nullptr && Plain(element.GetAttribute(MStringT<60>("path"), MStringT<60>())) == "one.txt")
        {
            // The stream from the base class is owned here, so it is deleted before the failing
            // one takes its place. The caller owns whichever stream is returned.
            delete stream;
            return new FailingStream();
        }
        return stream;
    }
};

// A tail for a definition part given as raw bytes (flags without 2).
Bytes WithTail(std::string const& part, int flags)
{
    // The digest covers the definition part alone, not the entries or the rest of the tail.
    MMD5Stream md5;
    md5.Write(part.data(), static_cast<long long>(part.size()));
    md5.Finalize();
    unsigned char digest[16];
    md5.GetDigest(digest);
    Bytes out(part.begin(), part.end());
    out.insert(out.end(), digest, digest + 16);
    // The size is written low byte first in eight bytes, followed by the flags. For "<Library/>"
    // this gives 10 + 16 + 8 + 4 = 38 bytes, with the value 10 stored 12 bytes before the end.
    unsigned long long s = part.size();
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<unsigned char>(s >> (8 * i)));
    PutWord(out, static_cast<std::uint32_t>(flags));
    return out;
}

// A text XML document of exactly n bytes.
std::string DocumentOfSize(std::size_t n)
{
    // Head and tail take 14 and 3 characters, so n must be at least 17; below that the unsigned
    // subtraction wraps. For 0x200000 bytes the padding is 2097135 characters.
    std::string head = "<Library pad=\"", tail = "\"/>";
    return head + std::string(n - head.size() - tail.size(), 'p') + tail;
}
} // namespace

// Compiling and reading back, for every kind of compression, from a mapped
// file and from a stream; the parallel compiles run on the shared pool.
TEST(LargeResourceLibraryPool, CompiledEntriesReadBackForEveryFlagSet)
{
    TempFolder folder;
    std::vector<SourceFile> const files = SampleFiles();
    int const flagSets[] = {0, 1, 2, 3, 5, 7, 9, 11, 17, 19, 27};
    for (int flags : flagSets)
    {
        SCOPED_TRACE(flags);
        // Compile writes attributes into the definition, so each flag set starts from a new one.
        MXmlItem definition(MStringT<60>("Backup"));
        Prepare(folder, files, definition);
        MMemoryStream output;
        MLargeResourceLibrary::MItemResolver resolver;
        MLargeResourceLibrary::Compile(folder.Text(), definition, output, resolver, flags);
        Bytes container = StreamBytes(output);
        // The same file name is used in every round. This works because the library that maps it
        // is destroyed at the end of the round, before the next write.
        folder.Write("library.bin", container);

        MLargeResourceLibrary mapped;
        mapped.Load(folder.Text("library.bin"));
        EXPECT_EQ(flags, mapped.GetFlags());
        MMemoryStream stream;
        // The container and the stream are declared before the library that reads them, so they
        // are destroyed after it and outlive the extractions below.
        stream.Attach(container.data(), static_cast<long long>(container.size()));
        MLargeResourceLibrary streamed;
        streamed.Load(stream);

        for (MLargeResourceLibrary* library : {&mapped, &streamed})
        {
            std::vector<MXmlItem*> elements = FileElements(*library);
            ASSERT_EQ(files.size(), elements.size());
            for (std::size_t i = 0; i < files.size(); ++i)
            {
                // The "filesize" attribute holds the original length for compressed entries too,
                // not the number of bytes they take in the container.
                EXPECT_EQ(static_cast<long long>(files[i].content.size()), Attribute(*elements[i], "filesize"));
                EXPECT_TRUE(Extract(*library, *elements[i]) == files[i].content) << files[i].name;
            }
        }
    }
}

TEST(LargeResourceLibrary, StoredEntriesLieInDefinitionOrderBeforeTheTail)
{
    TempFolder folder;
    std::vector<SourceFile> const files = SampleFiles();
    MXmlItem definition(MStringT<60>("Backup"));
    Prepare(folder, files, definition);
    MMemoryStream output;
    MLargeResourceLibrary::MItemResolver resolver;
    MLargeResourceLibrary::Compile(folder.Text(), definition, output, resolver, 0);
    Bytes container = StreamBytes(output);

    // Entries byte for byte, one after another from the start.
    std::vector<MXmlItem*> elements = FileElements(definition);
    std::string entries;
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        // The expected start is the total length of the entries before. For the samples this gives
        // 0, 0, 1, 3005 and 73005: the empty file takes no room, so it shares its start with the
        // next one.
        EXPECT_EQ(static_cast<long long>(entries.size()), Attribute(*elements[i], "filestart"));
        entries += files[i].content;
    }
    // The tail is 16 + 8 + 4 = 28 bytes. The check must be fatal, since the next comparison takes
    // iterators as far as the end of the entries.
    ASSERT_GT(container.size(), entries.size() + 28);

    EXPECT_TRUE(Bytes(entries.begin(), entries.end()) == Bytes(container.begin(), container.begin() + entries.size()));

    // The definition part is the compressed MBX of the filled definition, the
    // tail its MD5, its size and the flags.
    MMemoryStream mbx;
    // Saving has to follow Compile, because the stored definition includes the positions and sizes
    // that Compile filled in.
    definition.SaveMBX(mbx, 1);
    Bytes part = StreamBytes(mbx);
    std::string partText(part.begin(), part.end());
    Bytes expectedTail = WithTail(partText, 0);
    Bytes expected(entries.begin(), entries.end());
    expected.insert(expected.end(), expectedTail.begin(), expectedTail.end());
    EXPECT_EQ(expected, container);
}

TEST(LargeResourceLibrary, CompileIntoAStreamWithDataRecordsStartsFromWhereItBegan)
{
    TempFolder folder;
    MXmlItem definition(MStringT<60>("Backup"));
    Prepare(folder, {{"a.txt", "first"}, {"b.txt", "second"}}, definition);
    MMemoryStream output;
    // These six bytes must not count in the positions: "first" starts at 0 and "second" at 5,
    // although they lie at 6 and 11 in the output.
    output.Write("PREFIX", 6);
    MLargeResourceLibrary::MItemResolver resolver;
    MLargeResourceLibrary::Compile(folder.Text(), definition, output, resolver, 0);
    std::vector<MXmlItem*> elements = FileElements(definition);
    EXPECT_EQ(0, Attribute(*elements[0], "filestart"));
    EXPECT_EQ(5, Attribute(*elements[1], "filestart"));

    // Read back from a stream that the library begins.
    Bytes all = StreamBytes(output);
    // Cutting off the prefix makes the recorded positions agree with offsets in the stream again.
    Bytes library(all.begin() + 6, all.end());
    MMemoryStream stream;
    stream.Attach(library.data(), static_cast<long long>(library.size()));
    MLargeResourceLibrary loaded;
    loaded.Load(stream);
    EXPECT_EQ("second", Extract(loaded, *FileElements(loaded)[1]));
}

TEST(LargeResourceLibrary, DefinitionOfFoldersOnlyIsTheDefinitionAndTheTail)
{
    TempFolder folder;
    MXmlItem definition(MStringT<60>("Backup"));
    definition.AddSubItem(MStringT<60>("dir"))->SetAttribute(MStringT<60>("path"), MVariant(MStringT<60>("x")));
    MMemoryStream output;
    MLargeResourceLibrary::MItemResolver resolver;
    MLargeResourceLibrary::Compile(folder.Text(), definition, output, resolver, 3);
    Bytes container = StreamBytes(output);
    // Without at least a whole tail, the unsigned subtractions below would wrap and the reads
    // would leave the container.
    ASSERT_GE(container.size(), 28u);
    unsigned long long s = 0;
    // The size begins 12 bytes before the end, ahead of the four flag bytes. It is stored low byte
    // first, so the loop goes from the highest byte down.
    for (int i = 7; i >= 0; --i)
        s = s << 8 | container[container.size() - 12 + i];
    // With no entries, everything ahead of the tail belongs to the definition part.
    EXPECT_EQ(container.size() - 28, s);
}

TEST(LargeResourceLibraryPool, ManyEntriesInBatchesAllReceiveTheirPlace)
{
    TempFolder folder;
    MXmlItem definition(MStringT<60>("Backup"));
    std::vector<SourceFile> files;
    for (int i = 0; i < 200; ++i)
    {
        std::string name = std::to_string(i);
        name.insert(0, 1, 'f');
        name += ".bin";
        // Lengths run from 100 to 7463 bytes and each entry has its own seed, so an entry given
        // the place or size of another does not compare equal.
        files.push_back({name, NoiseText(100 + i * 37, static_cast<unsigned>(i))});
    }
    Prepare(folder, files, definition);
    MMemoryStream output;
    MLargeResourceLibrary::MItemResolver resolver;
    MLargeResourceLibrary::Compile(folder.Text(), definition, output, resolver, 3);

    Bytes container = StreamBytes(output);
    MMemoryStream stream;
    stream.Attach(container.data(), static_cast<long long>(container.size()));
    MLargeResourceLibrary loaded;
    loaded.Load(stream);
    std::vector<MXmlItem*> elements = FileElements(loaded);
    ASSERT_EQ(200u, elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i)
        ASSERT_TRUE(Extract(loaded, *elements[i]) == files[i].content) << i;
}

// A compile whose entries fail reports the failure instead of finishing.
TEST(LargeResourceLibraryPool, FailingEntryFailsTheCompile)
{
    TempFolder folder;
    // A new definition is prepared for each flag set, and the failing file is the second of five,
    // so other entries surround the failure.
    for (int flags : {0, 3, 9})
    {
        SCOPED_TRACE(flags);
        MXmlItem definition(MStringT<60>("Backup"));
        Prepare(folder, SampleFiles(), definition);
        MMemoryStream output;
        FailingResolver resolver;
        // The exact text is compared, so the exception of the source has to come out of Compile
        // with its message unchanged.
        EXPECT_EQ("The disk went away.",
                  Error([&] { MLargeResourceLibrary::Compile(folder.Text(), definition, output, resolver, flags); }));
    }
}

TEST(LargeResourceLibrary, ResolverTakesFileElementsBelowTheRootOnly)
{
    TempFolder folder;
    folder.Write("real.txt", "real");
    folder.Write("other.txt", "other");
    // The root has the right name and a path that exists, so the null expected for it can only
    // come from its being the root.
    MXmlItem root(MStringT<60>("file"));
    root.SetAttribute(MStringT<60>("path"), MVariant(MStringT<60>("real.txt")));
    MXmlItem* dir = root.AddSubItem(MStringT<60>("dir"));
    dir->SetAttribute(MStringT<60>("path"), MVariant(MStringT<60>("real.txt")));
    // This element shows two rules at once: the name matches regardless of case, and "srcpath" is
    // preferred to "path" as the place to read from.
    MXmlItem* both = root.AddSubItem(MStringT<60>("FILE"));
    both->SetAttribute(MStringT<60>("path"), MVariant(MStringT<60>("real.txt")));
    both->SetAttribute(MStringT<60>("srcpath"), MVariant(MStringT<60>("other.txt")));
    // A "file" element without a path is an error, not a null like the elements that are no files.
    MXmlItem* none = root.AddSubItem(MStringT<60>("file"));

    MLargeResourceLibrary::MItemResolver resolver;
    EXPECT_EQ(nullptr, resolver.IsFile(folder.Text(), root));
    EXPECT_EQ(nullptr, resolver.IsFile(folder.Text(), *dir));
    std::unique_ptr<MStream> stream(resolver.IsFile(folder.Text(), *both));
    ASSERT_NE(nullptr, stream);
    // The buffer starts as zeros and is larger than the file, so the five bytes read stay
    // terminated for the string comparison.
    char text[16] = {};
    EXPECT_EQ(5, stream->Read(text, sizeof text));
    EXPECT_STREQ("other", text);
    EXPECT_EQ("Could not find required attribute (path).", Error([&] { resolver.IsFile(folder.Text(), *none); }));
}

TEST(LargeResourceLibrary, DefinitionFromPathsNamesFoldersAndFiles)
{
    TempFolder folder;
    folder.Write("file.txt", "x");
    MStringList paths;
    // The kind of element follows from what the path is on disk. The second path lies inside the
    // first, yet each gives one element at the top level, in the order of the list.
    paths.Add(folder.Text());
    paths.Add(folder.Text("file.txt"));
    MXmlItem definition(MStringT<60>("PresetBackup"));
    MLargeResourceLibrary::CreateDefinitionFromPath(paths, definition);
    ASSERT_EQ(2, definition.GetSubItemCount());
    EXPECT_EQ("dir", Plain(definition.GetFirstSubItem()->GetName()));
    EXPECT_EQ("file", Plain(definition.GetLastSubItem()->GetName()));
    EXPECT_EQ(folder.Path("file.txt"),
              Plain(definition.GetLastSubItem()->GetAttribute(MStringT<60>("path"), MStringT<60>())));
}

TEST(LargeResourceLibrary, DefinitionSizeLimitAndDigestAreEnforced)
{
    // The limit of 2097152 bytes is inclusive: this document still loads, and the one with a
    // single byte more is refused below.
    std::string const exact = DocumentOfSize(0x200000);
    Bytes atLimit = WithTail(exact, 0);
    MMemoryStream stream;
    stream.Attach(atLimit.data(), static_cast<long long>(atLimit.size()));
    MLargeResourceLibrary library;
    library.Load(stream);
    EXPECT_EQ("Library", Plain(library.GetName()));

    std::string const sizeMessage = "Invalid large resource library format (incorrect definition size ";
    Bytes overLimit = WithTail(DocumentOfSize(0x200001), 0);
    Bytes corrupt = WithTail("<Library a=\"1\"/>", 0);
    // This turns the "b" of the element name into a "c". The document stays well-formed XML, so
    // only the digest can reveal the change.
    corrupt[3] ^= 1;
    // Twenty bytes cannot hold the 28-byte tail, so the load fails while reading it, before any
    // size is judged.
    Bytes shortTail(20, 0);
    Bytes claimsTooMuch = WithTail("<Library/>", 0);
    // Only the lowest byte of the size changes, from 10 to 200, while the whole file has 38 bytes.
    claimsTooMuch[claimsTooMuch.size() - 12] = 200; // S beyond the file
    Bytes hugeSize = WithTail("<Library/>", 0);
    // The message must show this size as unsigned. Taken as a signed number it would be -1 and
    // could slip under an upper limit.
    for (int i = 0; i < 8; ++i)
        hugeSize[hugeSize.size() - 12 + i] = 0xff;
    struct Case
    {
        char const* what;
        Bytes const& bytes;
        std::string message;
    } const cases[] = {
        {"one byte over the limit", overLimit, sizeMessage + "2097153)."},
        {"a changed definition byte", corrupt, "Resource library file is corrupt."},
        {"shorter than the tail", shortTail, "Could not read the required data from stream."},
        {"size beyond the file", claimsTooMuch, sizeMessage + "200)."},
        {"size of all ones", hugeSize, sizeMessage + "18446744073709551615)."},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        MMemoryStream s;
        s.Attach(const_cast<unsigned char*>(c.bytes.data()), static_cast<long long>(c.bytes.size()));
        MLargeResourceLibrary other;
        EXPECT_EQ(c.message, Error([&] { other.Load(s); }));
    }
}

TEST(LargeResourceLibrary, LoaderStopsAtTheEntrySizeAndRefusesPlacesOutsideTheEntries)
{
    TempFolder folder;
    MXmlItem definition(MStringT<60>("Backup"));
    Prepare(folder, {{"a.txt", "abcdef"}, {"b.txt", "ghijkl"}}, definition);
    MMemoryStream output;
    MLargeResourceLibrary::MItemResolver resolver;
    MLargeResourceLibrary::Compile(folder.Text(), definition, output, resolver, 0);
    folder.Write("library.bin", StreamBytes(output));
    MLargeResourceLibrary library;
    library.Load(folder.Text("library.bin"));
    // The reference leads into the loaded library's own tree, so changing its attributes redirects
    // the next Extract without compiling again.
    MXmlItem& a = *FileElements(library)[0];

    struct Case
    {
        // The entries fill bytes 0 to 11. A range may cross from one entry into the next, as 2
        // with 8 does, but may not leave the twelve bytes: 11 with 1 is the last allowed byte, and
        // 12 with 1 is refused. A start of 13 is refused even for no bytes, and the largest start
        // would overflow if the size were simply added.
        long long start;
        long long size;
        char const* expected; // null: refused
    } const cases[] = {
        {0, 0, ""},       {0, 4, "abcd"},   {2, 8, "cdefghij"}, {11, 1, "l"},     {-1, 2, nullptr},
        {0, -1, nullptr}, {0, 13, nullptr}, {12, 1, nullptr},   {13, 0, nullptr}, {0x7fffffffffffffffLL, 1, nullptr},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.start);
        SCOPED_TRACE(c.size);
        a.SetAttribute(MStringT<60>("filestart"), MVariant(c.start));
        a.SetAttribute(MStringT<60>("filesize"), MVariant(c.size));
        if (c.expected != nullptr)
            EXPECT_EQ(c.expected, Extract(library, a));
        else
            EXPECT_EQ("Resource library file is corrupt.", Error([&] { Extract(library, a); }));
    }
    // A missing size is reported by the attribute's name, unlike a bad value, which counts as a
    // corrupt file.
    a.DeleteAttribute(MStringT<60>("filesize"));
    EXPECT_EQ("Could not find required attribute (filesize).", Error([&] { Extract(library, a); }));
}

// A small definition part that inflates without end stops at the document
// bound, before its memory is taken and before the digest (which needs the
// whole) is checked: the digest here is wrong, so a loader that inflated
// everything first would report a corrupt file instead.
TEST(LargeResourceLibrary, CompressedDefinitionStopsAtTheDocumentBound)
{
    // The lowered bound stays in force for all cases and lets 8 MiB be far too much, so the test
    // needs no huge document.
    LoweredDocumentBound bound(1 << 20);
    struct Case
    {
        char const* what;
        int flags;
    } const cases[] = {
        {"zlib", MLargeResourceLibrary::CompressDefinition},
        {"scrambled zlib", MLargeResourceLibrary::CompressDefinition | MLargeResourceLibrary::Scramble},
        {"bzip2", MLargeResourceLibrary::CompressDefinition | MLargeResourceLibrary::UseBZip},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes file = Bomb(8 << 20, (c.flags & MLargeResourceLibrary::UseBZip) != 0,
                          (c.flags & MLargeResourceLibrary::Scramble) != 0);
        // The stored part has to be small, well below the 2 MiB allowed for a definition, so that
        // the size check lets it through and only the bound on the inflated document can stop it.
        ASSERT_LT(file.size(), 64u << 10);
        // The size is taken before the digest is appended, because file grows from here on and the
        // tail must name the definition part alone.
        unsigned long long const partSize = file.size();
        file.insert(file.end(), 16, 0); // digest
        for (int i = 0; i < 8; ++i)
            file.push_back(static_cast<unsigned char>(partSize >> (8 * i)));
        PutWord(file, static_cast<std::uint32_t>(c.flags));
        MMemoryStream stream;
        stream.Attach(file.data(), static_cast<long long>(file.size()));
        MLargeResourceLibrary library;
        EXPECT_EQ("The document is too large to load.", Error([&] { library.Load(stream); }));
    }
}
