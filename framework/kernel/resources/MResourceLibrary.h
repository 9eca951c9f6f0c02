#pragma once

#include <optional>

#include "data/MBuffer.h"
#include "streams/MBoundedReadStream.h"
#include "streams/MCompressionStream.h"
#include "containers/MList.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "text/MString.h"
#include "xml/MXmlItem.h"

// A block of named binary resources (bitmaps, masks, style files, the
// product's definition): a 12-byte header, a definition tree that lists
// every resource with its place and size, and one data block with all the
// bytes. Stored form (little-endian):
//
//   0   4  reserved, written as 0, ignored when loading
//   4   4  D: size of the definition in bytes
//   8   4  N: size of the data block in bytes
//   12  D  the definition, any document form MXmlItem::Load reads
//   12+D N the data block
//
// The library item is its own definition tree. Its "resources" child holds
// one "resource" element per item ("id", "offset", "size", optional
// "compressed"). The data block is owned when read from a stream or a file,
// and borrowed in place when loaded from a memory stream (the memory must
// then outlive the library or its next load).
//
// Items and the streams they hand out belong to the library and stay valid
// until the next load or the library's destruction. One thread at a time.
class MResourceLibrary : public MXmlItem
{
public:
    static char const* const FileExt;             // "mrf"
    static char const* const StyleFileExt;        // "mstyle": a style file
    static char const* const RootName;            // "resources"
    static char const* const ItemName;            // "resource"
    static char const* const AttributeID;         // "id"
    static char const* const AttributeOffset;     // "offset"
    static char const* const AttributeSize;       // "size"
    static char const* const AttributeCompressed; // "compressed"

    // One resource: a window on the library's data block.
    class Item
    {
    public:
        Item(MStringT<60> const& name, unsigned char* data, long long size, char compressed, MXmlItem* element);
        ~Item();
        Item(Item const&) = delete;
        Item& operator=(Item const&) = delete;

        MStringT<60> const& GetName() const { return Name; }
        bool IsCompressed() const { return compressed != 0; }
        MXmlItem* GetElement() const { return element; }
        // The stored size in bytes (compressed size for compressed items).
        long long GetStoredSize() const { return memory.GetSize(); }

        // The item's content from its first byte: the window itself for a
        // plain item, an inflating stream over it for a compressed one. Each
        // call starts again at the beginning. A compressed item inflates to
        // at most the document bound (MXmlItem::MaxDocumentBytes): past it,
        // reading fails with "The resource is too large to load.".
        MStream& GetStream();
        // The window of a plain item at its start; throws for a compressed one.
        MMemoryStream& GetMemoryStream();
        // Moves the window to its start.
        void Rewind() { memory.Seek(0, MStream::FromStart); }

    private:
        MStringT<60> Name;
        MMemoryStream memory; // lent over the library's data, never owning
        MZLibStream ZLib;
        std::optional<MBoundedReadStream> bounded; // in front of ZLib
        char compressed;
        MXmlItem* element;
    };

    MResourceLibrary();
    ~MResourceLibrary();
    MResourceLibrary(MResourceLibrary const&) = delete;
    MResourceLibrary& operator=(MResourceLibrary const&) = delete;

    // Replaces the content with the library at the stream's position; the
    // definition and data are copied into memory of the library's own.
    void Load(MStream& stream);
    // The same without copying: the definition is read in place and the data
    // block is borrowed; the stream is left at the first data byte.
    void Load(MMemoryStream& stream);
    // Loads the library file at path; the library owns its bytes.
    void Load(MStringT<60> const& path);

    // Writes the library in the stored form (definition as compressed MBX).
    void Save(MStream& stream) const;
    // Appends a plain (uncompressed) resource: its bytes go to the end of the
    // data block, which becomes owned if it was borrowed, and the definition
    // gains its element. Items handed out before stay valid only until this
    // call (the block may move). For the build's library writer.
    void AddResource(MStringT<60> const& name, void const* data, long long size);

    // Rebuilds the item list from the definition and the data block.
    void DetectResources();

    // Empties items, definition tree and data block.
    void ClearLibrary();

    // Whether the definition holds anything (sub-items or attributes).
    bool HasResources() const { return GetSubItemCount() > 0 || GetAttributeCount() > 0; }

    // The first item of that name (case and diacritics ignored), moved to its
    // start; throws "Cannot find requested resource ({0})." when none.
    Item& Get(MStringT<60> const& name);
    bool Exists(MStringT<60> const& name) const;

    int GetItemCount() const { return Items.GetCount(); }
    Item& GetItem(int index) { return Items.ElementAt(index); }
    MBuffer const& GetData() const { return Data; }

private:
    Item* Find(MStringT<60> const& name) const;
    // Reads D and N and checks them against what the stream can still hold.
    void ReadHeader(MStream& stream, int& definitionSize, int& dataSize, long long available);

    MListT<Item, MItemType::Owned, 0, 0> Items;
    MBuffer Data;
};
