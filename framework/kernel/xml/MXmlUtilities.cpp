// Whole-subtree operations of MXmlItem: counting with a keyword filter,
// sorting children by an attribute, tree comparison and the random merge of
// the preset randomizer.

#include <chrono>

#include "text/MKeywordFilter.h"
#include "xml/MXmlItem.h"

namespace
{

bool SameName(const MStringT<60>& a, const MStringT<60>& b)
{
    return MStringCompare::CompareStrings(a, 0, b, 0, MStringCompare::MaximumCount) == 0;
}

unsigned int Draw()
{
    return MXmlItem::RandomDraw();
}

// The shared generator's step: seed = (seed * 0x5DEECE66D + 11) mod 2^48,
// yielding bits 16 to 47.
unsigned long long g_Seed = (unsigned long long)std::chrono::steady_clock::now().time_since_epoch().count();

unsigned int DefaultDraw()
{
    g_Seed = (g_Seed * 0x5DEECE66DULL + 11) & ((1ULL << 48) - 1);
    return (unsigned int)(g_Seed >> 16);
}

// The next element after item in a pre-order walk of the subtree of top,
// or null at the end.
template <class Item>
Item* NextInSubtree(Item* item, const MXmlItem* top)
{
    if (item->GetFirstSubItem())
        return item->GetFirstSubItem();
    while (item != top && !item->GetNext())
        item = item->GetParent();
    return item == top ? nullptr : item->GetNext();
}

} // namespace

unsigned int (*MXmlItem::RandomDraw)() = DefaultDraw;

int MXmlItem::GetSubItemCountRecursive(const MStringT<60>& name) const
{
    int count = 0;
    for (const MXmlItem* item = m_FirstChild; item; item = NextInSubtree(item, this))
        if (SameName(item->m_Name, name))
            ++count;
    return count;
}

int MXmlItem::GetSubItemCountRecursiveSearch(const MStringT<60>& name, const MStringT<60>& attribute1,
                                             const MStringT<60>& attribute2, MKeywordFilter& filter) const
{
    const MStringAndHashT<24> key1(attribute1), key2(attribute2);
    int count = 0;
    for (const MXmlItem* item = m_FirstChild; item; item = NextInSubtree(item, this))
        if (SameName(item->m_Name, name))
        {
            MStringT<60> text = item->GetAttribute(key1, MStringT<60>());
            text << " " << item->GetAttribute(key2, MStringT<60>());
            if (filter.Is(text))
                ++count;
        }
    return count;
}

// ---------------------------------------------------------------------------
// sorting

void MXmlItem::SortByAttribute(const MStringT<60>& attribute)
{
    if (m_ChildCount < 2)
        return;
    const MStringAndHashT<24> key(attribute);
    auto greater = [&key](const MXmlItem* a, const MXmlItem* b)
    {
        return MStringCompare::CompareStrings(a->GetAttribute(key, MStringT<60>()), 0,
                                              b->GetAttribute(key, MStringT<60>()), 0,
                                              MStringCompare::MaximumCount) > 0;
    };
    ForgetChildIndex(); // the order of equal names may change
    // Exchanges a with its next sibling b.
    auto swap = [this](MXmlItem* a, MXmlItem* b)
    {
        MXmlItem* before = a->m_Previous;
        MXmlItem* after = b->m_Next;
        if (before)
            before->m_Next = b;
        else
            m_FirstChild = b;
        if (after)
            after->m_Previous = a;
        else
            m_LastChild = a;
        b->m_Previous = before;
        b->m_Next = a;
        a->m_Previous = b;
        a->m_Next = after;
    };
    // Bidirectional exchange sort: a forward pass, then a backward pass, until
    // a pass exchanges nothing. Only strictly greater pairs move, so equal
    // texts keep their order.
    for (;;)
    {
        bool exchanged = false;
        for (MXmlItem* item = m_FirstChild->m_Next; item; item = item->m_Next)
            if (greater(item->m_Previous, item))
            {
                swap(item->m_Previous, item);
                exchanged = true;
                item = item->m_Next; // item moved one back; continue after it
            }
        if (!exchanged)
            return;
        exchanged = false;
        for (MXmlItem* item = m_LastChild->m_Previous; item; item = item->m_Previous)
            if (greater(item, item->m_Next))
            {
                swap(item, item->m_Next);
                exchanged = true;
                item = item->m_Previous; // item moved one forward; continue before it
            }
        if (!exchanged)
            return;
    }
}

// ---------------------------------------------------------------------------
// comparison

namespace
{

int CompareOne(const MXmlItem& a, const MXmlItem& b)
{
    if (a.GetAttributeCount() != b.GetAttributeCount())
        return 1;
    if (a.GetSubItemCount() != b.GetSubItemCount())
        return 1;
    if (int r = MStringCompare::CompareStrings(a.GetName(), 0, b.GetName(), 0, MStringCompare::MaximumCount))
        return r;
    if (int r = a.GetValue().Compare(b.GetValue()))
        return r;
    for (const MAttribute* attribute = a.GetAttributes().GetFirst(); attribute; attribute = attribute->GetNext())
    {
        if (!b.HasAttribute(attribute->GetName()))
            return 1;
        if (int r = attribute->GetValue().Compare(b.GetAttribute()))
            return r;
    }
    return 0;
}

} // namespace

int MXmlItem::CompareTheEntireXML(const MXmlItem& other) const
{
    // Both trees are walked in step; equal child counts at every element keep
    // the walks aligned.
    const MXmlItem* a = this;
    const MXmlItem* b = &other;
    while (a)
    {
        if (int r = CompareOne(*a, *b))
            return r;
        if (a->m_FirstChild)
        {
            a = a->m_FirstChild;
            b = b->m_FirstChild;
            continue;
        }
        while (a != this && !a->m_Next)
        {
            a = a->m_Parent;
            b = b->m_Parent;
        }
        if (a == this)
            break;
        a = a->m_Next;
        b = b->m_Next;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// random merge

void MXmlItem::RandomMerge(MXmlItem& other, char recurse)
{
    if (Draw() & 1)
        m_Value = other.m_Value;

    MXmlItem* x = m_FirstChild;
    while (x)
    {
        MXmlItem* y = other.GetExistingSubItem(x->m_Name);
        if (!y)
        {
            x = x->m_Next;
            continue;
        }
        MXmlItem* next = nullptr;
        bool removed = false;
        const unsigned int k = Draw() & 7;
        if (k == 0)
        {
        }
        else if (k == 1)
        {
            x->DeleteAllSubItems();
            x->Clear();
            x->CopyContent(*y);
            x->DuplicateHierarchy(*y, x->m_Parent);
        }
        else if (k == 2 && x->m_Next && SameName(x->m_Next->m_Name, x->m_Name))
        {
            if (Draw() & 1)
            {
                next = x->m_Next;
                DeleteSubItem(*x, 0);
                removed = true;
            }
            else
                AppendSubItem(new MXmlItem(*y));
        }
        else if (recurse)
            x->RandomMerge(*y, 1);
        other.DeleteSubItem(*y, 0);
        x = removed ? next : x->m_Next;
    }

    for (MXmlItem* z = other.m_FirstChild; z; z = z->m_Next)
        if (Draw() & 1)
        {
            MXmlItem* copy = new MXmlItem();
            copy->CopyContent(*z);
            AppendSubItem(copy);
        }

    for (const MAttribute* a = other.m_Attributes.GetFirst(); a; a = a->GetNext())
        if (Draw() % 3 == 0)
            SetAttribute(a->GetName(), a->GetValue());
}
