/*
 * Loads, saves, extends and searches a block of named binary resources. The Load overloads read
 * the 12-byte header, parse the definition into this object's own element tree and set up the data
 * block, then DetectResources turns the tree into items that are windows on that block. Items thus
 * depend on both the tree and the block, so ClearLibrary drops them first and AddResource rebuilds
 * them after the block grows. Lookups by name scan the item list and rewind what they return,
 * since each item has a single read position.
 */
#include "resources/MResourceLibrary.h"

#include "xml/MXmlLoadBounds.h"

#include <climits>
#include <cstring>

#include "runtime/MException.h"
#include "streams/MFileStream.h"
#include "streams/MMemoryStream.h"
#include "text/MStringAndHash.h"

char const* const MResourceLibrary::FileExt = "mrf";
char const* const MResourceLibrary::StyleFileExt = "mstyle";
char const* const MResourceLibrary::RootName = "resources";
char const* const MResourceLibrary::ItemName = "resource";
char const* const MResourceLibrary::AttributeID = "id";
char const* const MResourceLibrary::AttributeOffset = "offset";
char const* const MResourceLibrary::AttributeSize = "size";
char const* const MResourceLibrary::AttributeCompressed = "compressed";

namespace
{
// Three 32-bit words: the reserved one, the definition size and the data size.
constexpr int HeaderSize = 12;

// Case and diacritics ignored over the first count units (whole texts when
// count is INT_MAX), as element names are matched everywhere.
bool SameName(MStringBase const& a, MStringBase const& b, int count)
{
    return MStringT<60>::CompareStrings(a, 0, b, 0, count) == 0;
}

// Built byte by byte, so the result does not depend on the host's byte order: 0C 00 00 00 gives
// 12. A word with its top bit set comes out negative, which ReadHeader refuses for sizes.
int ReadWord(MStream& stream)
{
    unsigned char b[4];
    if (stream.Read(b, 4) != 4)
        MStream::ThrowOperatorError();
    return static_cast<int>(static_cast<unsigned>(b[0]) | static_cast<unsigned>(b[1]) << 8 |
                            static_cast<unsigned>(b[2]) << 16 | static_cast<unsigned>(b[3]) << 24);
}

// Keeps only the low 32 bits of value; Save checks its sizes against INT_MAX before calling.
void WriteWord(MStream& stream, long long value)
{
    unsigned v = static_cast<unsigned>(value);
    unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                          static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    stream.Write(b, 4);
}

// Bytes left from the stream's position, or -1 when the stream cannot say.
long long Remaining(MStream& stream)
{
    try
    {
        long long size = stream.GetSize();
        long long position = stream.GetPosition();
        return size >= position ? size - position : 0;
    }
    catch (MException const&)
    {
        // The callers take -1 as "unknown": ReadHeader then skips its size check and ReadExactly
        // reads in blocks.
        return -1;
    }
}

// Reads exactly n bytes into target (owned storage). Storage grows with the
// bytes that really arrive, so a header that claims more than the stream holds
// costs no large allocation before it is refused.
void ReadExactly(MStream& stream, MBuffer& target, long long n, bool sizeKnown)
{
    target.Clear();
    if (sizeKnown)
    {
        // One allocation is enough here, because ReadHeader has already checked n against the
        // bytes that remain.
        target.Allocate(n);
        if (n > 0 && stream.Read(target.GetData(), n) != n)
            MStream::ThrowOperatorError();
        return;
    }
    // A claim of 2.5 MiB is read as 1, 1 and 0.5 MiB. A stream that ends early fails at the first
    // short block, before the rest is allocated. Allocate has to keep the bytes read so far.
    constexpr long long Block = 1 << 20;
    long long done = 0;
    while (done < n)
    {
        long long step = n - done < Block ? n - done : Block;
        target.Allocate(done + step);
        long long got = stream.Read(target.GetData() + done, step);
        if (got != step)
            MStream::ThrowOperatorError();
        done += step;
    }
}

[[noreturn]] void ThrowOutsideData(MStringT<60> const& id)
{
    MStringT<60> message("Resource (");
    message << id << ") lies outside of the resource library data.";
    throw MException(message);
}
} // namespace

// ---------------------------------------------------------------------------
// Items

MResourceLibrary::Item::Item(MStringT<60> const& name, unsigned char* data, long long size, char theCompressed,
                             MXmlItem* theElement)
    : Name(name), compressed(theCompressed), element(theElement)
{
    // The window points straight into the data block, so the item must be rebuilt whenever that
    // block moves.
    memory.Attach(data, size);
}

MResourceLibrary::Item::~Item() = default;

MStream& MResourceLibrary::Item::GetStream()
{
    // Rewinding comes first because the inflater takes its input from this same window and has to
    // start at the first stored byte.
    memory.Seek(0, MStream::FromStart);
    if (!compressed)
        return memory;
    ZLib.Close();
    ZLib.Reset(&memory, 0, 100);
    // emplace destroys the previous wrapper, so a stream obtained from an earlier call on a
    // compressed item is no longer usable.
    bounded.emplace(ZLib, MLibraryInternals::DocumentBound(), MStringT<60>("The resource is too large to load."));
    return *bounded;
}

MMemoryStream& MResourceLibrary::Item::GetMemoryStream()
{
    if (compressed)
        throw MException("Attempt to attach compressed resource using memory-stream.");
    memory.Seek(0, MStream::FromStart);
    return memory;
}

// ---------------------------------------------------------------------------
// Library

MResourceLibrary::MResourceLibrary() = default;

MResourceLibrary::~MResourceLibrary()
{
    ClearLibrary();
}

void MResourceLibrary::ClearLibrary()
{
    // Items hold pointers into both the tree and the data block, so they go before either is
    // emptied.
    Items.Clear(false, true);
    Clear();
    Data.Clear();
}

void MResourceLibrary::ReadHeader(MStream& stream, int& definitionSize, int& dataSize, long long available)
{
    ReadWord(stream); // reserved
    definitionSize = ReadWord(stream);
    dataSize = ReadWord(stream);
    // Sizes come from a file: refuse what no stream of this size can hold.
    if (definitionSize < 0 || dataSize < 0)
        MStream::ThrowOperatorError();
    // available was measured before the header was read, hence the subtraction: with 112 bytes
    // available, definition and data may take 100 together. The sum is formed in 64 bits, so two
    // large sizes cannot overflow it.
    if (available >= 0 && static_cast<long long>(definitionSize) + dataSize > available - HeaderSize)
        MStream::ThrowOperatorError();
}

void MResourceLibrary::Load(MStream& stream)
{
    // The old content is gone from here on, even if the load fails later.
    ClearLibrary();
    // Must be measured before ReadHeader moves the position.
    long long available = Remaining(stream);
    int definitionSize = 0, dataSize = 0;
    ReadHeader(stream, definitionSize, dataSize, available);

    MBuffer definitionBytes;
    ReadExactly(stream, definitionBytes, definitionSize, available >= 0);
    {
        // The tree is parsed from a temporary buffer that is released on return; only the data
        // block is kept as bytes.
        MMemoryStream definition;
        definition.Attach(definitionBytes);
        MXmlItem::Load(definition);
    }
    ReadExactly(stream, Data, dataSize, available >= 0);
    DetectResources();
}

void MResourceLibrary::Load(MMemoryStream& stream)
{
    ClearLibrary();
    long long available = Remaining(stream);
    int definitionSize = 0, dataSize = 0;
    ReadHeader(stream, definitionSize, dataSize, available);

    unsigned char* at = stream.GetData() + stream.GetPosition();
    {
        MMemoryStream definition;
        definition.Attach(at, definitionSize);
        MXmlItem::Load(definition);
    }
    // The definition was read through a separate stream, so this one still stands at its start and
    // has to be moved past it by hand.
    stream.Seek(definitionSize, MStream::FromCurrent);
    Data.Attach(stream.GetData() + stream.GetPosition(), dataSize);
    DetectResources();
}

void MResourceLibrary::Load(MStringT<60> const& path)
{
    MFileStream file;
    file.Open(path, MOpenModes(MStream::OpenRead));
    try
    {
        // The cast selects the copying overload, so the library does not need the file once it is
        // closed.
        Load(static_cast<MStream&>(file));
    }
    catch (...)
    {
        file.Close();
        throw;
    }
    file.Close();
}

void MResourceLibrary::Save(MStream& stream) const
{
    // The definition goes to memory first because its size must be written ahead of it.
    MMemoryStream definition;
    SaveMBX(definition, 1);
    if (definition.GetSize() > INT_MAX || Data.GetSize() > INT_MAX)
        throw MException("The resource library is too large to be stored.");
    WriteWord(stream, 0);
    WriteWord(stream, definition.GetSize());
    WriteWord(stream, Data.GetSize());
    stream.Write(definition.GetData(), definition.GetSize());
    if (Data.GetSize() > 0)
        stream.Write(Data.GetData(), Data.GetSize());
}

void MResourceLibrary::AddResource(MStringT<60> const& theName, void const* data, long long size)
{
    // The old end of the block becomes the new resource's offset: adding 20 bytes to a block of
    // 100 records offset 100 and size 20.
    long long const offset = Data.GetSize();
    if (size < 0 || (size > 0 && data == nullptr) || offset + size > INT_MAX)
        throw MException("The resource library is too large to be stored.");
    Data.Allocate(offset + size);
    if (size > 0)
        std::memcpy(Data.GetData() + offset, data, static_cast<std::size_t>(size));
    MXmlItem* element = GetSubItem(MStringT<60>(RootName))->AddSubItem(MStringT<60>(ItemName));
    element->SetAttribute(MStringAndHashT<24>(MStringT<60>(AttributeID)), MVariant(theName));
    element->SetAttribute(MStringAndHashT<24>(MStringT<60>(AttributeOffset)), MVariant(static_cast<int>(offset)));
    element->SetAttribute(MStringAndHashT<24>(MStringT<60>(AttributeSize)), MVariant(static_cast<int>(size)));
    // Growing the block may have moved it, so the existing windows are rebuilt along with the new
    // one.
    DetectResources();
}

void MResourceLibrary::DetectResources()
{
    Items.Clear(false, true);
    MXmlItem* resources = GetSubItem(MStringT<60>(RootName));
    MStringT<60> const itemName(ItemName);
    int const prefix = itemName.GetLength();
    long long const dataSize = Data.GetSize();
    for (MXmlItem* element = resources->GetFirstSubItem(); element != nullptr; element = element->GetNext())
    {
        // Only the first 8 units are compared, so an element whose name merely begins with
        // "resource" is taken as well.
        if (!SameName(element->GetName(), itemName, prefix))
            continue;
        MStringT<60> id = element->GetExistingAttribute(MStringT<60>(AttributeID)).GetString();
        char compressed = 0;
        MStringAndHashT<24> const compressedKey{MStringT<60>(AttributeCompressed)};
        // GetAttribute takes no key and relies on the HasAttribute call just before it, so keep
        // the two together.
        if (element->HasAttribute(compressedKey))
            compressed = element->GetAttribute().GetInt32() != 0 ? 1 : 0;
        long long offset = element->GetExistingAttribute(MStringT<60>(AttributeOffset)).GetInt32();
        long long size = element->GetExistingAttribute(MStringT<60>(AttributeSize)).GetInt32();
        // Comparing size with the room left after offset avoids adding the two. With 100 bytes of
        // data, offset 90 and size 20 is refused, while an empty resource at offset 100 is
        // accepted.
        if (offset < 0 || size < 0 || offset > dataSize || size > dataSize - offset)
            ThrowOutsideData(id);
        Items.Add(new Item(id, Data.GetData() + offset, size, compressed, element));
    }
}

MResourceLibrary::Item* MResourceLibrary::Find(MStringT<60> const& theName) const
{
    // Definition order decides between equal names: the first match hides later ones. INT_MAX
    // makes the whole name count, unlike the prefix test in DetectResources.
    for (int i = 0; i < Items.GetCount(); ++i)
        if (SameName(Items[i]->GetName(), theName, INT_MAX))
            return Items[i];
    return nullptr;
}

MResourceLibrary::Item& MResourceLibrary::Get(MStringT<60> const& theName)
{
    Item* item = Find(theName);
    if (item == nullptr)
    {
        MStringT<60> message("Cannot find requested resource (");
        message << theName << ").";
        throw MException(message);
    }
    item->Rewind();
    return *item;
}

bool MResourceLibrary::Exists(MStringT<60> const& theName) const
{
    // Unlike Get, this leaves the item's read position alone.
    return Find(theName) != nullptr;
}
