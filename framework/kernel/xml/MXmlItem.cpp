#include "xml/MXmlItem.h"
#include "xml/MXmlLoadBounds.h"
#include "streams/MBoundedReadStream.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "runtime/MException.h"
#include "streams/MFileStream.h"
#include "streams/MStream.h"
#include "text/MStringFormatter.h"

#include "memory/MPool.h"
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

MAttribute::MAttribute(const MStringAndHashT<24>& name, const MVariant& value) : m_Name(name), m_Value(value) {}

MAttribute::MAttribute(const MAttribute& other) : m_Name(other.m_Name), m_Value(other.m_Value) {}

void* MAttribute::operator new(size_t size)
{
    return AttributePool::Global().New(size);
}

void MAttribute::operator delete(void* slot, size_t size) noexcept
{
    AttributePool::Global().Delete(slot, size);
}

bool MAttribute::Matches(const MStringAndHashT<24>& name) const
{
    return m_Name == name;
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

void MAttributeList::Append(MAttribute* attribute)
{
    m_Items.Add(attribute);
}

void MAttributeList::Delete(MAttribute& attribute, char keep)
{
    m_Items.Delete(&attribute, keep != 0);
}

void MAttributeList::Clear(char keep)
{
    m_Items.Clear(keep != 0);
}

void MAttributeList::TakeAll(MAttributeList& other)
{
    m_Items.TakeAll(other.m_Items);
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

    void Add(MXmlItem* child) { byHash[MTextHash(child->m_Name)].push_back(child); }
};

MXmlItem* MXmlItem::FindChild(const MStringT<60>& name) const
{
    if (m_Children.GetCount() < ChildIndexFrom)
    {
        for (MXmlItem* child = m_Children.GetFirst(); child; child = child->GetNext())
            if (SameName(child->m_Name, name))
                return child;
        return nullptr;
    }
    if (!m_ChildIndex)
    {
        auto index = std::make_unique<ChildIndex>();
        for (MXmlItem* child = m_Children.GetFirst(); child; child = child->GetNext())
            index->Add(child);
        m_ChildIndex = std::move(index);
    }
    auto found = m_ChildIndex->byHash.find(MTextHash(name));
    if (found == m_ChildIndex->byHash.end())
        return nullptr;
    for (MXmlItem* child : found->second)
        if (SameName(child->m_Name, name))
            return child;
    return nullptr;
}

void MXmlItem::ForgetChildIndex() const
{
    m_ChildIndex.reset();
}

void MXmlItem::ForgetParentIndex() const
{
    if (m_Parent)
        m_Parent->ForgetChildIndex();
}

void MXmlItem::SetName(const MStringT<60>& name)
{
    ForgetParentIndex();
    m_Name = name;
}

char MXmlItem::DisableMBX = 0;

MXmlItem::MXmlItem() = default;

MXmlItem::MXmlItem(const MStringT<60>& name) : m_Name(name) {}

MXmlItem::MXmlItem(const MXmlItem& other)
{
    CopyContent(other);
    DuplicateHierarchy(other, nullptr);
}

MXmlItem::~MXmlItem()
{
    m_Attributes.Clear(0);
    DestroyChildren();
}

void* MXmlItem::operator new(size_t size)
{
    return ItemPool::Global().New(size);
}

void MXmlItem::operator delete(void* slot, size_t size) noexcept
{
    ItemPool::Global().Delete(slot, size);
}

void MXmlItem::DestroyChildren()
{
    // Post-order walk over the links instead of recursion: a leaf is
    // destroyed, and a parent becomes a leaf once its last child is gone.
    MXmlItem* current = m_Children.GetFirst();
    while (current)
    {
        if (MXmlItem* first = current->m_Children.GetFirst())
        {
            current = first;
            continue;
        }
        MXmlItem* parent = current->m_Parent;
        MXmlItem* next = current->GetNext();
        parent->m_Children.Delete(current);
        current = next ? next : (parent == this ? nullptr : parent);
    }
    m_SubItemCache = nullptr;
    ForgetChildIndex();
}

void MXmlItem::Clear()
{
    m_Attributes.Clear(0);
    m_Value = MVariant();
    DestroyChildren();
    m_AttributeCache = nullptr;
    m_SubItemCache = nullptr;
    m_StoreMode = 0;
}

void MXmlItem::CopyContent(const MXmlItem& other)
{
    ForgetParentIndex();
    m_Name = other.m_Name;
    m_Value = other.m_Value;
    m_Attributes = other.m_Attributes;
}

MXmlItem& MXmlItem::operator=(const MXmlItem& other)
{
    if (this == &other)
        return *this;
    // Copying an ancestor into one of its descendants would destroy the
    // source along the way: take a copy first.
    for (const MXmlItem* p = m_Parent; p; p = p->m_Parent)
        if (p == &other)
        {
            MXmlItem copy(other);
            return *this = copy;
        }
    Clear();
    CopyContent(other);
    DuplicateHierarchy(other, m_Parent);
    return *this;
}

MXmlItem& MXmlItem::operator+=(const MXmlItem& other)
{
    for (const MXmlItem* p = this; p; p = p->m_Parent)
        if (p == &other)
        {
            MXmlItem copy(other);
            return *this += copy;
        }
    for (MAttribute* a = other.m_Attributes.GetFirst(); a; a = a->GetNext())
        SetAttribute(a->GetName(), a->GetValue());
    DuplicateHierarchy(other, m_Parent);
    return *this;
}

void MXmlItem::DuplicateHierarchy(const MXmlItem& source, MXmlItem* parent)
{
    for (const MXmlItem* p = this; p; p = p->m_Parent)
        if (p == &source)
        {
            MXmlItem copy(source);
            DuplicateHierarchy(copy, parent);
            return;
        }
    m_Parent = parent;
    // Pre-order walk over the source, without recursion.
    const MXmlItem* from = source.m_Children.GetFirst();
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
        if (from->m_Children.GetFirst())
        {
            into = copy;
            from = from->m_Children.GetFirst();
            continue;
        }
        while (from != &source && !from->GetNext())
        {
            from = from->m_Parent;
            into = into->m_Parent;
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
    while (item->m_Parent)
        item = item->m_Parent;
    return item;
}

void MXmlItem::LinkChild(MXmlItem* child)
{
    child->m_Parent = this;
    m_Children.Add(child);
    if (m_ChildIndex)
        m_ChildIndex->Add(child);
}

void MXmlItem::ForgetCachesInto(const MXmlItem* removed)
{
    for (MXmlItem* owner = this; owner; owner = owner->m_Parent)
    {
        const MXmlItem* cached = owner->m_SubItemCache;
        if (!cached)
            continue;
        // The cache of owner points at a descendant of owner; it is stale when
        // removed lies on the way up from it.
        for (const MXmlItem* p = cached; p && p != owner; p = p->m_Parent)
            if (p == removed)
            {
                owner->m_SubItemCache = nullptr;
                break;
            }
    }
}

void MXmlItem::UnlinkChild(MXmlItem& child)
{
    ForgetCachesInto(&child);
    ForgetChildIndex();
    m_Children.Delete(&child, true);
    child.m_Parent = nullptr;
}

MXmlItem* MXmlItem::AddSubItem(const MStringT<60>& name)
{
    MXmlItem* child = new MXmlItem(name);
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
    if (m_Parent)
        for (MXmlItem* child = m_Children.GetFirst(); child; child = child->GetNext())
            m_Parent->ForgetCachesInto(child);
    DestroyChildren();
}

void MXmlItem::DeleteSubItems(const MStringT<60>& name)
{
    MXmlItem* child = m_Children.GetFirst();
    while (child)
    {
        MXmlItem* next = child->GetNext();
        if (SameName(child->m_Name, name))
            DeleteSubItem(*child, 0);
        child = next;
    }
}

// ---------------------------------------------------------------------------
// attributes

void MXmlItem::SetAttribute(const MStringAndHashT<24>& name, const MVariant& value)
{
    if (MAttribute* a = m_Attributes.Find(name))
    {
        a->GetValue() = value;
        return;
    }
    // The key is rebuilt from the name's text so that its hash always
    // matches the stored name.
    m_Attributes.Append(new MAttribute(MStringAndHashT<24>(name.GetString()), value));
}

bool MXmlItem::HasAttribute(const MStringAndHashT<24>& name) const
{
    m_AttributeCache = m_Attributes.Find(name);
    return m_AttributeCache != nullptr;
}

MVariant& MXmlItem::GetAttribute() const
{
    if (!m_AttributeCache)
        throw MException("There is no attribute in the cache. Previous call to HasAttribute probably did not succeed.");
    return m_AttributeCache->GetValue();
}

const MVariant& MXmlItem::GetExistingAttribute(const MStringAndHashT<24>& name) const
{
    MAttribute* a = m_Attributes.Find(name);
    if (!a)
        throw MException(
            MStringFormatter("Could not find required attribute ({0}).").arg(MStringT<60>(name.GetString())));
    return a->GetValue();
}

MStringT<60> MXmlItem::GetAttribute(const MStringAndHashT<24>& name, const MStringT<60>& defaultText) const
{
    MAttribute* a = m_Attributes.Find(name);
    return a ? a->GetValue().GetString() : defaultText;
}

void MXmlItem::DeleteAttribute(const MStringAndHashT<24>& name)
{
    MAttribute* a = m_Attributes.Find(name);
    if (!a)
        return;
    if (m_AttributeCache == a)
        m_AttributeCache = nullptr;
    m_Attributes.Delete(*a, 0);
}

// ---------------------------------------------------------------------------
// children

MXmlItem* MXmlItem::GetSubItem(const MStringT<60>& name)
{
    if (MXmlItem* child = GetExistingSubItem(name))
        return child;
    return AddSubItem(name);
}

MXmlItem* MXmlItem::GetExistingSubItem(const MStringT<60>& name) const
{
    return FindChild(name);
}

MXmlItem* MXmlItem::GetExistingSubItemOrException(const MStringT<60>& name) const
{
    if (MXmlItem* child = GetExistingSubItem(name))
        return child;
    throw MException(MStringFormatter("Could not find required subitem ({0}).").arg(name));
}

MXmlItem* MXmlItem::GetExistingSubItem(const MStringT<60>& name, const MStringT<60>& attribute,
                                       const MVariant& value) const
{
    MStringAndHashT<24> key(attribute);
    for (MXmlItem* child = m_Children.GetFirst(); child; child = child->GetNext())
        if (SameName(child->m_Name, name) && child->HasAttribute(key) && child->GetAttribute().Compare(value) == 0)
            return child;
    return nullptr;
}

MXmlItem* MXmlItem::GetSubItem(const MStringT<60>& name, const MStringT<60>& attribute, const MVariant& value)
{
    if (MXmlItem* child = GetExistingSubItem(name, attribute, value))
        return child;
    MXmlItem* child = AddSubItem(name);
    child->SetAttribute(MStringAndHashT<24>(attribute), value);
    return child;
}

MXmlItem* MXmlItem::GetExistingSubItemWithValue(const MStringT<60>& name, const MStringT<60>& text) const
{
    MVariant value(text);
    for (MXmlItem* child = m_Children.GetFirst(); child; child = child->GetNext())
        if (SameName(child->m_Name, name) && child->m_Value.Compare(value) == 0)
            return child;
    return nullptr;
}

bool MXmlItem::HasSubItem(const MStringT<60>& name) const
{
    m_SubItemCache = GetExistingSubItem(name);
    return m_SubItemCache != nullptr;
}

bool MXmlItem::HasSubItemRecursive(const MStringT<60>& name) const
{
    m_SubItemCache = nullptr;
    const MXmlItem* item = m_Children.GetFirst();
    while (item)
    {
        if (SameName(item->m_Name, name))
        {
            m_SubItemCache = const_cast<MXmlItem*>(item);
            return true;
        }
        if (item->m_Children.GetFirst())
        {
            item = item->m_Children.GetFirst();
            continue;
        }
        while (item != this && !item->GetNext())
            item = item->m_Parent;
        if (item == this)
            break;
        item = item->GetNext();
    }
    return false;
}

MXmlItem* MXmlItem::GetSubItem() const
{
    if (!m_SubItemCache)
        throw MException("There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.");
    return m_SubItemCache;
}

// ---------------------------------------------------------------------------
// binary value

void MXmlItem::SetValue(const void* data, long long size, char compress)
{
    if (size <= 0)
    {
        m_Value = MVariant();
        return;
    }
    m_Value.SetBuffer(const_cast<void*>(data), size, compress);
}

void MXmlItem::GetValue(MStream& stream, char decompress) const
{
    if (m_Value.IsEmpty())
        return;
    // A compressed value inflates to at most the document bound; one byte
    // more shows that it goes on, and fails the read instead of being cut.
    const long long bound = MLibraryInternals::DocumentBound();
    if (m_Value.GetBuffer(stream, decompress, 1, bound + 1) > bound)
        throw MStreamLimitExceeded(MLibraryInternals::DocumentTooLargeMessage());
    stream.Seek(0, MStream::FromStart);
}

int MXmlItem::GetValue(void* out, int size, char decompress, int mode) const
{
    if (m_Value.IsEmpty())
    {
        if (size > 0 && mode != 0)
            std::memset(out, 0, (size_t)size);
        return 0;
    }
    if (size <= 0)
        return 0;
    MMemoryStream memory;
    memory.Attach(out, size);
    long long got = m_Value.GetBuffer(memory, decompress, 1, size);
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

void MXmlItem::IteratorName::Reset(MXmlItem& parent, const MStringT<60>& name)
{
    m_Parent = &parent;
    m_Current = nullptr;
    m_First = true;
    m_Name = name;
}

bool MXmlItem::IteratorName::operator++()
{
    if (!m_Parent)
        return false;
    MXmlItem* item = m_First ? m_Parent->GetFirstSubItem() : (m_Current ? m_Current->GetNext() : nullptr);
    m_First = false;
    while (item && !SameName(item->GetName(), m_Name))
        item = item->GetNext();
    m_Current = item;
    return item != nullptr;
}

void MXmlItem::IteratorRecursive::Reset(MXmlItem& start)
{
    m_Start = &start;
    m_Current = &start;
    m_First = true;
}

bool MXmlItem::IteratorRecursive::operator++()
{
    if (!m_Current)
        return false;
    if (m_First)
    {
        m_First = false;
        return true;
    }
    MXmlItem* item = m_Current;
    if (item->GetFirstSubItem())
    {
        m_Current = item->GetFirstSubItem();
        return true;
    }
    while (item != m_Start && !item->GetNext())
        item = item->GetParent();
    m_Current = item == m_Start ? nullptr : item->GetNext();
    return m_Current != nullptr;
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

} // namespace MLibraryInternals
