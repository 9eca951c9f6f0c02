#pragma once

#include <cstddef>
#include <memory>

#include "containers/MChainList.h"
#include "text/MString.h"
#include "text/MStringCompare.h"
#include "data/MVariant.h"
#include "text/MStringAndHash.h"
#include "containers/MVector2D.h"
#include "runtime/MServiceSlot.h"

class MStream;
class MStreamWriter;
class MBuffer;
class MStreamTextWriter;
class MEscapeConvertor;
class MKeywordFilter;
class MMemoryPoolBase;

namespace MLibraryInternals
{
class MXmlMemoryReader;
class MXmlReleasedSlots;
} // namespace MLibraryInternals

// One attribute of an element: a case-insensitive hashed name and a value.
// Attributes live in the process-wide attribute pool and belong to the
// chain (element or list) that links them.
class MAttribute : public MChainItemT<MAttribute>
{
public:
    MAttribute(const MStringAndHashT<24>& name, const MVariant& value);
    MAttribute(MStringAndHashT<24>&& name, MVariant&& value) noexcept;
    // A name and a text value, both taken over (what readers of documents
    // make, once per attribute).
    MAttribute(MStringT<24>&& name, MStringT<24>&& text) noexcept;
    MAttribute(const MAttribute& other);

    static void* operator new(size_t size);
    // In place, in a slot that is never null: the construction that follows
    // is not guarded by a test of the address.
    [[gnu::returns_nonnull]] static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void* slot, size_t size) noexcept;

    const MStringAndHashT<24>& GetName() const { return name; }
    const MVariant& GetValue() const { return value; }
    MVariant& GetValue() { return value; }

    // Whether this attribute's key is the given one: hashes first, then the
    // names without regard to case.
    bool Matches(const MStringAndHashT<24>& name) const;

private:
    friend class MAttributeList;
    friend class MLibraryInternals::MXmlMemoryReader;

    // An empty name and value, filled in place by the text reader.
    MAttribute() noexcept = default;
    // The pool of every attribute.
    static MMemoryPoolBase& Pool() noexcept;

    MStringAndHashT<24> name;
    MVariant value;
};

// An ordered chain of attributes. It owns what it links: clearing or
// destroying it returns the attributes to the pool unless told to keep them.
// The copy operations make deep copies in order. One thread at a time.
class MAttributeList
{
public:
    MAttributeList() = default;
    MAttributeList(const MAttributeList& other);
    MAttributeList& operator=(const MAttributeList& other);
    ~MAttributeList() { Clear(0); }

    MAttribute* GetFirst() const { return items.GetFirst(); }
    MAttribute* GetLast() const { return items.GetLast(); }
    int GetCount() const { return items.GetCount(); }

    void Append(MAttribute* attribute) noexcept { items.Add(attribute); }
    // Unlinks one attribute; destroys it unless keep is set.
    void Delete(MAttribute& attribute, char keep);
    // Empties the chain; destroys the attributes unless keep is set.
    void Clear(char keep);
    // Moves every attribute of other to the end of this chain.
    void TakeAll(MAttributeList& other);
    // The first attribute with that name, or null.
    MAttribute* Find(const MStringAndHashT<24>& name) const;

private:
    friend class MXmlItem;

    // Empties the chain, destroying the attributes, whose slots join
    // released (the tree's destruction hands them back in groups).
    void DestroyAll(MLibraryInternals::MXmlReleasedSlots& released) noexcept;

    MChainListT<MAttribute, 0> items;
};

// Where the random merge's draws come from: the audio library installs its
// process-wide generator when it is linked (MRandSeedGlobal, at static
// initialisation); empty, the documents draw from a generator of their
// own. Main thread.
class MXmlRandomSource
{
public:
    // The next 32-bit draw.
    virtual unsigned int Draw() = 0;

    static constinit inline MServiceSlot<MXmlRandomSource> Installed;

protected:
    ~MXmlRandomSource() = default;
};

// The document tree of every stored or exchanged structure: an element with
// a name, a value, ordered attributes and ordered children. An element owns
// its attributes and its whole subtree; elements and attributes come from
// process-wide locked pools, so trees may be built and dropped on any
// thread, but one tree is used by one thread at a time (even lookups write
// the element's caches).
//
// Documents read from outside are bounded to MaxDepth levels of nesting;
// copying and destruction never recurse, whatever the depth.
class MXmlItem : public MChainItemT<MXmlItem>
{
public:
    // Deepest nesting of elements that loading accepts and saving writes
    // (the top element is level 1).
    static constexpr int MaxDepth = 256;
    // Bounds of loading a document of outside origin (host state, presets,
    // downloaded files): at most MaxDocumentBytes of document, counted after
    // inflation, and a tree of at most MaxTreeBytes (elements, attributes,
    // names and values as the loader counts them). Larger documents fail
    // with "The document is too large to load." before the memory is taken,
    // so a load never takes much more than the two together.
    static constexpr long long MaxDocumentBytes = 256ll << 20;
    static constexpr long long MaxTreeBytes = 512ll << 20;

    // While set, every MBX save writes text XML instead. Off by default.
    static char DisableMBX;

    MXmlItem();
    explicit MXmlItem(const MStringT<60>& name);
    MXmlItem(const MXmlItem& other);
    ~MXmlItem();

    static void* operator new(size_t size);
    // In place, in a slot that is never null: the construction that follows
    // is not guarded by a test of the address.
    [[gnu::returns_nonnull]] static void* operator new(size_t, void* where) noexcept { return where; }
    static void operator delete(void* slot, size_t size) noexcept;

    // Copies name, value, attributes and children; keeps parent and siblings.
    MXmlItem& operator=(const MXmlItem& other);
    // Sets every attribute of other on this element and appends copies of
    // its children.
    MXmlItem& operator+=(const MXmlItem& other);

    // Removes attributes, value, children, caches and the store mode bits;
    // keeps the name and the place in the tree.
    void Clear();

    // --- identity and links
    const MStringT<60>& GetName() const { return name; }
    void SetName(const MStringT<60>& name);
    MXmlItem* GetParent() const { return parent; }
    MXmlItem* GetRoot();
    MXmlItem* GetFirstSubItem() const { return children.GetFirst(); }
    MXmlItem* GetLastSubItem() const { return children.GetLast(); }
    int GetSubItemCount() const { return children.GetCount(); }
    // GetNext and GetPrevious (the siblings) come from MChainItemT.
    const MAttributeList& GetAttributes() const { return attributes; }
    int GetAttributeCount() const { return attributes.GetCount(); }

    // Store mode bits: bit 0 is the preset-load mark of a settings tree, bit
    // 1 the randomizer mark (a blend of presets is being loaded). Cleared on
    // creation, by Clear and in copies; never written to files.
    unsigned char GetStoreMode() const { return storeMode; }
    void SetStoreMode(unsigned char mode) { storeMode = mode & 3; }
    bool HasPresetMark() const { return (storeMode & 1) != 0; }
    void SetPresetMark(bool on) { storeMode = (unsigned char)(on ? (storeMode | 1) : (storeMode & ~1)); }
    bool HasRandomizerMark() const { return (storeMode & 2) != 0; }
    void SetRandomizerMark(bool on) { storeMode = (unsigned char)(on ? (storeMode | 2) : (storeMode & ~2)); }

    // --- value
    const MVariant& GetValue() const { return value; }
    MVariant& GetValue() { return value; }
    void SetValue(const MVariant& theValue) { value = theValue; }
    // A byte block copy of the data (deflated when compress is set); size <= 0
    // makes the value empty text.
    void SetValue(const void* data, long long size, char compress);
    // Writes the value's bytes to the stream and rewinds it; nothing for an
    // empty value. A compressed value that inflates past MaxDocumentBytes
    // fails with "The document is too large to load.".
    void GetValue(MStream& stream, char decompress) const;
    // Reads at most size bytes into out and returns how many came. Short
    // values: mode 0 throws, mode 1 leaves the rest, other modes zero it.
    int GetValue(void* out, int size, char decompress, int mode) const;

    // --- attributes
    void SetAttribute(const MStringAndHashT<24>& name, const MVariant& value);
    bool HasAttribute(const MStringAndHashT<24>& name) const;
    // The value found by the last successful HasAttribute.
    MVariant& GetAttribute() const;
    const MVariant& GetExistingAttribute(const MStringAndHashT<24>& name) const;
    MStringT<60> GetAttribute(const MStringAndHashT<24>& name, const MStringT<60>& defaultText) const;
    // The value of an enumeration E (a struct with Enum and a static
    // ParseString) that the attribute names by keyword: defaultValue when
    // the attribute is absent, else E::ParseString of its text, which gives
    // E's own fallback for an empty or unknown text.
    template <class E>
    typename E::Enum GetAttributeEnum(const MStringAndHashT<24>& name, typename E::Enum defaultValue) const
    {
        if (!HasAttribute(name))
            return defaultValue;
        return E::ParseString(GetAttribute().GetString());
    }
    // The attribute's text read as a T by the library that owns T (which
    // defines this for its type): defaultValue when the attribute is absent.
    template <class T>
    T GetAttributeAsString(const MStringAndHashT<24>& name, const T& defaultValue) const;
    void DeleteAttribute(const MStringAndHashT<24>& name);
    // Moves every attribute of the list to the end of this element's chain.
    void TakeAttributes(MAttributeList& list)
    {
        ForgetAttributeIndex();
        attributes.TakeAll(list);
    }

    // --- children
    // Appends a new, empty child of that name and returns it.
    MXmlItem* AddSubItem(const MStringT<60>& name);
    // Appends an element made with new (a root); the tree takes it over.
    void AppendSubItem(MXmlItem* item);
    MXmlItem* GetSubItem(const MStringT<60>& name);
    MXmlItem* GetExistingSubItem(const MStringT<60>& name) const;
    MXmlItem* GetExistingSubItemOrException(const MStringT<60>& name) const;
    MXmlItem* GetSubItem(const MStringT<60>& name, const MStringT<60>& attribute, const MVariant& value);
    MXmlItem* GetExistingSubItem(const MStringT<60>& name, const MStringT<60>& attribute, const MVariant& value) const;
    MXmlItem* GetExistingSubItemWithValue(const MStringT<60>& name, const MStringT<60>& text) const;
    bool HasSubItem(const MStringT<60>& name) const;
    bool HasSubItemRecursive(const MStringT<60>& name) const;
    // The child found by the last successful HasSubItem/HasSubItemRecursive.
    MXmlItem* GetSubItem() const;
    void DeleteAllSubItems();
    void DeleteSubItems(const MStringT<60>& name);
    // Unlinks one child; destroys it unless keep is set (the caller then owns
    // it as a root).
    void DeleteSubItem(MXmlItem& child, char keep = 0);
    // Appends deep copies of the children of source and becomes a child of
    // parent (null: a root).
    void DuplicateHierarchy(const MXmlItem& source, MXmlItem* parent);

    // --- search, sorting, comparison and merge
    int GetSubItemCountRecursive(const MStringT<60>& name) const;
    int GetSubItemCountRecursiveSearch(const MStringT<60>& name, const MStringT<60>& attribute1,
                                       const MStringT<60>& attribute2, MKeywordFilter& filter) const;
    void SortByAttribute(const MStringT<60>& attribute);
    int CompareTheEntireXML(const MXmlItem& other) const;
    // Merges other into this element with pseudo-random choices, consuming
    // the children of other that matched. Draws come from RandomDraw, one
    // 32-bit number each, in a fixed order.
    void RandomMerge(MXmlItem& other, char recurse);
    // The draw of the process-wide pseudo-random generator used by
    // RandomMerge: the installed MXmlRandomSource's, else the document's own
    // generator's.
    static unsigned int RandomDraw();

    // --- text XML
    void LoadXML(MStream& stream);
    // The same, telling in line where reading stopped when it throws: the
    // number (from 1) of the line the reader stood in, 0 when it read no
    // line; 0 after a successful load.
    void LoadXML(MStream& stream, int& line);
    void LoadXMLCompressed(MStream& stream);
    void SaveXML(MStream& stream, char compressed, char minimal) const;
    void SaveXML(const MStringT<60>& path, char compressed) const;
    void SaveXML_(MStreamTextWriter& writer, MEscapeConvertor& convertor, int level) const;
    void SaveXMLMinimalistic_(MStreamTextWriter& writer, MEscapeConvertor& convertor, int level) const;

    // --- binary XML (MBX) and loading of every stored form
    void SaveMBX_(MStreamWriter& writer, int depth) const;
    void SaveMBX(MStream& stream, char compress) const;
    void SaveMBX(const MStringT<60>& path, char compress) const;
    void LoadMBX_(MBuffer& buffer, long long position);
    void LoadMBX(MStream& stream);
    void LoadMBXCompressed(MStream& stream);
    // Compressed MBX, MBX, compressed text XML, text XML or a '$' base64 line,
    // from the stream's current position; data in none of them throws.
    void Load(MStream& stream);
    void Load(const MStringT<60>& path);
    MStringT<60> SaveBASE64() const;

    // Walks the children with one name: Reset, then loop while ++ is true.
    class IteratorName
    {
    public:
        void Reset(MXmlItem& parent, const MStringT<60>& name);
        bool operator++();
        MXmlItem* GetCurrent() const { return current; }
        MXmlItem* operator->() const { return current; }
        MXmlItem& operator*() const { return *current; }

    private:
        MXmlItem* parent = nullptr;
        MXmlItem* current = nullptr;
        bool first = true;
        MStringT<60> name;
    };

    // Walks an element and all its descendants in document order.
    class IteratorRecursive
    {
    public:
        IteratorRecursive() = default;
        IteratorRecursive(const IteratorRecursive&) = delete;
        IteratorRecursive& operator=(const IteratorRecursive&) = delete;
        void Reset(MXmlItem& start);
        bool operator++();
        MXmlItem* GetCurrent() const { return current; }
        MXmlItem* operator->() const { return current; }
        MXmlItem& operator*() const { return *current; }

    private:
        MXmlItem* start = nullptr;
        MXmlItem* current = nullptr;
        bool first = true;
    };

private:
    friend class MXmlStore;
    friend class MLibraryInternals::MXmlMemoryReader;

    // The pool of every element.
    static MMemoryPoolBase& Pool() noexcept;

    // Loads with load from the inflated stream when it inflates (bounded to
    // the document bound), else from the stream itself, rewound.
    void LoadInflatedOrPlain(MStream& stream, void (MXmlItem::*load)(MStream&));

    void LinkChild(MXmlItem* child);
    void UnlinkChild(MXmlItem& child);
    // Forgets any sub-item cache of this element or its ancestors that points
    // into the subtree of removed.
    void ForgetCachesInto(const MXmlItem* removed);
    // Copies name, value and attributes (no children, no caches).
    void CopyContent(const MXmlItem& other);
    // Destroys every child without recursion.
    void DestroyChildren();
    // Drops the name index of the children (after a change that the index
    // cannot follow); the next lookup builds it again.
    void ForgetChildIndex() const;
    // Drops the parent's name index, before this element's name changes.
    void ForgetParentIndex() const;
    // The first child of that name, through the index past IndexFrom children.
    MXmlItem* FindChild(const MStringT<60>& name) const;
    // The first attribute of that name, through the index past
    // AttributeIndexFrom attributes.
    MAttribute* FindAttribute(const MStringAndHashT<24>& name) const;
    // Appends an attribute (the element owns it), keeping the index.
    void AppendAttribute(MAttribute* attribute);
    void ForgetAttributeIndex() const;
    void LoadFromRewindable(MStream& stream);

    // The members are ordered by the lines of the 320 bytes that a drop and
    // a reader touch: what a drop reads (the links, the states that tell
    // whether the value and the name hold storage of their own, the
    // attributes and the indexes) lies in the first three lines, the value's
    // two states in one of them; a reader writes those and the last line,
    // and the one before it only for a name of more than seven units.
    MChainListT<MXmlItem, 0> children;
    MXmlItem* parent = nullptr;
    MVariant value;
    MAttributeList attributes;
    // Children by name hash, in document order, built by the first lookup of
    // an element with at least ChildIndexFrom children and followed by
    // appends; other changes of the children or their names drop it. Lookups
    // by name are then constant time, so a state of n modules saves in
    // linear time.
    struct ChildIndex;
    static constexpr int ChildIndexFrom = 16;
    mutable std::unique_ptr<ChildIndex> childIndex;
    // The attributes by name hash, in order, the same way: a state of n
    // values stored as the attributes of one element saves and loads in
    // linear time.
    struct AttributeIndex;
    static constexpr int AttributeIndexFrom = 16;
    mutable std::unique_ptr<AttributeIndex> attributeIndex;
    MStringT<60> name;
    mutable MAttribute* attributeCache = nullptr;
    mutable MXmlItem* subItemCache = nullptr;
    unsigned char storeMode = 0;
};

// Two integers "x,y" or "x;y" (missing numbers 0; a text that is neither
// gives (0, 0), not the default).
template <>
MVector2DT<int> MXmlItem::GetAttributeAsString<MVector2DT<int>>(const MStringAndHashT<24>& name,
                                                                const MVector2DT<int>& defaultValue) const;

namespace MLibraryInternals
{

// Refuses to save an element whose name or an attribute name holds the unit
// U+0000: both stored forms end names at a zero, so such a document would
// save without complaint and then fail to load.
void CheckNamesHoldNoZero(const MXmlItem& item);

// Refuses to save an element nested deeper than MXmlItem::MaxDepth, which
// neither stored form would load again.
void CheckDepth(int depth);

} // namespace MLibraryInternals
