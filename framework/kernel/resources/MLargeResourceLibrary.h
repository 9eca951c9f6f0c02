#pragma once

#include "streams/MCompressionStream.h"
#include "containers/MList.h"
#include "threads/MLock.h"
#include "streams/MFileStream.h"
#include "streams/MStream.h"
#include "streams/MSizeStream.h"
#include "streams/MMemoryStream.h"
#include "text/MString.h"
#include "threads/MThreadPool.h"
#include "xml/MXmlItem.h"

class MStringList;

// A container of many files, read from its end so that it can be of any
// size: the entries one after another (stored, or compressed with zlib or
// bzip2), then the definition tree that names every entry, then a 28-byte
// tail (little-endian):
//
//   16  MD5 of the definition as compressed MBX (before any outer compression)
//    8  S: size of the definition part as stored (at most 2 MB)
//    4  flag word (Flags below)
//
// "file" elements anywhere below the root carry "path" (optional "srcpath",
// where the compiler reads from), "filestart" (offset from the start of the
// file) and "filesize" (the entry's size after decompression); "dir"
// elements record folders and carry no data. Preset backups are such files.
//
// The library item is its own definition tree. Loaded from a path it maps
// the file and entries are read straight from the mapping; loaded from a
// stream it keeps the stream (not owned), which must stay open while entries
// are read. One thread at a time; loaders of a mapped library are
// independent of each other.
class MLargeResourceLibrary : public MXmlItem
{
public:
    static char const* const FileItemName;        // "file"
    static char const* const DirItemName;         // "dir"
    static char const* const AttributePath;       // "path"
    static char const* const AttributeSourcePath; // "srcpath"
    static char const* const AttributeFileStart;  // "filestart"
    static char const* const AttributeFileSize;   // "filesize"

    enum Flags
    {
        CompressEntries = 1,
        CompressDefinition = 2,
        UseBZip = 4,
        Sequential = 8, // compile without pool tasks; only the compiler reads it
        Scramble = 16   // zlib bytes pass through the byte scrambler
    };

    static constexpr int TailSize = 28;
    static constexpr long long MaxDefinitionSize = 0x200000;
    static constexpr int BlockSize = 65536;
    static constexpr int TaskBatch = 65; // compressed entries held in memory at once

    // Delivers one entry: its stream yields exactly the entry's "filesize"
    // bytes, decompressed. Made by GetFile and deleted by the caller; used
    // by one thread.
    class MLoader
    {
    public:
        MLoader();
        ~MLoader();
        MLoader(MLoader const&) = delete;
        MLoader& operator=(MLoader const&) = delete;

        // mapped: the mapping's first byte (null to read through stream);
        // end: the offset where the mapped entries end; kind 0 stored,
        // 1 zlib, 2 bzip2.
        void Initialize(unsigned char* mapped, MStream& stream, long long start, long long size, long long end,
                        int kind, char scramble);

        MStream& GetStream() { return sizeStream; }
        long long GetSize() const { return Size; }

    private:
        void Reset();

        MMemoryStream Window;
        MBZIPStream BZip;
        MZLibStream ZLib;
        MSizeStream sizeStream;
        MStream* stream = nullptr;
        long long Start = 0;
        long long Size = 0;
    };

    // Turns definition elements into source streams for the compiler. The
    // base form opens "srcpath" (else "path") of "file" elements below the
    // base path; every other element, and a root, is no file.
    class MItemResolver
    {
    public:
        virtual ~MItemResolver();
        // A newly opened stream (the caller deletes it), or null.
        virtual MStream* IsFile(MStringT<60> const& base, MXmlItem& element);
    };

    MLargeResourceLibrary();
    ~MLargeResourceLibrary();
    MLargeResourceLibrary(MLargeResourceLibrary const&) = delete;
    MLargeResourceLibrary& operator=(MLargeResourceLibrary const&) = delete;

    // Reads the tail and the definition from the stream's end and keeps the
    // stream for entry reads.
    void Load(MStream& stream);
    // Maps the whole file and loads from the mapping.
    void Load(MStringT<60> const& path);

    // A loader for the entry of a "file" element; unused has no effect.
    MLoader* GetFile(MXmlItem& element, char unused = 0);

    int GetFlags() const { return flagWord; }

    // Writes a library for definition to output from its current position:
    // every element that resolver resolves becomes an entry, and its element
    // receives "filestart" (relative to that position) and "filesize". With
    // CompressEntries and not Sequential the entries are compressed on the
    // shared thread pool. Throws when any entry fails.
    static void Compile(MStringT<60> const& base, MXmlItem& definition, MStream& output, MItemResolver& resolver,
                        int flags);
    // The definition part and the tail.
    static void WriteTail(MXmlItem& definition, MStream& output, int flags);
    // Appends a "dir" element (path names a folder) or a "file" element with
    // "path" to parent.
    static void AddToDefinition(MStringT<60> path, MXmlItem& parent);
    // AddToDefinition for every path of the list, in order.
    static void CreateDefinitionFromPath(MStringList const& paths, MXmlItem& definition);

    // Copies source into target in blocks, stored or compressed as flags say
    // (compress: whether compression applies to this part at all).
    static void WriteSource(MStream& source, MStream& target, int flags, bool compress);

private:
    MFileMapping mapping;
    MStream* stream = nullptr;
    int flagWord = 0;
    long long entriesEnd = 0; // where the definition part begins
};

// One entry of a parallel compile: compresses its source into memory on a
// pool worker, then, under the compile lock, appends it to the output and
// records its place in its element. Owned by the compile run.
class MLargeResourceLibraryCompileTask : public MThreadPool::Task
{
public:
    MLargeResourceLibraryCompileTask(MXmlItem& element, MStream* source, int flags, MStream& output, MLock& lock,
                                     long long base);
    ~MLargeResourceLibraryCompileTask() override;

    void ProcessTask() override;

    bool HasFailed() const { return failed; }
    MStringT<60> const& GetFailure() const { return failure; }

private:
    MXmlItem& element;
    MStream* Source; // owned
    MMemoryStream memory;
    int Flags;
    MStream& output;
    MLock& Lock;
    long long base;
    bool failed = false;
    MStringT<60> failure;
};
