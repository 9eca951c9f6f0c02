#include "xml/MXmlItem.h"
#include "xml/MXmlLoadBounds.h"
#include "streams/MBoundedReadStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/MException.h"
#include "streams/MFileStream.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "text/MStringFormatter.h"

#include "memory/MMemoryPool.h"
#include "text/MStringAndHash.h"

namespace
{

// The process-wide pools; never destroyed, so that trees held by static
// objects may still be dropped at exit.
using ItemPool = MMemoryPoolT<MXmlItem, (char)1, 1048576>;
using AttributePool = MMemoryPoolT<MAttribute, (char)1, 1048576>;

bool SameName(const MStringT<60>& a, const MStringT<60>& b)
{
    return MStringCompare::CompareStrings(a, 0, b, 0, MStringCompare::MaximumCount) == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// MAttribute

MAttribute::MAttribute(const MStringAndHashT<24>& theName, const MVariant& theValue) : name(theName), value(theValue) {}

MAttribute::MAttribute(MStringAndHashT<24>&& theName, MVariant&& theValue) noexcept
    : name(std::move(theName)), value(std::move(theValue))
{
}

MAttribute::MAttribute(MStringT<24>&& theName, MStringT<24>&& text) noexcept
    : name(std::move(theName)), value(std::move(text))
{
}

MAttribute::MAttribute(const MAttribute& other) : MChainItemT<MAttribute>(), name(other.name), value(other.value) {}

MMemoryPoolBase& MAttribute::Pool() noexcept
{
    return AttributePool::Global();
}

void* MAttribute::operator new(size_t size)
{
    return AttributePool::Global().New(size);
}

void MAttribute::operator delete(void* slot, size_t size) noexcept
{
    AttributePool::Global().Delete(slot, size);
}

bool MAttribute::Matches(const MStringAndHashT<24>& theName) const
{
    return name == theName;
}

// ---------------------------------------------------------------------------
// MAttributeList

MAttributeList::MAttributeList(const MAttributeList& other)
{
    for (MAttribute* a = other.GetFirst(); a; a = a->GetNext())
        Append(new MAttribute(*a));
}

MAttributeList& MAttributeList::operator=(const MAttributeList& other)
{
    if (this != &other)
    {
        Clear(0);
        for (MAttribute* a = other.GetFirst(); a; a = a->GetNext())
            Append(new MAttribute(*a));
    }
    return *this;
}

void MAttributeList::Delete(MAttribute& attribute, char keep)
{
    items.Delete(&attribute, keep != 0);
}

namespace MLibraryInternals
{
// Slots of destroyed objects, handed back to their pool a few at a time
// (what delete does for each, with the pool's cache entered once).
class MXmlReleasedSlots
{
public:
    explicit MXmlReleasedSlots(MMemoryPoolBase& thePool) noexcept : pool(thePool) {}
    MXmlReleasedSlots(const MXmlReleasedSlots&) = delete;
    MXmlReleasedSlots& operator=(const MXmlReleasedSlots&) = delete;
    ~MXmlReleasedSlots() { pool.ReleaseSome(slots, count); }

    void Add(void* slot) noexcept
    {
        if (count == Capacity)
        {
            // In the order they were dropped, which is close to the order
            // of their addresses: the next tree built takes them in about
            // the reverse order, which the caches' prefetching follows as
            // well, and sorting them cost more than that order saved.
            pool.ReleaseSome(slots, count);
            count = 0;
        }
        slots[count++] = slot;
    }

private:
    static constexpr int Capacity = 64;
    MMemoryPoolBase& pool;
    void* slots[Capacity];
    int count = 0;
};
} // namespace MLibraryInternals

using MLibraryInternals::MXmlReleasedSlots;

namespace
{
// Objects that a reader took one after the other from a pool lie side by
// side, in the order of their addresses or its reverse (the pools give
// back what was dropped in the reverse order of the drop): while the walk
// of a drop goes from one object to its neighbour, the lines of the object
// Lead steps further along that run are asked for, far ahead of the links
// that lead there. Elsewhere nothing is asked for; a request of memory that
// turns out not to be one of the run's objects costs only its line.
template <class T, class Ask>
[[gnu::always_inline]] inline void AskAlongTheRun(const T* from, const T* to, Ask ask) noexcept
{
    constexpr std::ptrdiff_t Lead = 12;
    const std::ptrdiff_t step = reinterpret_cast<const char*>(to) - reinterpret_cast<const char*>(from);
    if (step == static_cast<std::ptrdiff_t>(sizeof(T)) || step == -static_cast<std::ptrdiff_t>(sizeof(T)))
        ask(reinterpret_cast<const T*>(reinterpret_cast<std::uintptr_t>(to) +
                                       static_cast<std::uintptr_t>(Lead * step)));
}

// Destroys a chain of attributes as it is walked, once each (their links
// are not cleared first), and collects their slots. An attribute that holds
// no storage of its own is not visited past its links and the two states
// that tell so.
void DestroyAttributes(MAttribute* attribute, MXmlReleasedSlots& released) noexcept
{
    while (attribute != nullptr)
    {
        MAttribute* next = attribute->GetNext();
        if (next != nullptr)
        {
            MPrefetchObject(next);
            // The links of the one after it were asked for a step before.
            if (MAttribute* further = next->GetNext())
                __builtin_prefetch(further);
            AskAlongTheRun(attribute, next, [](const MAttribute* ahead) { MPrefetchObject(ahead); });
        }
        if (attribute->GetName().GetString().GetState() == MStringBase::StateHeap ||
            attribute->GetValue().HoldsStorage())
            attribute->~MAttribute();
        released.Add(attribute);
        attribute = next;
    }
}
} // namespace

void MAttributeList::Clear(char keep)
{
    if (keep)
    {
        items.Clear(true);
        return;
    }
    MAttribute* attribute = items.DetachAll();
    if (attribute == nullptr)
        return;
    // The slots go back to the pool as delete gives them back.
    MXmlReleasedSlots released(AttributePool::Global());
    DestroyAttributes(attribute, released);
}

void MAttributeList::DestroyAll(MXmlReleasedSlots& released) noexcept
{
    DestroyAttributes(items.DetachAll(), released);
}

void MAttributeList::TakeAll(MAttributeList& other)
{
    items.TakeAll(other.items);
}

MAttribute* MAttributeList::Find(const MStringAndHashT<24>& name) const
{
    for (MAttribute* a = GetFirst(); a; a = a->GetNext())
        if (a->Matches(name))
            return a;
    return nullptr;
}

// ---------------------------------------------------------------------------
// MXmlItem: creation, copy, destruction

struct MXmlItem::ChildIndex
{
    std::unordered_map<std::uint32_t, std::vector<MXmlItem*>> byHash;

    void Add(MXmlItem* child) { byHash[MTextHash(child->name)].push_back(child); }
};

MXmlItem* MXmlItem::FindChild(const MStringT<60>& theName) const
{
    if (children.GetCount() < ChildIndexFrom)
    {
        for (MXmlItem* child = children.GetFirst(); child; child = child->GetNext())
            if (SameName(child->name, theName))
                return child;
        return nullptr;
    }
    if (!childIndex)
    {
        auto index = std::make_unique<ChildIndex>();
        for (MXmlItem* child = children.GetFirst(); child; child = child->GetNext())
            index->Add(child);
        childIndex = std::move(index);
    }
    auto found = childIndex->byHash.find(MTextHash(theName));
    if (found == childIndex->byHash.end())
        return nullptr;
    for (MXmlItem* child : found->second)
        if (SameName(child->name, theName))
            return child;
    return nullptr;
}

void MXmlItem::ForgetChildIndex() const
{
    childIndex.reset();
}

// Open addressing over (hash, attribute) slots, at most half full, filled
// in the attributes' order: along a probe sequence an earlier attribute of
// a name stands before a later one, and deletions shift the entries behind
// them back, so the first one found is the first of duplicates.
struct MXmlItem::AttributeIndex
{
    struct Slot
    {
        std::uint32_t hash;
        MAttribute* attribute;
    };

    std::unique_ptr<Slot[]> slots;
    unsigned mask = 0;
    int count = 0;

    void Build(const MAttributeList& list)
    {
        unsigned capacity = 32;
        while (capacity < 2u * static_cast<unsigned>(list.GetCount()) + 2u)
            capacity *= 2;
        slots = std::make_unique<Slot[]>(capacity);
        mask = capacity - 1;
        count = 0;
        for (MAttribute* a = list.GetFirst(); a; a = a->GetNext())
            Put(a);
    }

    void Put(MAttribute* attribute) noexcept
    {
        const std::uint32_t hash = attribute->GetName().GetHash();
        unsigned i = hash & mask;
        while (slots[i].attribute != nullptr)
            i = (i + 1) & mask;
        slots[i] = Slot{hash, attribute};
        ++count;
    }

    // The attribute is the list's last.
    void Add(const MAttributeList& list, MAttribute* attribute)
    {
        if (2u * static_cast<unsigned>(count + 1) + 2u > mask + 1u)
            Build(list);
        else
            Put(attribute);
    }

    MAttribute* Find(const MStringAndHashT<24>& name) const noexcept
    {
        const std::uint32_t hash = name.GetHash();
        for (unsigned i = hash & mask; slots[i].attribute != nullptr; i = (i + 1) & mask)
            if (slots[i].hash == hash && slots[i].attribute->Matches(name))
                return slots[i].attribute;
        return nullptr;
    }

    void Erase(MAttribute* attribute) noexcept
    {
        unsigned i = attribute->GetName().GetHash() & mask;
        while (slots[i].attribute != nullptr && slots[i].attribute != attribute)
            i = (i + 1) & mask;
        if (slots[i].attribute == nullptr)
            return;
        slots[i] = Slot{0, nullptr};
        --count;
        for (unsigned j = (i + 1) & mask; slots[j].attribute != nullptr; j = (j + 1) & mask)
        {
            const unsigned home = slots[j].hash & mask;
            // The entry at j may fill the hole at i unless its home lies
            // cyclically within (i, j].
            if (((j - home) & mask) >= ((j - i) & mask))
            {
                slots[i] = slots[j];
                slots[j] = Slot{0, nullptr};
                i = j;
            }
        }
    }
};

MAttribute* MXmlItem::FindAttribute(const MStringAndHashT<24>& theName) const
{
    if (attributes.GetCount() < AttributeIndexFrom)
        return attributes.Find(theName);
    if (!attributeIndex)
    {
        auto index = std::make_unique<AttributeIndex>();
        index->Build(attributes);
        attributeIndex = std::move(index);
    }
    return attributeIndex->Find(theName);
}

void MXmlItem::AppendAttribute(MAttribute* attribute)
{
    attributes.Append(attribute);
    if (attributeIndex)
    {
        try
        {
            attributeIndex->Add(attributes, attribute);
        }
        catch (...)
        {
            attributeIndex.reset();
        }
    }
}

void MXmlItem::ForgetAttributeIndex() const
{
    attributeIndex.reset();
}

void MXmlItem::ForgetParentIndex() const
{
    if (parent)
        parent->ForgetChildIndex();
}

void MXmlItem::SetName(const MStringT<60>& theName)
{
    ForgetParentIndex();
    name = theName;
}

char MXmlItem::DisableMBX = 0;

MXmlItem::MXmlItem() = default;

MXmlItem::MXmlItem(const MStringT<60>& theName) : name(theName) {}

MXmlItem::MXmlItem(const MXmlItem& other) : MChainItemT<MXmlItem>()
{
    CopyContent(other);
    DuplicateHierarchy(other, nullptr);
}

MXmlItem::~MXmlItem()
{
    attributes.Clear(0);
    DestroyChildren();
}

MMemoryPoolBase& MXmlItem::Pool() noexcept
{
    return ItemPool::Global();
}

void* MXmlItem::operator new(size_t size)
{
    return ItemPool::Global().New(size);
}

void MXmlItem::operator delete(void* slot, size_t size) noexcept
{
    ItemPool::Global().Delete(slot, size);
}

namespace
{
// Asks for the lines that the drop of an element reads, its first three:
// its links, its value (whose two states tell whether it holds storage of
// its own), its attributes and indexes, and its name's state. The value's
// kind and the name's units are not read.
void AskForDrop(const MXmlItem* item) noexcept
{
    __builtin_prefetch(item);
    __builtin_prefetch(reinterpret_cast<const char*>(&item->GetValue()) + sizeof(MVariant) - 1);
    __builtin_prefetch(&item->GetName());
}
} // namespace

void MXmlItem::DestroyChildren()
{
    MXmlItem* item = children.DetachAll();
    subItemCache = nullptr;
    ForgetChildIndex();
    if (!item)
        return;
    // Every descendant goes in document order, each element with its
    // attributes, and so do their slots: the order in which a reader took
    // them from the pools, which hand them back in the reverse order, so
    // that the next tree read takes them in address order again (the other
    // way round) and its own drop walks memory in order too. While it drops
    // one element the walk asks for the lines of the elements that may come
    // after the next one (the next one's first child and following sibling)
    // and of the next one's attributes, so that the misses overlap. The
    // following siblings of the elements whose subtrees are being walked
    // wait on a stack, the first Nested of them in the walk's own array;
    // deeper, an element with both children and a following sibling keeps
    // its slot until its subtree is gone, the slot holding that sibling and
    // the element below it on the stack, so the walk takes no memory of its
    // own at any depth. An object's links are read before its slot goes back
    // to the pool; one that holds no storage of its own past its children
    // and attributes (the usual one) is not visited by its destructor.
    MXmlReleasedSlots released(ItemPool::Global());
    MXmlReleasedSlots releasedAttributes(AttributePool::Global());
    constexpr int Nested = 64;
    MXmlItem* siblings[Nested];
    int nested = 0;
    // Every element of this stack was pushed after every one of siblings.
    void** waiting = nullptr;
    AskForDrop(item);
    while (item)
    {
        MXmlItem* next = item->GetNext();
        MXmlItem* const child = item->children.DetachAll();
        MAttribute* const attribute = item->attributes.items.DetachAll();
        MXmlItem* const following = child     ? child
                                    : next    ? next
                                    : waiting ? static_cast<MXmlItem*>(waiting[1])
                                    : nested  ? siblings[nested - 1]
                                              : nullptr;
        if (item->name.GetState() == MStringBase::StateHeap || item->value.HoldsStorage() || item->childIndex ||
            item->attributeIndex)
            item->~MXmlItem();
        if (attribute)
            DestroyAttributes(attribute, releasedAttributes);
        // The lines of following were asked for a step before.
        if (following)
        {
            AskAlongTheRun(item, following, [](const MXmlItem* ahead) { AskForDrop(ahead); });
            if (const MXmlItem* further = following->children.GetFirst())
                AskForDrop(further);
            if (const MXmlItem* further = following->GetNext())
                AskForDrop(further);
            if (const MAttribute* itsFirst = following->attributes.GetFirst())
                MPrefetchObject(itsFirst);
        }
        if (child)
        {
            if (next && nested == Nested)
            {
                void** const slot = reinterpret_cast<void**>(item);
                slot[0] = waiting;
                slot[1] = next;
                waiting = slot;
            }
            else
            {
                if (next)
                    siblings[nested++] = next;
                released.Add(item);
            }
            item = child;
            continue;
        }
        released.Add(item);
        if (!next)
        {
            // The subtree of the element on top of the stack is gone.
            if (waiting)
            {
                void** const slot = waiting;
                waiting = static_cast<void**>(slot[0]);
                next = static_cast<MXmlItem*>(slot[1]);
                released.Add(slot);
            }
            else if (nested > 0)
                next = siblings[--nested];
        }
        item = next;
    }
}

void MXmlItem::Clear()
{
    ForgetAttributeIndex();
    attributes.Clear(0);
    value = MVariant();
    DestroyChildren();
    attributeCache = nullptr;
    subItemCache = nullptr;
    storeMode = 0;
}

void MXmlItem::CopyContent(const MXmlItem& other)
{
    ForgetParentIndex();
    name = other.name;
    value = other.value;
    ForgetAttributeIndex();
    attributes = other.attributes;
}

MXmlItem& MXmlItem::operator=(const MXmlItem& other)
{
    if (this == &other)
        return *this;
    // Copying an ancestor into one of its descendants would destroy the
    // source along the way: take a copy first.
    for (const MXmlItem* p = parent; p; p = p->parent)
        if (p == &other)
        {
            MXmlItem copy(other);
            return *this = copy;
        }
    Clear();
    CopyContent(other);
    DuplicateHierarchy(other, parent);
    return *this;
}

MXmlItem& MXmlItem::operator+=(const MXmlItem& other)
{
    for (const MXmlItem* p = this; p; p = p->parent)
        if (p == &other)
        {
            MXmlItem copy(other);
            return *this += copy;
        }
    for (MAttribute* a = other.attributes.GetFirst(); a; a = a->GetNext())
        SetAttribute(a->GetName(), a->GetValue());
    DuplicateHierarchy(other, parent);
    return *this;
}

void MXmlItem::DuplicateHierarchy(const MXmlItem& source, MXmlItem* theParent)
{
    for (const MXmlItem* p = this; p; p = p->parent)
        if (p == &source)
        {
            MXmlItem copy(source);
            DuplicateHierarchy(copy, theParent);
            return;
        }
    parent = theParent;
    // Pre-order walk over the source, without recursion.
    const MXmlItem* from = source.children.GetFirst();
    MXmlItem* into = this;
    while (from)
    {
        MXmlItem* copy = new MXmlItem();
        try
        {
            copy->CopyContent(*from);
        }
        catch (...)
        {
            delete copy;
            throw;
        }
        into->LinkChild(copy);
        if (from->children.GetFirst())
        {
            into = copy;
            from = from->children.GetFirst();
            continue;
        }
        while (from != &source && !from->GetNext())
        {
            from = from->parent;
            into = into->parent;
        }
        if (from == &source)
            break;
        from = from->GetNext();
    }
}

// ---------------------------------------------------------------------------
// links

MXmlItem* MXmlItem::GetRoot()
{
    MXmlItem* item = this;
    while (item->parent)
        item = item->parent;
    return item;
}

void MXmlItem::LinkChild(MXmlItem* child)
{
    child->parent = this;
    children.Add(child);
    if (childIndex)
        childIndex->Add(child);
}

void MXmlItem::ForgetCachesInto(const MXmlItem* removed)
{
    for (MXmlItem* owner = this; owner; owner = owner->parent)
    {
        const MXmlItem* cached = owner->subItemCache;
        if (!cached)
            continue;
        // The cache of owner points at a descendant of owner; it is stale when
        // removed lies on the way up from it.
        for (const MXmlItem* p = cached; p && p != owner; p = p->parent)
            if (p == removed)
            {
                owner->subItemCache = nullptr;
                break;
            }
    }
}

void MXmlItem::UnlinkChild(MXmlItem& child)
{
    ForgetCachesInto(&child);
    ForgetChildIndex();
    children.Delete(&child, true);
    child.parent = nullptr;
}

MXmlItem* MXmlItem::AddSubItem(const MStringT<60>& theName)
{
    MXmlItem* child = new MXmlItem(theName);
    LinkChild(child);
    return child;
}

void MXmlItem::AppendSubItem(MXmlItem* item)
{
    LinkChild(item);
}

void MXmlItem::DeleteSubItem(MXmlItem& child, char keep)
{
    UnlinkChild(child);
    if (!keep)
        delete &child;
}

void MXmlItem::DeleteAllSubItems()
{
    // Every cache of an ancestor that points below this element goes stale.
    if (parent)
        for (MXmlItem* child = children.GetFirst(); child; child = child->GetNext())
            parent->ForgetCachesInto(child);
    DestroyChildren();
}

void MXmlItem::DeleteSubItems(const MStringT<60>& theName)
{
    MXmlItem* child = children.GetFirst();
    while (child)
    {
        MXmlItem* theNext = child->GetNext();
        if (SameName(child->name, theName))
            DeleteSubItem(*child, 0);
        child = theNext;
    }
}

// ---------------------------------------------------------------------------
// attributes

void MXmlItem::SetAttribute(const MStringAndHashT<24>& theName, const MVariant& theValue)
{
    if (MAttribute* a = FindAttribute(theName))
    {
        a->GetValue() = theValue;
        return;
    }
    // The key is rebuilt from the name's text so that its hash always
    // matches the stored name.
    AppendAttribute(new MAttribute(MStringAndHashT<24>(theName.GetString()), theValue));
}

bool MXmlItem::HasAttribute(const MStringAndHashT<24>& theName) const
{
    attributeCache = FindAttribute(theName);
    return attributeCache != nullptr;
}

MVariant& MXmlItem::GetAttribute() const
{
    if (!attributeCache)
        throw MException("There is no attribute in the cache. Previous call to HasAttribute probably did not succeed.");
    return attributeCache->GetValue();
}

const MVariant& MXmlItem::GetExistingAttribute(const MStringAndHashT<24>& theName) const
{
    MAttribute* a = FindAttribute(theName);
    if (!a)
        throw MException(
            MStringFormatter("Could not find required attribute ({0}).").arg(MStringT<60>(theName.GetString())));
    return a->GetValue();
}

MStringT<60> MXmlItem::GetAttribute(const MStringAndHashT<24>& theName, const MStringT<60>& defaultText) const
{
    MAttribute* a = FindAttribute(theName);
    return a ? a->GetValue().GetString() : defaultText;
}

void MXmlItem::DeleteAttribute(const MStringAndHashT<24>& theName)
{
    MAttribute* a = FindAttribute(theName);
    if (!a)
        return;
    if (attributeCache == a)
        attributeCache = nullptr;
    if (attributeIndex)
        attributeIndex->Erase(a);
    attributes.Delete(*a, 0);
}

// ---------------------------------------------------------------------------
// children

MXmlItem* MXmlItem::GetSubItem(const MStringT<60>& theName)
{
    if (MXmlItem* child = GetExistingSubItem(theName))
        return child;
    return AddSubItem(theName);
}

MXmlItem* MXmlItem::GetExistingSubItem(const MStringT<60>& theName) const
{
    return FindChild(theName);
}

MXmlItem* MXmlItem::GetExistingSubItemOrException(const MStringT<60>& theName) const
{
    if (MXmlItem* child = GetExistingSubItem(theName))
        return child;
    throw MException(MStringFormatter("Could not find required subitem ({0}).").arg(theName));
}

MXmlItem* MXmlItem::GetExistingSubItem(const MStringT<60>& theName, const MStringT<60>& attribute,
                                       const MVariant& theValue) const
{
    MStringAndHashT<24> key(attribute);
    for (MXmlItem* child = children.GetFirst(); child; child = child->GetNext())
        if (SameName(child->name, theName) && child->HasAttribute(key) && child->GetAttribute().Compare(theValue) == 0)
            return child;
    return nullptr;
}

MXmlItem* MXmlItem::GetSubItem(const MStringT<60>& theName, const MStringT<60>& attribute, const MVariant& theValue)
{
    if (MXmlItem* child = GetExistingSubItem(theName, attribute, theValue))
        return child;
    MXmlItem* child = AddSubItem(theName);
    child->SetAttribute(MStringAndHashT<24>(attribute), theValue);
    return child;
}

MXmlItem* MXmlItem::GetExistingSubItemWithValue(const MStringT<60>& theName, const MStringT<60>& text) const
{
    MVariant theValue(text);
    for (MXmlItem* child = children.GetFirst(); child; child = child->GetNext())
        if (SameName(child->name, theName) && child->value.Compare(theValue) == 0)
            return child;
    return nullptr;
}

bool MXmlItem::HasSubItem(const MStringT<60>& theName) const
{
    subItemCache = GetExistingSubItem(theName);
    return subItemCache != nullptr;
}

bool MXmlItem::HasSubItemRecursive(const MStringT<60>& theName) const
{
    subItemCache = nullptr;
    const MXmlItem* item = children.GetFirst();
    while (item)
    {
        if (SameName(item->name, theName))
        {
            subItemCache = const_cast<MXmlItem*>(item);
            return true;
        }
        if (item->children.GetFirst())
        {
            item = item->children.GetFirst();
            continue;
        }
        while (item != this && !item->GetNext())
            item = item->parent;
        if (item == this)
            break;
        item = item->GetNext();
    }
    return false;
}

MXmlItem* MXmlItem::GetSubItem() const
{
    if (!subItemCache)
        throw MException("There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.");
    return subItemCache;
}

// ---------------------------------------------------------------------------
// binary value

void MXmlItem::SetValue(const void* data, long long size, char compress)
{
    if (size <= 0)
    {
        value = MVariant();
        return;
    }
    value.SetBuffer(const_cast<void*>(data), size, compress);
}

void MXmlItem::GetValue(MStream& stream, char decompress) const
{
    if (value.IsEmpty())
        return;
    // A compressed value inflates to at most the document bound; one byte
    // more shows that it goes on, and fails the read instead of being cut.
    const long long bound = MLibraryInternals::DocumentBound();
    if (value.GetBuffer(stream, decompress, 1, bound + 1) > bound)
        throw MStreamLimitExceeded(MLibraryInternals::DocumentTooLargeMessage());
    stream.Seek(0, MStream::FromStart);
}

int MXmlItem::GetValue(void* out, int size, char decompress, int mode) const
{
    if (value.IsEmpty())
    {
        if (size > 0 && mode != 0)
            std::memset(out, 0, (size_t)size);
        return 0;
    }
    if (size <= 0)
        return 0;
    MMemoryStream memory;
    memory.Attach(out, size);
    long long got = value.GetBuffer(memory, decompress, 1, size);
    if (got < size)
    {
        if (mode == 0)
            throw MException("Value doesn't have correct format.");
        if (mode != 1)
            std::memset(static_cast<char*>(out) + got, 0, (size_t)(size - got));
    }
    return (int)got;
}

// ---------------------------------------------------------------------------
// iterators

void MXmlItem::IteratorName::Reset(MXmlItem& theParent, const MStringT<60>& theName)
{
    parent = &theParent;
    current = nullptr;
    first = true;
    name = theName;
}

bool MXmlItem::IteratorName::operator++()
{
    if (!parent)
        return false;
    MXmlItem* item = first ? parent->GetFirstSubItem() : (current ? current->GetNext() : nullptr);
    first = false;
    while (item && !SameName(item->GetName(), name))
        item = item->GetNext();
    current = item;
    return item != nullptr;
}

void MXmlItem::IteratorRecursive::Reset(MXmlItem& theStart)
{
    start = &theStart;
    current = &theStart;
    first = true;
}

bool MXmlItem::IteratorRecursive::operator++()
{
    if (!current)
        return false;
    if (first)
    {
        first = false;
        return true;
    }
    MXmlItem* item = current;
    if (item->GetFirstSubItem())
    {
        current = item->GetFirstSubItem();
        return true;
    }
    while (item != start && !item->GetNext())
        item = item->GetParent();
    current = item == start ? nullptr : item->GetNext();
    return current != nullptr;
}

// ---------------------------------------------------------------------------
// loading from a path

void MXmlItem::Load(const MStringT<60>& path)
{
    MFileStream file(path, MOpenModes(MStream::OpenRead));
    Load(file);
    file.Close();
}

// ---------------------------------------------------------------------------
// Load bounds and name checks shared by the readers and writers

namespace MLibraryInternals
{

std::atomic<long long> MXmlLoadBounds::documentBytes{MXmlItem::MaxDocumentBytes};
std::atomic<long long> MXmlLoadBounds::treeBytes{MXmlItem::MaxTreeBytes};

namespace
{

bool HoldsZero(const MStringT<60>& text)
{
    const int n = text.GetLength();
    for (int i = 0; i < n; ++i)
        if (text[i] == MChar(0))
            return true;
    return false;
}

} // namespace

void CheckNamesHoldNoZero(const MXmlItem& item)
{
    if (HoldsZero(item.GetName()))
        throw MException("XML entity name cannot hold a zero character.");
    for (const MAttribute* a = item.GetAttributes().GetFirst(); a; a = a->GetNext())
        if (HoldsZero(a->GetName().GetString()))
            throw MException("XML attribute name cannot hold a zero character.");
}

void CheckDepth(int depth)
{
    if (depth > MXmlItem::MaxDepth)
        throw MException("The document is nested too deeply.");
}

} // namespace MLibraryInternals
