/*
 * Packs files into one library stream and reads them back: entries first, then the XML definition
 * that records where each entry lies, then a tail with the definition's digest, length and flags.
 * Compile walks a definition, asks the resolver for a source per element, writes the entries and
 * sets their places, so the definition can only be written after them. Load starts at the tail,
 * checks and parses the definition and reads no entry. GetFile then builds a loader over one
 * entry, using the stream, flags and entry limit that Load stored, so a Load must come first.
 */
#include "resources/MLargeResourceLibrary.h"

#include <cstring>
#include <memory>

#include "runtime/MException.h"
#include "files/MFile.h"
#include "runtime/MGlobals.h"
#include "streams/MHashStream.h"
#include "streams/MMD5Stream.h"
#include "streams/MMemoryStream.h"
#include "files/MPathFormat.h"
#include "text/MStringList.h"
#include "streams/MBoundedReadStream.h"
#include "streams/MFileStream.h"
#include "xml/MXmlLoadBounds.h"
#include "text/MStringAndHash.h"

// These names are stored in the definition inside a library file, so changing one makes libraries
// compiled earlier unreadable.
char const* const MLargeResourceLibrary::FileItemName = "file";
char const* const MLargeResourceLibrary::DirItemName = "dir";
char const* const MLargeResourceLibrary::AttributePath = "path";
char const* const MLargeResourceLibrary::AttributeSourcePath = "srcpath";
char const* const MLargeResourceLibrary::AttributeFileStart = "filestart";
char const* const MLargeResourceLibrary::AttributeFileSize = "filesize";

namespace
{
bool SameName(MStringBase const& a, char const* b)
{
    return MStringT<60>::CompareStrings(a, 0, MStringT<60>(b), 0, 0x7fffffff) == 0;
}

void ReadExactly(MStream& stream, void* p, long long n)
{
    // A short read has to end here, because the callers parse buffers that they have not
    // initialised.
    if (stream.Read(p, n) != n)
        MStream::ThrowOperatorError();
}

[[noreturn]] void ThrowCorrupt()
{
    throw MException("Resource library file is corrupt.");
}

// Copies blocks until a read returns less than a whole block.
void CopyBlocks(MStream& source, MStream& target)
{
    std::unique_ptr<unsigned char[]> block(new unsigned char[MLargeResourceLibrary::BlockSize]);
    for (;;)
    {
        long long got = source.Read(block.get(), MLargeResourceLibrary::BlockSize);
        if (got > 0)
            target.Write(block.get(), got);
        // A source of exactly two blocks takes a third read, which returns 0: nothing is written
        // and the loop ends. A source that returned short before its end would be cut off at that
        // point.
        if (got < MLargeResourceLibrary::BlockSize)
            break;
    }
}

// Inflates a whole compressed definition into target, at most the document
// bound: a small part that inflates without end fails with "The document is
// too large to load." before its memory is taken (and before the digest,
// which can only be checked on the whole).
void Decompress(MStream& source, MStream& target, int flags)
{
    long long const bound = MLibraryInternals::DocumentBound();
    MStringT<60> const message = MLibraryInternals::DocumentTooLargeMessage();
    if (flags & MLargeResourceLibrary::UseBZip)
    {
        MBZIPStream bzip;
        bzip.Reset(&source, 0, 100);
        MBoundedReadStream bounded(bzip, bound, message);
        CopyBlocks(bounded, target);
        bzip.Close();
    }
    else
    {
        MZLibStream zlib;
        zlib.Reset(&source, 0, 100);
        // The scramble setting must match the one WriteSource compressed with. With UseBZip set,
        // Scramble has no effect in either direction.
        zlib.SetScramble((flags & MLargeResourceLibrary::Scramble) != 0);
        MBoundedReadStream bounded(zlib, bound, message);
        CopyBlocks(bounded, target);
        zlib.Close();
    }
}

// Takes the 16-byte MD5 of the whole stream, whatever its position was, and leaves the position at
// the end. A caller that reads the bytes afterwards must seek back first, as Load does.
void Digest(MMemoryStream& bytes, unsigned char out[16])
{
    MMD5Stream md5;
    bytes.Seek(0, MStream::FromStart);
    CopyBlocks(bytes, md5);
    md5.Finalize();
    md5.GetDigest(out);
}

// Records an entry's offset from the start of the library and the length of its source before
// compression. The compressed length is not stored anywhere. Tasks call this under the shared
// lock.
void SetPlace(MXmlItem& element, long long start, long long size)
{
    element.SetAttribute(MStringT<60>(MLargeResourceLibrary::AttributeFileStart), MVariant(start));
    element.SetAttribute(MStringT<60>(MLargeResourceLibrary::AttributeFileSize), MVariant(size));
}
} // namespace

// ---------------------------------------------------------------------------
// Loader

MLargeResourceLibrary::MLoader::MLoader() = default;

MLargeResourceLibrary::MLoader::~MLoader()
{
    Reset();
}

// Closes the decompressors before clearing the Window they may have been given as their source.
// The caller's stream is left open, as the loader does not own it.
void MLargeResourceLibrary::MLoader::Reset()
{
    ZLib.Close();
    BZip.Close();
    sizeStream.Close();
    Window.Clear();
}

// Builds the reading chain: the mapped window or the stream, then a decompressor for kind 1 (zlib)
// or 2 (bzip), then sizeStream with the entry's uncompressed size. The end parameter counts only
// for mapped data.
void MLargeResourceLibrary::MLoader::Initialize(unsigned char* mapped, MStream& theStream, long long start,
                                                long long size, long long end, int kind, char scramble)
{
    Reset();
    stream = &theStream;
    Start = start;
    Size = size;
    if (start < 0 || size < 0 || (mapped != nullptr && start > end))
        ThrowCorrupt();

    MStream* source = &theStream;
    if (mapped != nullptr)
    {
        // The window runs to the end of the entries, not to start + size, because size is the
        // uncompressed length. With start 100, end 900 and size 4000 it covers 800 bytes, from
        // which 4000 are to be inflated. Each mapped loader has its own window and read position,
        // whereas loaders on an unmapped stream share that stream's position and disturb each
        // other when used in turns.
        Window.Attach(mapped + start, end - start);
        source = &Window;
    }
    else
        theStream.Seek(start, MStream::FromStart);

    MStream* reader = source;
    if (kind == 1)
    {
        ZLib.Reset(source, 0, 100);
        ZLib.SetScramble(scramble != 0);
        reader = &ZLib;
    }
    else if (kind == 2)
    {
        BZip.Reset(source, 0, 100);
        reader = &BZip;
    }
    sizeStream.Open(reader, size, 0, 0);
}

// ---------------------------------------------------------------------------
// Resolver

MLargeResourceLibrary::MItemResolver::~MItemResolver() = default;

// Returns null for an element that adds no entry: one without a parent, or one not named "file".
// Otherwise the caller owns the returned stream. A "srcpath" attribute takes precedence over
// "path", so a file can be read from one place and listed under another.
MStream* MLargeResourceLibrary::MItemResolver::IsFile(MStringT<60> const& base, MXmlItem& element)
{
    if (element.GetParent() == nullptr || !SameName(element.GetName(), FileItemName))
        return nullptr;
    MStringAndHashT<24> const sourceKey{MStringT<60>(AttributeSourcePath)};
    MStringT<60> path = element.HasAttribute(sourceKey)
                            ? element.GetAttribute().GetString()
                            : element.GetExistingAttribute(MStringT<60>(AttributePath)).GetString();
    auto* file = new MFileStream();
    try
    {
        file->Open(MPathFormat<0>::AppendPath(base, path), MOpenModes(MStream::OpenRead));
    }
    catch (...)
    {
        // Building the path or opening the file may throw, and nobody else owns the stream yet.
        delete file;
        throw;
    }
    return file;
}

// ---------------------------------------------------------------------------
// Library

MLargeResourceLibrary::MLargeResourceLibrary() = default;
MLargeResourceLibrary::~MLargeResourceLibrary() = default;

// The stream is kept by pointer, so it must outlive this library's use of it and the loaders made
// from it.
void MLargeResourceLibrary::Load(MStream& theStream)
{
    long long const total = theStream.GetSize();
    if (total < TailSize)
        MStream::ThrowOperatorError();
    // The tail holds 16 digest bytes, 8 bytes of definition size and 4 bytes of flags, in the
    // order WriteTail fills them.
    theStream.Seek(-TailSize, MStream::FromEnd);
    unsigned char stored[16];
    ReadExactly(theStream, stored, 16);
    unsigned char word[8];
    ReadExactly(theStream, word, 8);
    unsigned long long definitionSize = 0;
    // The size is little-endian, so the loop starts at the last byte: bytes 34 12 00 00 00 00 00
    // 00 (hex) give 0x1234.
    for (int i = 7; i >= 0; --i)
        definitionSize = definitionSize << 8 | word[i];
    ReadExactly(theStream, word, 4);
    int flags = static_cast<int>(static_cast<unsigned>(word[0]) | static_cast<unsigned>(word[1]) << 8 |
                                 static_cast<unsigned>(word[2]) << 16 | static_cast<unsigned>(word[3]) << 24);

    // The definition must fit the limit and the file in front of the tail.
    if (definitionSize > static_cast<unsigned long long>(MaxDefinitionSize) ||
        definitionSize > static_cast<unsigned long long>(total - TailSize))
    {
        MStringT<60> message("Invalid large resource library format (incorrect definition size ");
        message << MStringT<60>(definitionSize) << ").";
        throw MException(message);
    }
    // The unsigned comparisons above also reject values with the top bit set, so this cast cannot
    // turn negative.
    long long const partSize = static_cast<long long>(definitionSize);
    theStream.Seek(-(partSize + TailSize), MStream::FromEnd);
    MMemoryStream part;
    part.SetSize(partSize);
    ReadExactly(theStream, part.GetData(), partSize);
    part.Seek(0, MStream::FromStart);

    MMemoryStream inflated;
    MMemoryStream* definition = &part;
    if (flags & CompressDefinition)
    {
        Decompress(part, inflated, flags);
        inflated.Seek(0, MStream::FromStart);
        definition = &inflated;
    }
    unsigned char digest[16];
    // The digest covers the definition as it was before compression, so it is taken after
    // inflating and compared before anything is parsed.
    Digest(*definition, digest);
    if (std::memcmp(digest, stored, 16) != 0)
        ThrowCorrupt();

    definition->Seek(0, MStream::FromStart);
    // These fields change only once the digest has matched. A failure before this point leaves the
    // values of an earlier load in place.
    stream = &theStream;
    flagWord = flags;
    // In a file of total bytes, whatever precedes the definition part and the tail belongs to the
    // entries; GetFile checks places against this limit.
    entriesEnd = total - TailSize - partSize;
    MXmlItem::Load(*definition);
}

void MLargeResourceLibrary::Load(MStringT<60> const& path)
{
    // Cleared before the mapping is reopened: if opening or checking fails, GetFile reports that
    // nothing is loaded instead of applying old places to another file.
    stream = nullptr;
    mapping.Open(path);
    Load(static_cast<MStream&>(mapping));
}

// The caller owns the returned loader, which reads through this library's stream or mapping and so
// must not be used after either is gone.
MLargeResourceLibrary::MLoader* MLargeResourceLibrary::GetFile(MXmlItem& element, char unused)
{
    (void)unused;
    long long start = element.GetExistingAttribute(MStringT<60>(AttributeFileStart)).GetInt64();
    long long size = element.GetExistingAttribute(MStringT<60>(AttributeFileSize)).GetInt64();
    if (stream == nullptr)
        throw MException("The resource library has not been loaded.");
    // Entries lie in front of the definition part; a stored one wholly so.
    if (start < 0 || size < 0 || start > entriesEnd)
        ThrowCorrupt();
    // 0 is stored, 1 zlib, 2 bzip. UseBZip counts only together with CompressEntries.
    int kind = (flagWord & CompressEntries) == 0 ? 0 : (flagWord & UseBZip) != 0 ? 2 : 1;
    // Only a stored entry occupies size bytes in the file. A compressed one may rightly have a
    // size larger than the room left before entriesEnd.
    if (kind == 0 && size > entriesEnd - start)
        ThrowCorrupt();

    unsigned char* mapped = stream == &mapping ? const_cast<unsigned char*>(mapping.GetData()) : nullptr;
    auto loader = std::make_unique<MLoader>();
    loader->Initialize(mapped, *stream, start, size, entriesEnd, kind, (flagWord & Scramble) != 0 ? 1 : 0);
    return loader.release();
}

// ---------------------------------------------------------------------------
// Compiler

void MLargeResourceLibrary::WriteSource(MStream& source, MStream& target, int flags, bool compress)
{
    if (!compress)
    {
        CopyBlocks(source, target);
        return;
    }
    if (flags & UseBZip)
    {
        MBZIPStream bzip;
        bzip.Reset(&target, 1, 100);
        CopyBlocks(source, bzip);
        // Finalize comes before Close and before the caller looks at the target's position, which
        // WriteTail uses to measure the compressed part.
        bzip.Finalize();
        bzip.Close();
    }
    else
    {
        MZLibStream zlib;
        zlib.Reset(&target, 1, 100);
        zlib.SetScramble((flags & Scramble) != 0);
        CopyBlocks(source, zlib);
        zlib.Finalize();
        zlib.Close();
    }
}

// Must run after the last SetPlace, since the definition is saved here with the places in it.
void MLargeResourceLibrary::WriteTail(MXmlItem& definition, MStream& output, int flags)
{
    MMemoryStream mbx;
    definition.SaveMBX(mbx, 1);
    mbx.Seek(0, MStream::FromStart);
    long long const p0 = output.GetPosition();
    WriteSource(mbx, output, flags, (flags & CompressDefinition) != 0);
    // Measured as the distance the output moved, so it is the length after compression, which is
    // what Load needs to seek back over.
    unsigned long long const partSize = static_cast<unsigned long long>(output.GetPosition() - p0);

    unsigned char tail[TailSize];
    Digest(mbx, tail);
    // Little-endian on every platform: a partSize of 0x1234 puts 0x34 in tail[16], 0x12 in
    // tail[17] and 0 in the other six.
    for (int i = 0; i < 8; ++i)
        tail[16 + i] = static_cast<unsigned char>(partSize >> (8 * i));
    unsigned const f = static_cast<unsigned>(flags);
    for (int i = 0; i < 4; ++i)
        tail[24 + i] = static_cast<unsigned char>(f >> (8 * i));
    output.Write(tail, TailSize);
}

void MLargeResourceLibrary::Compile(MStringT<60> const& base, MXmlItem& definition, MStream& output,
                                    MItemResolver& resolver, int flags)
{
    // Places are stored relative to this position: with a base of 100, an entry written at 350
    // gets filestart 250. GetFile counts from the start of the loaded stream, so that stream must
    // begin where the output stood here.
    long long const basePosition = output.GetPosition();
    MXmlItem::IteratorRecursive walk;

    if ((flags & CompressEntries) != 0 && (flags & Sequential) == 0)
    {
        MThreadPool& pool = MGlobalsInstance.GetThreadPool();
        pool.Initialize(-1);
        // Declared before the tasks, which hold a reference to it, so that it is destroyed after
        // them.
        MLock lock;
        MListT<MLargeResourceLibraryCompileTask, MItemType::Owned, 0, 0> tasks;
        int dispatched = 0;
        MStringT<60> failure;
        bool failed = false;

        // Runs the tasks not yet dispatched and waits for all of them.
        auto runBatch = [&]
        {
            for (int i = dispatched; i < tasks.GetCount(); ++i)
                pool.AddTask(*tasks[i], 2, 1);
            // Waits for the whole batch even after a failure, because running tasks still use the
            // lock, the output and the elements. Only the first failure in list order is kept.
            for (int i = dispatched; i < tasks.GetCount(); ++i)
            {
                tasks[i]->TaskWait(false);
                if (tasks[i]->HasFailed() && !failed)
                {
                    failed = true;
                    failure = tasks[i]->GetFailure();
                }
            }
            // Finished tasks hold no source and no memory any more.
            tasks.Clear(false, false);
            dispatched = 0;
        };

        walk.Reset(definition);
        while (++walk)
        {
            MStream* source = resolver.IsFile(base, *walk);
            if (source == nullptr)
                continue;
            // The task takes over the source and deletes it. It does not start before runBatch,
            // which returns only when its tasks are done, so the walk never moves through the
            // definition while a task is changing it.
            tasks.Add(new MLargeResourceLibraryCompileTask(*walk, source, flags, output, lock, basePosition));
            // Batches limit how many sources are open and how many compressed entries sit in
            // memory at once.
            if (tasks.GetCount() - dispatched >= TaskBatch)
            {
                runBatch();
                if (failed)
                    break;
            }
        }
        // Runs the last, partly filled batch.
        if (!failed)
            runBatch();
        // Thrown before WriteTail, so the output may already hold entries but gets no definition.
        // The general message stands in when a task failed without a text of its own.
        if (failed)
            throw MException(failure.IsEmpty() ? MStringT<60>("Could not compile the resource library.") : failure);
    }
    else
    {
        walk.Reset(definition);
        while (++walk)
        {
            std::unique_ptr<MStream> source(resolver.IsFile(base, *walk));
            if (!source)
                continue;
            // Here entries land in the order of the walk; with tasks, the order depends on which
            // task gets the lock first.
            long long const start = output.GetPosition();
            WriteSource(*source, output, flags, (flags & CompressEntries) != 0);
            SetPlace(*walk, start - basePosition, source->GetSize());
        }
    }
    WriteTail(definition, output, flags);
}

// Adds a single element and does not descend: a directory gets a "dir" element without its
// contents.
void MLargeResourceLibrary::AddToDefinition(MStringT<60> path, MXmlItem& parent)
{
    MXmlItem* element = parent.AddSubItem(MStringT<60>(MFile::IsDirectory(path) ? DirItemName : FileItemName));
    element->SetAttribute(MStringT<60>(AttributePath), MVariant(path));
}

void MLargeResourceLibrary::CreateDefinitionFromPath(MStringList const& paths, MXmlItem& definition)
{
    for (int i = 0; i < paths.GetCount(); ++i)
        AddToDefinition(paths[i], definition);
}

// ---------------------------------------------------------------------------
// Compile task

MLargeResourceLibraryCompileTask::MLargeResourceLibraryCompileTask(MXmlItem& theElement, MStream* source, int flags,
                                                                   MStream& theOutput, MLock& lock, long long theBase)
    : element(theElement), Source(source), Flags(flags), output(theOutput), Lock(lock), base(theBase)
{
}

MLargeResourceLibraryCompileTask::~MLargeResourceLibraryCompileTask()
{
    // Deletes the source of a task that never ran, for instance when the resolver threw during the
    // walk. After ProcessTask the pointer is null and this does nothing.
    delete Source;
}

// Compresses into the task's own memory without the lock, so that tasks overlap there, and takes
// the lock only to append the result.
void MLargeResourceLibraryCompileTask::ProcessTask()
{
    try
    {
        MLargeResourceLibrary::WriteSource(*Source, memory, Flags,
                                           (Flags & MLargeResourceLibrary::CompressEntries) != 0);
        long long const sourceSize = Source->GetSize();
        {
            MLockerT<1> locker(Lock, true, 1);
            // Must be read under the lock, as other tasks move the output's position. The lock is
            // held until the copy ends, which keeps each entry in one piece.
            long long const start = output.GetPosition() - base;
            memory.Seek(0, MStream::FromStart);
            CopyBlocks(memory, output);
            SetPlace(element, start, sourceSize);
        }
    }
    catch (MException const& e)
    {
        // Failures are stored instead of leaving the pool's thread as exceptions; Compile picks
        // them up after TaskWait.
        failed = true;
        failure = e.GetMessage();
    }
    catch (...)
    {
        failed = true;
        MReportUnexpectedException("MLargeResourceLibraryCompileTask::ProcessTask");
    }
    // Released here and not in the destructor, because the finished task stays in the list until
    // its whole batch is done.
    delete Source;
    Source = nullptr;
    memory.Clear();
}
